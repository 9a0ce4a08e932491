/* Point-of-sale output devices and allergens, each a code and a
   description: ticket printers with their report names and ESC/POS byte
   sequences (flags 1/0; SALON_ NULL for no room), kitchen monitors, and
   allergens with a picture. The article links to them in ARTIMPRE,
   ARTMONITOR and ARTALER. */
CREATE TABLE IMPRESORA (
  CODIMPRE_               VARCHAR(8) NOT NULL,
  DESCICOM                VARCHAR(60),
  IMPSISTEMA              VARCHAR(255),
  PUERTOCAJON             VARCHAR(60),
  FMTTICKET               VARCHAR(255),
  FMTTICKETBORRADOR       VARCHAR(255),
  FMTTICKETREGALO         VARCHAR(255),
  FMTRESUMENTICKET        VARCHAR(255),
  FMTVALE                 VARCHAR(255),
  FMTFACTURA              VARCHAR(255),
  FMTMVTOCAJA             VARCHAR(255),
  FMTCOMANDA              VARCHAR(255),
  FMTCOMANDAENVIOORDEN    VARCHAR(255),
  FMTCOMANDACAMBIOLOC     VARCHAR(255),
  FMTBONOCLIENTE          VARCHAR(255),
  FMTRESUMENCIERRETURNO   VARCHAR(255),
  FMTRESUMENCIERRECAJA    VARCHAR(255),
  FMTRESUMENIVA           VARCHAR(255),
  FMTCECABANK             VARCHAR(255),
  FMTCITA                 VARCHAR(255),
  COPIASTICKET            SMALLINT DEFAULT 1,
  SECUENCIACAJON          VARCHAR(60),
  ABRIRCAJONCIERRETICKET  SMALLINT DEFAULT 0,
  SECUENCIACORTEPAPEL     VARCHAR(60),
  CORTARPAPELFINTICKET    SMALLINT DEFAULT 0,
  SALON_                  INTEGER,
  CONSTRAINT PK_IMPRESORA PRIMARY KEY (CODIMPRE_)
);

/* A kitchen monitor's screen: its working mode, the alert for a new order
   (sound file or spoken text with a voice), the preparation-time limit, the
   final hour (below 1 reads as 4), the order card's width and the fonts of
   its header and lines (an empty name keeps the default font), and the room
   it serves (NULL for none). */
CREATE TABLE MONITORCOCINA (
  CODMON_               VARCHAR(8) NOT NULL,
  DESCMON               VARCHAR(60),
  MODO                  SMALLINT,
  ANCHOCOMANDA          SMALLINT,
  TIPOAVISO             SMALLINT,
  PATHSONIDOAVISO       VARCHAR(255),
  TEXTOTTSAVISO         VARCHAR(255),
  MAXTIEMPOPREPARACION  SMALLINT,
  IDXVOICE              SMALLINT,
  ULTHORAFINAL          SMALLINT,
  HEADERFONTNAME        VARCHAR(60),
  HEADERFONTCOLOR       INTEGER,
  HEADERFONTSIZE        SMALLINT,
  CONTENTFONTNAME       VARCHAR(60),
  CONTENTFONTCOLOR      INTEGER,
  CONTENTFONTSIZE       SMALLINT,
  SALON_                INTEGER,
  CONSTRAINT PK_MONITORCOCINA PRIMARY KEY (CODMON_)
);

CREATE TABLE ALERGENO (
  CODALER_  VARCHAR(8) NOT NULL,
  DESCALER  VARCHAR(60),
  PATHIMG   VARCHAR(1000),
  CONSTRAINT PK_ALERGENO PRIMARY KEY (CODALER_)
);
