/* Company databases that the suite's programs may open, in display order. */
CREATE TABLE CONEXIONBD (
  ID           INTEGER NOT NULL,
  DESCRIPCION  VARCHAR(100),
  IP           VARCHAR(100),
  PORT         INTEGER,
  PATH         VARCHAR(255),
  PREFIJOCFG   INTEGER,
  LOGOEMPRESA  BLOB SUB_TYPE 0,
  ORDEN        INTEGER,
  CONSTRAINT PK_CONEXIONBD PRIMARY KEY (ID)
);
