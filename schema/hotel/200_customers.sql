-- Customers: the columns read so far (an offer's customer list joins CLIENTE
-- and the customer reads its code and name). The customers' own work adds
-- the rest of the table here.

CREATE TABLE CLIENTE (
  CLIENTE_  INTEGER NOT NULL,
  NOMBRE    VARCHAR(100),
  CTACONTABLE      VARCHAR(20),
  CTACONANTICIPOS  VARCHAR(20),
  SINCRONIZADO     CHAR(1),
  /* The customer's loyalty card: number, type, points balance and the
     consolidated balance with its date, active flag. */
  TFIDE_NUMERO_       VARCHAR(15),
  TFIDE_TIPO_         INTEGER,
  TFIDE_SALDO         INTEGER,
  TFIDE_SALDO_CONSOL  INTEGER,
  TFIDE_FECHA_CONSOL  TIMESTAMP,
  TFIDE_ACTIVA        CHAR(1),
  CONSTRAINT PK_CLIENTE PRIMARY KEY (CLIENTE_)
);
