-- Invoices of the older-generation hotel database, written by the booking
-- site's billing. The monthly invoicing figures add up IMPORTETOTAL per series
-- and month of FECHA. The billing adds the rest of the header's columns.

CREATE TABLE FACTURA_CORVANA (
  SERIE_        VARCHAR(10) NOT NULL,
  FACTURA_      INTEGER NOT NULL,
  FECHA         DATE,
  IMPORTETOTAL  DOUBLE PRECISION,
  CONSTRAINT PK_FACTURA_CORVANA PRIMARY KEY (SERIE_, FACTURA_)
);
CREATE INDEX IX_FACTURA_CORVANA_FECHA ON FACTURA_CORVANA (SERIE_, FECHA);

-- The booking site's rate list offers an older rate on the web when it is
-- both advanced (AVANZADA) and visible on the web (VISIBLE_WEB), 'S' each.
ALTER TABLE TARIFA_CORVANA
  ADD AVANZADA     CHAR(1),
  ADD VISIBLE_WEB  CHAR(1);

COMMIT;
