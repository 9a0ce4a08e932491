-- The successful log-ins per account and caller's address, shared like the
-- failed ones of INTENTOS_ACCESO by every service process on this database:
-- TIPO_, CLAVE_ and DIRECCION_ as there, ULTIMO the moment of the latest
-- success. An address where a name logged in within 30 days is known to it:
-- strangers' failures on that name do not slow or refuse its attempts. Rows
-- older than that are deleted when a success from a new address is written.
-- The script may run again; until it has run, the service keeps all its
-- log-in counts in each process's memory.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'ACCESOS_CORRECTOS')) THEN
    EXECUTE STATEMENT 'CREATE TABLE ACCESOS_CORRECTOS (
      TIPO_       CHAR(1) NOT NULL,
      CLAVE_      VARCHAR(100) CHARACTER SET UTF8 NOT NULL,
      DIRECCION_  VARCHAR(64) CHARACTER SET UTF8 NOT NULL,
      ULTIMO      TIMESTAMP NOT NULL,
      CONSTRAINT PK_ACCESOS_CORRECTOS PRIMARY KEY (TIPO_, CLAVE_, DIRECCION_))';
END^

SET TERM ; ^

COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IDX_ACCESOS_CORRECTOS_ULTIMO')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IDX_ACCESOS_CORRECTOS_ULTIMO ON ACCESOS_CORRECTOS (ULTIMO)';
END^

SET TERM ; ^

COMMIT;
