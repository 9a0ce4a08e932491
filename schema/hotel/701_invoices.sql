/* Invoices: the stored TicketBAI records of sales documents, and the
   columns and tables of sales, purchase and point-of-sale invoices. */

/* A TicketBAI record as it arrives (signature, QR, identifier) with the
   state of its sending and validation. Invoices (FACTURA, FACTURACOMPRA)
   and tickets point to it by TICKETBAI_ID; a row inserted without an id
   takes the generator's next value. */
CREATE GENERATOR GEN_TICKETBAI_ID;

CREATE TABLE TICKETBAI (
  TICKETBAI_ID          INTEGER NOT NULL,
  FECHA_TICKETBAI       TIMESTAMP,
  TIPO_DOC              VARCHAR(2),
  SERIE_                INTEGER,
  NUMERO_               INTEGER,
  FECHA_DOC             TIMESTAMP,
  SIGNATURE_VALUE       VARCHAR(254) CHARACTER SET UTF8,
  QR                    BLOB SUB_TYPE 0,
  QR_DATA               VARCHAR(254) CHARACTER SET UTF8,
  IDTBAI                VARCHAR(254) CHARACTER SET UTF8,
  RESULTADO_ENVIO       BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET UTF8,
  ESTADO_ENVIO          VARCHAR(40),
  FECHA_ENVIO           TIMESTAMP,
  RESULTADO_VALIDACION  BLOB SUB_TYPE 1 SEGMENT SIZE 80 CHARACTER SET UTF8,
  FECHA_VALIDACION      TIMESTAMP,
  CONSTRAINT PK_TICKETBAI PRIMARY KEY (TICKETBAI_ID)
);

CREATE INDEX IX_TICKETBAI_DOCUMENTO ON TICKETBAI (TIPO_DOC, SERIE_, NUMERO_);

SET TERM ^ ;

CREATE TRIGGER TR_TICKETBAI_ID FOR TICKETBAI ACTIVE BEFORE INSERT POSITION 0 AS
BEGIN
  IF (NEW.TICKETBAI_ID IS NULL) THEN NEW.TICKETBAI_ID = GEN_ID(GEN_TICKETBAI_ID, 1);
END^

SET TERM ; ^


/* -- Sales invoices ------------------------------------------------------ */


/* -- end of sales invoices ----------------------------------------------- */


/* -- Purchase invoices --------------------------------------------------- */


/* -- end of purchase invoices -------------------------------------------- */


/* -- Point-of-sale invoices ---------------------------------------------- */


/* -- end of point-of-sale invoices --------------------------------------- */
