/* The rest of the reservation header (RESERVA_HOTEL, begun by the rooms
   script with the columns the room searches read) and the attached files of
   reservations.

   Codes of related rows (customer, state, origin, type, seller, rate, payment
   method) carry no foreign key: a reservation keeps its codes when a master
   row is removed. HORALIMITE is a time of day, FECHA_ANULACION the day of the
   cancellation. Amounts are DOUBLE PRECISION (the writers bind
   single-precision values; the column keeps them as they come). FACTURADA is 0 none, 1 invoiced, 2 partly invoiced. The
   insertion leaves CHECKOUT, FACTURADA, PRESUPUESTADA and the police-register
   columns to their defaults, which are a new reservation's values. */
ALTER TABLE RESERVA_HOTEL
  ADD CLIENTE_                  INTEGER,
  ADD TELEFONO                  VARCHAR(40),
  ADD GRUPO                     VARCHAR(100),
  ADD NDIAS                     SMALLINT DEFAULT 1,
  ADD HORALIMITE                TIME,
  ADD TIPORESERVA_              VARCHAR(8),
  ADD OBS_RESERVAHOTEL          VARCHAR(4000),
  ADD DTO_ESTANCIA              DOUBLE PRECISION DEFAULT 0,
  ADD DTO_SUPLEMENTOS           DOUBLE PRECISION DEFAULT 0,
  ADD DTO_GASTOS                DOUBLE PRECISION DEFAULT 0,
  ADD PROPAGARCAMBIOS           CHAR(1) DEFAULT 'N',
  ADD ESTADORESERVA_            VARCHAR(8),
  ADD PROCEDENCIA_              VARCHAR(8),
  ADD FECHA_ANULACION           DATE,
  ADD PLAZO_ANULACION           INTEGER,
  ADD IMPORTEPOSIBLE_ANULACION  DOUBLE PRECISION,
  ADD IMPORTEFINAL_ANULACION    DOUBLE PRECISION,
  ADD MOTIVO_ANULACION          VARCHAR(1000),
  ADD EMAIL                     VARCHAR(100),
  ADD VENDEDOR_                 VARCHAR(4),
  ADD ENVIADO_EMAIL             CHAR(1) DEFAULT 'N',
  ADD CHANNEL_MANAGER_          INTEGER,
  ADD ID_RESERVA_CHANNEL        VARCHAR(60),
  ADD OTA_                      VARCHAR(20),
  ADD ID_RESERVA_OTA            VARCHAR(60),
  ADD TIPO_TARJETA              VARCHAR(20),
  ADD NUMERO_TARJETA            VARCHAR(40),
  ADD CADUCIDAD_TARJETA         VARCHAR(10),
  ADD REFERENCIA                VARCHAR(60),
  ADD CHECKOUT                  CHAR(1) DEFAULT 'N',
  ADD BASE_ESTANCIA             DOUBLE PRECISION DEFAULT 0,
  ADD BASE_GASTOS               DOUBLE PRECISION DEFAULT 0,
  ADD IMPIVA_ESTANCIA           DOUBLE PRECISION DEFAULT 0,
  ADD IMPIVA_GASTOS             DOUBLE PRECISION DEFAULT 0,
  ADD IMPREC_ESTANCIA           DOUBLE PRECISION DEFAULT 0,
  ADD IMPREC_GASTOS             DOUBLE PRECISION DEFAULT 0,
  ADD TOTALBASE                 DOUBLE PRECISION DEFAULT 0,
  ADD TOTALIVA                  DOUBLE PRECISION DEFAULT 0,
  ADD TOTALRECARGO              DOUBLE PRECISION DEFAULT 0,
  ADD TOTAL                     DOUBLE PRECISION DEFAULT 0,
  ADD PORRETENCION              DOUBLE PRECISION DEFAULT 0,
  ADD IMPRETENCION              DOUBLE PRECISION DEFAULT 0,
  ADD IMPDTO_ESTANCIA           DOUBLE PRECISION DEFAULT 0,
  ADD IMPDTO_GASTOS             DOUBLE PRECISION DEFAULT 0,
  ADD TOTALDTO                  DOUBLE PRECISION DEFAULT 0,
  ADD TOTAL_OFERTAS             DOUBLE PRECISION DEFAULT 0,
  ADD TOTAL_DEPOSITO            DOUBLE PRECISION DEFAULT 0,
  ADD LOCALIZADOR_              VARCHAR(40),
  ADD SA_FIRMA                  BLOB SUB_TYPE 0,
  ADD SA_FECHAFIRMA             TIMESTAMP,
  ADD NUMEROBONO                VARCHAR(60),
  ADD TARIFAHOTEL_              VARCHAR(8),
  ADD SUBCUENTA                 INTEGER,
  ADD FORMAPAGO_                SMALLINT,
  ADD FECHAPAGO                 DATE,
  ADD MEDIOPAGO                 VARCHAR(60),
  ADD TITULARPAGO               VARCHAR(100),
  ADD FECHACADTARJETAPAGO       DATE,
  ADD FACTURADA                 SMALLINT DEFAULT 0,
  ADD PRESUPUESTADA             SMALLINT DEFAULT 0,
  ADD LOTE_MIR                  VARCHAR(40),
  ADD COD_RETORNO_MIR           INTEGER DEFAULT -1,
  ADD DESC_RETORNO_MIR          VARCHAR(1000),
  ADD COD_PROCESO_MIR           INTEGER DEFAULT 0,
  ADD DESC_PROCESO_MIR          VARCHAR(1000),
  ADD ORDEN_MIR                 INTEGER DEFAULT 1,
  ADD COD_COMUNICACION_MIR      VARCHAR(60),
  ADD TIPO_ERROR_PROC_MIR       VARCHAR(60),
  ADD DESC_ERROR_PROC_MIR       VARCHAR(1000);

/* The look-ups by locator, channel id and customer, and the period lists. */
CREATE INDEX IX_RESERVA_HOTEL_LOCALIZADOR ON RESERVA_HOTEL (LOCALIZADOR_);
CREATE INDEX IX_RESERVA_HOTEL_CHANNEL ON RESERVA_HOTEL (ID_RESERVA_CHANNEL);
CREATE INDEX IX_RESERVA_HOTEL_CLIENTE ON RESERVA_HOTEL (CLIENTE_);
CREATE INDEX IX_RESERVA_HOTEL_FECHAS ON RESERVA_HOTEL (FECHAIN, FECHAOUT);

/* Attached files of reservations (several per reservation), keyed by the
   document's type, series and number; like the other attachment tables it
   has no foreign key to its owner. */
CREATE TABLE FICHERO_RESERVA_HOT (
  TIPO_        INTEGER NOT NULL,
  SERIE_       INTEGER NOT NULL,
  NUMERO_      INTEGER NOT NULL,
  DESCRIPCION  VARCHAR(255),
  PATH         VARCHAR(1000),
  DOCUMENTO    BLOB SUB_TYPE 0,
  FECHA        TIMESTAMP
);
CREATE INDEX IX_FICHERO_RESERVA_HOT ON FICHERO_RESERVA_HOT (TIPO_, SERIE_, NUMERO_);
