/* Foundation master tables: geography (countries, autonomous regions,
   provinces), VAT types and shipping methods. */

CREATE TABLE PAIS (
  PAIS_      INTEGER NOT NULL,
  PAIS       VARCHAR(60),
  ISO3166_2  VARCHAR(2),
  ISO3166_3  VARCHAR(3),
  CONSTRAINT PK_PAIS PRIMARY KEY (PAIS_)
);

CREATE TABLE AUTONOMIA (
  AUTONOMIA_ INTEGER NOT NULL,
  AUTONOMIA  VARCHAR(60),
  PAIS_      INTEGER,
  CONSTRAINT PK_AUTONOMIA PRIMARY KEY (AUTONOMIA_)
);

/* A province is identified by its code together with its country. */
CREATE TABLE PROVINCIA (
  PROVINCIA_ INTEGER NOT NULL,
  PAIS_      INTEGER NOT NULL,
  PROVINCIA  VARCHAR(60),
  AUTONOMIA_ INTEGER,
  NUT_III    VARCHAR(10),
  CONSTRAINT PK_PROVINCIA PRIMARY KEY (PROVINCIA_, PAIS_)
);

/* The insert of a VAT type names no columns: keep this column order. */
CREATE TABLE IVA (
  IVA_       INTEGER NOT NULL,
  IVA        DOUBLE PRECISION DEFAULT 0,
  REC        DOUBLE PRECISION DEFAULT 0,
  CONSTRAINT PK_IVA PRIMARY KEY (IVA_)
);

CREATE TABLE FORMAENVIO (
  FORMAENVIO_  VARCHAR(8) NOT NULL,
  DESCRIPCION  VARCHAR(60),
  RAZONSOCIAL  VARCHAR(100),
  NIF          VARCHAR(20),
  DIRECCION    VARCHAR(100),
  POBLACION    VARCHAR(60),
  PROVINCIA    VARCHAR(60),
  CPOSTAL      VARCHAR(10),
  PAIS         VARCHAR(60),
  TLF1         VARCHAR(20),
  TLF2         VARCHAR(20),
  FAX          VARCHAR(20),
  EMAIL        VARCHAR(100),
  PROVINCIA_   INTEGER,
  PAIS_        INTEGER,
  MUNICIPIO_   INTEGER,
  MUNICIPIO    VARCHAR(60),
  ROPO         VARCHAR(30),
  CONSTRAINT PK_FORMAENVIO PRIMARY KEY (FORMAENVIO_)
);

/* Articles: only the key here, because set menus, packs and vouchers take
   their codes from this table. The articles' own columns are added with the
   article classes (600_articles.sql). */
CREATE TABLE ARTICULO (
  ARTICULO_    VARCHAR(20) NOT NULL,
  CONSTRAINT PK_ARTICULO PRIMARY KEY (ARTICULO_)
);
