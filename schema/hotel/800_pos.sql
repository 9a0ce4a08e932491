/* Point of sale and cash: tickets with their payment split, parked and
   reserved copies and kitchen orders; tills, shifts, closings and cash
   movements; appointments; salons and table positions. (TICKET,
   MOVIMIENTOCAJA and CONCEPTOMOVIMIENTOCAJA live with the receivables,
   MONITORCOCINA with the devices, MENU and ARTMENU with the kits.) */

/* ---- tickets ---- */

/* ---- tickets: end ---- */


/* ---- tills and cash ---- */

/* ---- tills and cash: end ---- */


/* ---- appointments ---- */

/* ---- appointments: end ---- */


/* ---- salons and table positions ---- */

/* A salon of the restaurant and the pictures its plan and positions are
   drawn with (CODIMAGEN_ 0: none). */
CREATE TABLE IMAGENES_SALON (
  CODIMAGEN_  INTEGER NOT NULL,
  IMAGEN      BLOB SUB_TYPE 0,
  CONSTRAINT PK_IMAGENES_SALON PRIMARY KEY (CODIMAGEN_)
);

CREATE TABLE SALON (
  SALON_      INTEGER NOT NULL,
  NOMBRE      VARCHAR(60),
  CODIMAGEN_  INTEGER DEFAULT 0,
  CONSTRAINT PK_SALON PRIMARY KEY (SALON_)
);

/* A table ("MESA") or bar place ("BARRA") of a salon's plan: its rectangle
   in pixels, rotation, visibility (1/0) and label font; FONT_STYLE is the
   number of one style (0 bold, 1 italic, 2 underline, 3 strike-out), NULL
   for none. SALON is NULL for a position on no salon. */
CREATE TABLE LOCALIZADOR (
  LOCALIZADOR_   VARCHAR(10) NOT NULL,
  CODIMAGEN_     INTEGER DEFAULT 0,
  TIPO           VARCHAR(20),
  DESCLOC        VARCHAR(60),
  SALON          INTEGER,
  TARIFA         VARCHAR(10) DEFAULT '1',
  NCOMENSALES    INTEGER DEFAULT 0,
  PIXELS_LEFT    INTEGER DEFAULT 0,
  PIXELS_TOP     INTEGER DEFAULT 0,
  PIXELS_WIDTH   INTEGER DEFAULT 0,
  PIXELS_HEIGHT  INTEGER DEFAULT 0,
  FONT_NAME      VARCHAR(60),
  FONT_COLOR     INTEGER,
  FONT_SIZE      SMALLINT,
  FONT_STYLE     SMALLINT,
  LOCVISIBLE     SMALLINT DEFAULT 1,
  LOCANGLE       SMALLINT DEFAULT 0,
  CONSTRAINT PK_LOCALIZADOR PRIMARY KEY (LOCALIZADOR_)
);

CREATE INDEX IX_LOCALIZADOR_SALON ON LOCALIZADOR (SALON);

/* ---- salons and table positions: end ---- */
