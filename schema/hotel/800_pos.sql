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

/* Appointment states: a name, a description and a display colour. */
CREATE TABLE ESTADOCITA (
  ESTADO_      INTEGER NOT NULL,
  NOMBRE       VARCHAR(60),
  DESCRIPCION  VARCHAR(255),
  COLOR        INTEGER,
  CONSTRAINT PK_ESTADOCITA PRIMARY KEY (ESTADO_)
);

/* An appointment of a customer with a seller: its time span, contact data,
   state (NULL for none), the outside calendar's event, whether it was sent
   ("S"/"N"), notes and deposit. E-mail, id, notes and the cancellation
   reason are free text from anywhere: UTF8. */
CREATE TABLE CITA (
  CITA_               INTEGER NOT NULL,
  VENDEDOR_           VARCHAR(4),
  CLIENTE_            INTEGER,
  CONTACTO            VARCHAR(100),
  TELEFONO            VARCHAR(30),
  FECHA_INI           TIMESTAMP,
  FECHA_FIN           TIMESTAMP,
  ESTADO_             INTEGER,
  EVENTID             VARCHAR(255),
  EVENTCALENDARID     VARCHAR(255),
  EVENTSEQUENCE       INTEGER,
  ENVIADA             CHAR(1),
  EMAIL               VARCHAR(255) CHARACTER SET UTF8,
  ID                  VARCHAR(255) CHARACTER SET UTF8,
  OBSERVACIONES       VARCHAR(4000) CHARACTER SET UTF8,
  MOTIVO_CANCELACION  VARCHAR(1000) CHARACTER SET UTF8,
  FIANZA              DOUBLE PRECISION,
  CONSTRAINT PK_CITA PRIMARY KEY (CITA_)
);

/* The services of an appointment, in list order (ORDEN from 0): the article,
   its text, its minutes and the chosen variant (NULL for none). */
CREATE TABLE ARTCITA (
  CITA_      INTEGER NOT NULL,
  ARTICULO_  VARCHAR(20) NOT NULL,
  CONCEPTO   VARCHAR(100),
  ORDEN      INTEGER NOT NULL,
  TIEMPO_MM  INTEGER,
  DESGLOSE_  INTEGER,
  CONSTRAINT PK_ARTCITA PRIMARY KEY (CITA_, ORDEN),
  CONSTRAINT FK_ARTCITA_CITA FOREIGN KEY (CITA_) REFERENCES CITA (CITA_)
);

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
