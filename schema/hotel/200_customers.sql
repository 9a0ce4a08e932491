-- Customers: the columns read so far (an offer's customer list joins CLIENTE
-- and the customer reads its code and name). The customers' own work adds
-- the rest of the table here.

CREATE TABLE CLIENTE (
  CLIENTE_  INTEGER NOT NULL,
  NOMBRE    VARCHAR(100),
  CTACONTABLE      VARCHAR(20),
  CTACONANTICIPOS  VARCHAR(20),
  CONSTRAINT PK_CLIENTE PRIMARY KEY (CLIENTE_)
);
