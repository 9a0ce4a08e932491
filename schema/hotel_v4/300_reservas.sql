-- Bookings of the older-generation hotel database as the service's jobs read
-- and write them: the booking sources and the bookings with rooms. Only the
-- columns the service uses so far; the booking site's methods add theirs.

CREATE TABLE PROCEDENCIA (
  PROCEDENCIA_   INTEGER NOT NULL,
  DESCRIPCION    VARCHAR(60),
  OBSERVACIONES  VARCHAR(500),
  CONSTRAINT PK_PROCEDENCIA PRIMARY KEY (PROCEDENCIA_)
);

-- DEPOSITO is the amount paid in advance (0: nothing paid yet); ANULADA "S"
-- for a cancelled booking, "N" or NULL otherwise; OBSERVACIONES holds what the
-- payment gateway notes when a guest tries to pay.
CREATE TABLE RESERVA_CORVANA (
  RESERVA_          INTEGER NOT NULL,
  FECHARESERVA      TIMESTAMP,
  PROCEDENCIA_      INTEGER,
  DEPOSITO          DOUBLE PRECISION DEFAULT 0,
  OBSERVACIONES     VARCHAR(2000),
  ANULADA           CHAR(1) DEFAULT 'N',
  FECHA_ANULACION   DATE,
  MOTIVO_ANULACION  VARCHAR(2000),
  CONSTRAINT PK_RESERVA_CORVANA PRIMARY KEY (RESERVA_)
);
CREATE INDEX IX_RESERVA_CORVANA_FECHA ON RESERVA_CORVANA (FECHARESERVA);

COMMIT;
