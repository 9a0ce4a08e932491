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

/* The sales invoice's own columns (the document base and the booking site
   added the key, the links and the listed amounts). */
ALTER TABLE FACTURA
  ADD VENDEDOR_             VARCHAR(4),
  ADD NOMVENDEDOR           VARCHAR(60),
  ADD NUMLINEAS             INTEGER DEFAULT 0,
  ADD NOMCLI                VARCHAR(120),
  ADD PORDTO                DOUBLE PRECISION DEFAULT 0,
  ADD PORRECFINANCIERO      DOUBLE PRECISION DEFAULT 0,
  ADD IMPORTERECFINANCIERO  DOUBLE PRECISION DEFAULT 0,
  ADD BASE1                 DOUBLE PRECISION DEFAULT 0,
  ADD BASE2                 DOUBLE PRECISION DEFAULT 0,
  ADD BASE3                 DOUBLE PRECISION DEFAULT 0,
  ADD BASEEXENTA            DOUBLE PRECISION DEFAULT 0,
  ADD IMPORTEIVA1           DOUBLE PRECISION DEFAULT 0,
  ADD IMPORTEIVA2           DOUBLE PRECISION DEFAULT 0,
  ADD IMPORTEIVA3           DOUBLE PRECISION DEFAULT 0,
  ADD RECARGO1              DOUBLE PRECISION DEFAULT 0,
  ADD RECARGO2              DOUBLE PRECISION DEFAULT 0,
  ADD RECARGO3              DOUBLE PRECISION DEFAULT 0,
  ADD CUANTIARECARGO        DOUBLE PRECISION DEFAULT 0,
  ADD REFERENCIA            VARCHAR(60),
  ADD VALIDADO              CHAR(1) DEFAULT 'N',
  ADD SUBTOTAL              DOUBLE PRECISION DEFAULT 0,
  ADD PORTES                DOUBLE PRECISION DEFAULT 0,
  ADD CODIVAPORTES          INTEGER,
  ADD TIPO_FACTURA          INTEGER,
  ADD ALMACEN_              VARCHAR(3),
  ADD TURNO                 INTEGER,
  ADD OBSERVACIONES         VARCHAR(4000),
  ADD NOMCOMERCIALCLI       VARCHAR(120),
  ADD NIF                   VARCHAR(20),
  ADD DIRECCIONCLI          VARCHAR(120),
  ADD CPOSTALCLI            VARCHAR(10),
  ADD POBLACIONCLI          VARCHAR(60),
  ADD PROVINCIACLI          VARCHAR(60),
  ADD PORRETENCION          DOUBLE PRECISION DEFAULT 0,
  ADD IMPRETENCION          DOUBLE PRECISION DEFAULT 0,
  ADD TOTALTASAS            DOUBLE PRECISION DEFAULT 0,
  ADD ANTICIPOFAC           DOUBLE PRECISION DEFAULT 0,
  ADD CCARTANTICIPO         VARCHAR(10),
  ADD EFACTURADO            CHAR(1) DEFAULT 'N',
  ADD TOTALIVA_TASAS        DOUBLE PRECISION DEFAULT 0,
  ADD TOTALRECARGO_TASAS    DOUBLE PRECISION DEFAULT 0,
  ADD CRITERIOCAJA          CHAR(1),
  ADD EFAC_ENVIADA          CHAR(1) DEFAULT 'N',
  ADD NUM_REG_FACE          VARCHAR(40),
  ADD FECHA_RECEP_FACE      TIMESTAMP,
  ADD ERROR_ENVIO_FACE      VARCHAR(1000),
  ADD ENTIDAD_COBRO         INTEGER,
  ADD SUCURSAL_COBRO        INTEGER,
  ADD CUENTA_COBRO          BIGINT,
  ADD FV_FIRMA              BLOB SUB_TYPE 0,
  ADD FV_FECHAFIRMA         TIMESTAMP,
  ADD NUMEROCONT_           INTEGER,
  ADD ID_TERMINAL           VARCHAR(40),
  ADD ENVIADO_EMAIL         CHAR(1) DEFAULT 'N',
  ADD TIPOVENTA_            VARCHAR(10),
  ADD DESCTIPOVENTA         VARCHAR(60),
  ADD FDIRECTA              INTEGER DEFAULT 0,
  ADD SINCRONIZADO          CHAR(1) DEFAULT 'N',
  ADD CID                   VARCHAR(40),
  ADD XMLEFACTURA           BLOB SUB_TYPE TEXT;

/* The FACe header of a sales invoice: at most one row per invoice. */
CREATE TABLE FACE_AMP_CABE_FAC (
  SERIE_           INTEGER NOT NULL,
  FACTURA_         INTEGER NOT NULL,
  FECHA_OPERACION  DATE,
  PERIODO_FAC_INI  DATE,
  PERIODO_FAC_FIN  DATE,
  LITERAL_LEGAL    VARCHAR(500),
  OP_CODIGO        VARCHAR(20),
  SUBVEN_DESC      VARCHAR(250) CHARACTER SET UTF8,
  SUBVEN_IMP       DOUBLE PRECISION,
  CONSTRAINT PK_FACE_AMP_CABE_FAC PRIMARY KEY (SERIE_, FACTURA_)
);

/* -- end of sales invoices ----------------------------------------------- */


/* -- Purchase invoices --------------------------------------------------- */


/* -- end of purchase invoices -------------------------------------------- */


/* -- Point-of-sale invoices ---------------------------------------------- */


/* -- end of point-of-sale invoices --------------------------------------- */
