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
