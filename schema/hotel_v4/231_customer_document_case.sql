-- A web booking finds its guest's customer by the document number in any
-- letter case (TCuentasWeb::PorDocumentoSinMayusculasV4): an index of the number's
-- upper case, the look-up's own expression (UpperUnicodeSql,
-- platform/db/statement.h), so that it reads the customers of that number
-- instead of every customer. The script may run again; until it has run, the
-- look-up answers the same by reading the whole table.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_CLIENTE_DNI_MAYUSCULAS')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_CLIENTE_DNI_MAYUSCULAS ON CLIENTE
      COMPUTED BY (UPPER(CAST(DNI AS VARCHAR(20) CHARACTER SET UTF8)))';
END^

SET TERM ; ^

COMMIT;
