/* Article brands and subfamilies: code and name, which the loyalty rules
   name and show. The article table itself is in 100_foundation.sql. */

CREATE TABLE MARCA (
  MARCA_  VARCHAR(10) NOT NULL,
  MARCA   VARCHAR(60),
  CONSTRAINT PK_MARCA PRIMARY KEY (MARCA_)
);

CREATE TABLE SUBFAMILIA (
  SUBFAMILIA_  VARCHAR(10) NOT NULL,
  NOMBRE       VARCHAR(60),
  CONSTRAINT PK_SUBFAMILIA PRIMARY KEY (SUBFAMILIA_)
);

/* What the booking site reads of an article: its sale price (without VAT
   unless the hotel's prices include it), whether it is a hotel charge ('S')
   sold on the web (1), and the day it was withdrawn (NULL while active). */
ALTER TABLE ARTICULO ADD TARIFA1 DOUBLE PRECISION;
ALTER TABLE ARTICULO ADD ART_GASTOHOTEL CHAR(1);
ALTER TABLE ARTICULO ADD ARTWEB SMALLINT;
ALTER TABLE ARTICULO ADD FECHABAJA DATE;
