-- Several recoveries of one customer pending at once: a recovery no longer
-- replaces the one before it, so that a recovery asked for by someone else
-- never voids the password just mailed to the customer. Each row is one
-- recovery, kept until one of the customer's recoveries is first used, the
-- customer sets a password, or a day has gone by. The key of
-- RECUPERACIONES_WEB (222_web_password_recoveries.sql) becomes
-- (CLIENTE_, SAL); the columns and the rows stay as they are. The script may
-- run again; until it has run, a recovery replaces the customer's pending
-- one, as before.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF ((SELECT COUNT(*) FROM RDB$INDEX_SEGMENTS S
       JOIN RDB$RELATION_CONSTRAINTS C ON C.RDB$INDEX_NAME = S.RDB$INDEX_NAME
       WHERE C.RDB$RELATION_NAME = 'RECUPERACIONES_WEB' AND C.RDB$CONSTRAINT_TYPE = 'PRIMARY KEY') = 1) THEN
    EXECUTE STATEMENT 'ALTER TABLE RECUPERACIONES_WEB DROP CONSTRAINT PK_RECUPERACIONES_WEB';
END^

SET TERM ; ^

COMMIT;

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'RECUPERACIONES_WEB')
      AND NOT EXISTS (SELECT 1 FROM RDB$RELATION_CONSTRAINTS
                      WHERE RDB$RELATION_NAME = 'RECUPERACIONES_WEB' AND RDB$CONSTRAINT_TYPE = 'PRIMARY KEY')) THEN
    EXECUTE STATEMENT 'ALTER TABLE RECUPERACIONES_WEB ADD CONSTRAINT PK_RECUPERACIONES_WEB PRIMARY KEY (CLIENTE_, SAL)';
END^

SET TERM ; ^

COMMIT;
