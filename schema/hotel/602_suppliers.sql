/* Suppliers: the rest of the PROVEEDOR row (its code, name and two ledger
   accounts are in 500_receivables.sql), their contacts numbered 1..n, their
   attached files, their code in the outside accounting package, and the
   references under which each supplier sells an article. Yes/no columns are
   'S'/'N'; the one-letter codes (CEE, CONTROL_RIESGO ...) one character. */
ALTER TABLE PROVEEDOR
  ADD NIF                        VARCHAR(20),
  ADD DIRECCION                  VARCHAR(100),
  ADD POBLACION                  VARCHAR(60),
  ADD PROVINCIA                  VARCHAR(60),
  ADD CPOSTAL                    VARCHAR(10),
  ADD PAIS                       VARCHAR(60),
  ADD PAIS_                      INTEGER,
  ADD PROVINCIA_                 INTEGER,
  ADD MUNICIPIO_                 INTEGER,
  ADD MUNICIPIO                  VARCHAR(60),
  ADD EMAIL                      VARCHAR(100),
  ADD TIPOIVA                    INTEGER,
  ADD ACTIVO                     CHAR(1) DEFAULT 'S',
  ADD OBSERVACIONES              VARCHAR(2000),
  ADD CEE                        CHAR(1) DEFAULT 'N',
  ADD TIPOOPER                   VARCHAR(2),
  ADD TLFFIJO                    VARCHAR(20),
  ADD TLFMOVIL                   VARCHAR(20),
  ADD FAX                        VARCHAR(20),
  ADD DTO                        DOUBLE PRECISION DEFAULT 0,
  ADD FECHAALTA                  DATE,
  ADD WWW                        VARCHAR(100),
  ADD DIAPAGO1                   SMALLINT DEFAULT 0,
  ADD DIAPAGO2                   SMALLINT DEFAULT 0,
  ADD DIAPAGO3                   SMALLINT DEFAULT 0,
  ADD FORMAPAGO_                 SMALLINT,
  ADD ENTIDAD                    INTEGER,
  ADD SUCURSAL                   INTEGER,
  ADD CUENTA_                    BIGINT,
  ADD SALDO                      DOUBLE PRECISION DEFAULT 0,
  ADD DEBE                       DOUBLE PRECISION DEFAULT 0,
  ADD HABER                      DOUBLE PRECISION DEFAULT 0,
  ADD RECFINANCIERO              DOUBLE PRECISION DEFAULT 0,
  ADD VENDEDOR_PRO               VARCHAR(4),
  ADD ENTIDAD_PAGO               INTEGER,
  ADD SUCURSAL_PAGO              INTEGER,
  ADD CUENTA_PAGO                BIGINT,
  ADD OBS_ESTADO                 VARCHAR(255),
  ADD PORRETENCION               DOUBLE PRECISION DEFAULT 0,
  ADD TIPORETENCION              INTEGER DEFAULT 0,
  ADD LIMITECOMPRA               DOUBLE PRECISION DEFAULT 0,
  ADD PORIMPESPECIAL             DOUBLE PRECISION DEFAULT 0,
  ADD ANTICIPOS                  DOUBLE PRECISION DEFAULT 0,
  ADD PRVVALIDADO                CHAR(1) DEFAULT 'N',
  ADD PATH_CARPETA_DOCUMENTACION VARCHAR(1000),
  ADD INTST_CONDICIONES_         VARCHAR(3),
  ADD INTST_NATURALEZA_          INTEGER,
  ADD INTST_TRANSPORTE_          INTEGER,
  ADD INTST_PUERTO_              INTEGER,
  ADD INTST_REG_                 INTEGER,
  ADD INTST_TIPO                 CHAR(1),
  ADD CONTROL_RIESGO             CHAR(1),
  ADD CONTROL_RIESGO_EN          CHAR(1),
  ADD CRITERIOCAJA               CHAR(1) DEFAULT 'N',
  ADD ROPO                       VARCHAR(20),
  ADD RETO_TIPOPER               VARCHAR(2);

CREATE TABLE CONTACTOPROV (
  PROVEEDOR_          VARCHAR(10) NOT NULL,
  NUMEROCONT_         INTEGER NOT NULL,
  CONTACTO_NOMBRE     VARCHAR(60),
  CONTACTO_APELLIDO1  VARCHAR(60),
  CONTACTO_APELLIDO2  VARCHAR(60),
  CONTACTO_NIF        VARCHAR(20),
  CONTACTO_DIRECCION  VARCHAR(100),
  CONTACTO_POBLACION  VARCHAR(60),
  CONTACTO_PROVINCIA  VARCHAR(60),
  CONTACTO_CPOSTAL    VARCHAR(10),
  CONTACTO_PAIS       VARCHAR(60),
  CONTACTO_TELEFONO1  VARCHAR(20),
  CONTACTO_TELEFONO2  VARCHAR(20),
  CONTACTO_FAX        VARCHAR(20),
  CONTACTO_EMAIL      VARCHAR(100),
  PROVINCIA_          INTEGER,
  PAIS_               INTEGER,
  MUNICIPIO_          INTEGER,
  MUNICIPIO           VARCHAR(60),
  CONSTRAINT PK_CONTACTOPROV PRIMARY KEY (PROVEEDOR_, NUMEROCONT_)
);

CREATE TABLE FICHERO_PROVEEDOR (
  PROVEEDOR_   VARCHAR(10) NOT NULL,
  DESCRIPCION  VARCHAR(255),
  PATH         VARCHAR(1000),
  DOCUMENTO    BLOB SUB_TYPE 0,
  FECHA        TIMESTAMP
);
CREATE INDEX IX_FICHERO_PROVEEDOR ON FICHERO_PROVEEDOR (PROVEEDOR_);

/* A supplier's code in the outside accounting package (read only here). */
CREATE TABLE A3INNUVA_PROVEEDOR (
  PROVEEDOR_     VARCHAR(10) NOT NULL,
  PROVEEDOR_CID  VARCHAR(40),
  CONSTRAINT PK_A3INNUVA_PROVEEDOR PRIMARY KEY (PROVEEDOR_)
);

/* The code under which a supplier sells an article, with the article's unit,
   sale VAT, subfamily, family and usual supplier as they were when written. */
CREATE TABLE REFSPROVEEDOR (
  ARTICULO_           VARCHAR(20) NOT NULL,
  PROVEEDOR_          VARCHAR(10) NOT NULL,
  REFARTICULO_        VARCHAR(40) NOT NULL,
  MAGNITUD_           VARCHAR(10),
  IVA_                INTEGER,
  SUBFAMILIA_         VARCHAR(10),
  FAMILIA_            VARCHAR(10),
  PROVEEDORHABITUAL_  VARCHAR(10),
  CONSTRAINT PK_REFSPROVEEDOR PRIMARY KEY (ARTICULO_, PROVEEDOR_, REFARTICULO_)
);
