/* Prospect suppliers: firms asked for a purchase quotation or order before
   they are suppliers. PROVEEDOR_ is the supplier one became (NULL while
   none); PROVINCIA and PAIS are the prospect's own texts. */
CREATE TABLE POSIBLEPROVEEDOR (
  POSIBLEPROVEEDOR_  VARCHAR(8) NOT NULL,
  NOMBRE             VARCHAR(100),
  NIF                VARCHAR(20),
  DIRECCION          VARCHAR(100),
  POBLACION          VARCHAR(60),
  PROVINCIA          VARCHAR(60),
  CPOSTAL            VARCHAR(10),
  PAIS               VARCHAR(60),
  EMAIL              VARCHAR(100),
  OBSERVACIONES      VARCHAR(4000),
  VENDEDOR_PRO       VARCHAR(4),
  TLFFIJO            VARCHAR(20),
  TLFMOVIL           VARCHAR(20),
  FAX                VARCHAR(20),
  FECHAALTA          DATE,
  PROVEEDOR_         VARCHAR(10),
  PROVINCIA_         INTEGER,
  PAIS_              INTEGER,
  CONSTRAINT PK_POSIBLEPROVEEDOR PRIMARY KEY (POSIBLEPROVEEDOR_)
);
