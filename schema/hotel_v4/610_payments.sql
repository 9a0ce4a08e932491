-- Payments and invoices of the older-generation hotel database as the payment
-- gateway and the booking site's billing write them: the payment methods, the
-- deposits paid against a booking, the invoice header's other columns and the
-- invoice lines, and what a cancellation and its invoices leave on a booking.
--
-- Keys come from the code (first free code, next invoice number): the primary
-- keys are what turn two writers taking the same number into an error.

-- NUMEROVTOS 0 with TIPOIMPORTE 'I' is a method the booking site offers; CC
-- is the ledger account a deposit paid with it is posted to.
CREATE TABLE FORMAPAGO (
  FORMAPAGO_   INTEGER NOT NULL,
  FORMAPAGO    VARCHAR(60),
  NUMEROVTOS   INTEGER DEFAULT 0,
  DIA1         INTEGER DEFAULT 0,
  CC           VARCHAR(20),
  TIPOIMPORTE  CHAR(1),
  CONSTRAINT PK_FORMAPAGO PRIMARY KEY (FORMAPAGO_)
);

-- One row per amount paid against a booking with rooms (RESERVA_). The desk
-- program keeps the rows without a key of their own.
CREATE TABLE DEPOSITO (
  FECHA       TIMESTAMP,
  FORMAPAGO_  INTEGER,
  IMPORTE     DOUBLE PRECISION,
  CTACON      VARCHAR(20),
  RESERVA_    INTEGER
);
CREATE INDEX IX_DEPOSITO_RESERVA ON DEPOSITO (RESERVA_);

-- The invoice header: BASE and IVA are the amounts without VAT and of VAT,
-- ANTICIPO what was paid before, NPERSONAS and NUMEROBONO what the desk fills.
ALTER TABLE FACTURA_CORVANA
  ADD TIPO            CHAR(1),
  ADD CLIENTE_        INTEGER,
  ADD FECHAIN         DATE,
  ADD FECHAOUT        DATE,
  ADD NTARJETA        VARCHAR(30),
  ADD NUMEROBONO      VARCHAR(35),
  ADD FORMAPAGO_      INTEGER,
  ADD TARIFA_         INTEGER,
  ADD BASE            DOUBLE PRECISION,
  ADD IVA             DOUBLE PRECISION,
  ADD DTO             DOUBLE PRECISION,
  ADD ANTICIPO        DOUBLE PRECISION,
  ADD PAGADO          CHAR(1),
  ADD VALIDADO        CHAR(1),
  ADD RECTIFICADA     CHAR(1),
  ADD SERRECTIFICADA  VARCHAR(10),
  ADD NPERSONAS       INTEGER,
  ADD CRITERIOCAJA    CHAR(1);
CREATE INDEX IX_FACTURA_CORVANA_CLIENTE ON FACTURA_CORVANA (CLIENTE_);

-- Invoice lines, numbered from 0 within their invoice. IVA is the VAT
-- percentage, PRECIO and SUBTOTAL are without VAT; a room line names the
-- provisional booking line it invoices (RESERVAPROV_, NUMDETALLE_).
CREATE TABLE LINEAFACTURA_CORVANA (
  SERIE_        VARCHAR(10) NOT NULL,
  FACTURA_      INTEGER NOT NULL,
  LINEAF_       INTEGER NOT NULL,
  CONCEPTO      VARCHAR(200),
  UNIDADES      INTEGER,
  PRECIO        DOUBLE PRECISION,
  IVA           DOUBLE PRECISION,
  DTO_LIN       DOUBLE PRECISION,
  SUBTOTAL      DOUBLE PRECISION,
  CC            VARCHAR(20),
  RESERVAPROV_  INTEGER,
  NUMDETALLE_   INTEGER,
  COMENTARIO    VARCHAR(500),
  CONSTRAINT PK_LINEAFACTURA_CORVANA PRIMARY KEY (SERIE_, FACTURA_, LINEAF_)
);

-- A cancellation by the booking site: its fee (GASTO_ANULACION) and the
-- invoice of that fee (series, number, line).
ALTER TABLE RESERVA_CORVANA
  ADD GASTO_ANULACION     DOUBLE PRECISION,
  ADD SERIEFAC_ANULACION  VARCHAR(10),
  ADD NUMFAC_ANULACION    INTEGER,
  ADD LINFAC_ANULACION    INTEGER;

ALTER TABLE RESERVA_PROVISIONAL
  ADD FECHA_ANULACION     DATE,
  ADD GASTO_ANULACION     DOUBLE PRECISION,
  ADD SERIEFAC_ANULACION  VARCHAR(10),
  ADD NUMFAC_ANULACION    INTEGER,
  ADD LINFAC_ANULACION    INTEGER;

-- The invoice line of a provisional booking line's room (series, number, line).
ALTER TABLE DETALLERESERVA_PROVISIONAL
  ADD SERIEFAC_  VARCHAR(10),
  ADD NUMFAC_    INTEGER,
  ADD LINFAC_    INTEGER;

-- The customer's bank account as the invoice lists show it.
ALTER TABLE CLIENTE
  ADD ENTIDAD   INTEGER,
  ADD SUCURSAL  INTEGER,
  ADD CUENTA_   VARCHAR(20);

COMMIT;
