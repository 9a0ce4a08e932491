-- A web account's password recovery (TCuentasWeb::Recuperar): the new
-- password is kept apart from CLIENTE.PASSWEB until it is first used, one per
-- customer (a later recovery replaces it). Only a digest is stored: SAL, 16
-- random bytes, and RESUMEN, PBKDF2-HMAC-SHA256 of the password with that
-- salt, both in hexadecimal; PEDIDA is the moment of the recovery on the
-- database server's clock, and a recovery lapses a day after it. Rows that
-- lapsed are deleted when a recovery is written.
-- The script may run again; until it has run, a recovery replaces the
-- customer's password at once.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'RECUPERACIONES_WEB')) THEN
    EXECUTE STATEMENT 'CREATE TABLE RECUPERACIONES_WEB (
      CLIENTE_  INTEGER NOT NULL,
      SAL       CHAR(32) CHARACTER SET ASCII NOT NULL,
      RESUMEN   CHAR(64) CHARACTER SET ASCII NOT NULL,
      PEDIDA    TIMESTAMP NOT NULL,
      CONSTRAINT PK_RECUPERACIONES_WEB PRIMARY KEY (CLIENTE_))';
END^

SET TERM ; ^

COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_RECUPERACIONES_WEB_PEDIDA')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_RECUPERACIONES_WEB_PEDIDA ON RECUPERACIONES_WEB (PEDIDA)';
END^

SET TERM ; ^

COMMIT;
