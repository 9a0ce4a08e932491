-- Removals from the due dates' numbering: every transaction that deletes a
-- due date or changes its code, from any program, adds one row here under the
-- next value of the sequence, so that a program that keeps what it learned
-- about the codes in use (all of 1 .. n taken) can tell with one read that no
-- code was freed since. Rows are never updated or deleted: writers never wait
-- for each other here.
CREATE SEQUENCE SEQ_VENCIMIENTO_BAJAS;

CREATE TABLE VENCIMIENTO_BAJAS (
  BAJA_  BIGINT NOT NULL,
  CONSTRAINT PK_VENCIMIENTO_BAJAS PRIMARY KEY (BAJA_)
);
CREATE DESCENDING INDEX IX_VENCIMIENTO_BAJAS_DESC ON VENCIMIENTO_BAJAS (BAJA_);

SET TERM ^ ;

-- One row per transaction: the one it added is looked up again, since a
-- statement that fails takes its row back but not the transaction's note.
CREATE TRIGGER TR_VENCIMIENTO_BAJA FOR VENCIMIENTO AFTER UPDATE OR DELETE AS
  DECLARE B BIGINT;
BEGIN
  IF (DELETING OR OLD.VENCIMIENTO_ IS DISTINCT FROM NEW.VENCIMIENTO_) THEN
  BEGIN
    B = RDB$GET_CONTEXT('USER_TRANSACTION', 'VENCIMIENTO_BAJA');
    IF (B IS NULL OR NOT EXISTS (SELECT 1 FROM VENCIMIENTO_BAJAS WHERE BAJA_ = :B)) THEN
    BEGIN
      B = NEXT VALUE FOR SEQ_VENCIMIENTO_BAJAS;
      INSERT INTO VENCIMIENTO_BAJAS (BAJA_) VALUES (:B);
      RDB$SET_CONTEXT('USER_TRANSACTION', 'VENCIMIENTO_BAJA', B);
    END
  END
END^

SET TERM ; ^
