-- Rooms of the older-generation hotel database and what the booking site
-- reads with them: room types with the extras each admits, rooms, boards,
-- agencies, room blocks and customers.
--
-- No foreign keys between these tables: the desk program writes them one by
-- one, and the readers cope with a room whose type is missing (an inner join
-- drops it) or a block or booking line without a room.

-- The ADMITE_ flags hold 'S' or 'N' as the desk program writes them and are
-- handed on as stored; ADMITE_MAX_NINOS is how many children the type takes.
-- MAXIMO is how many rooms of the type may be sold for one night when the
-- hotel allows overbooking (NULL reads as 0).
CREATE TABLE TIPOHAB (
  TIPOHAB_           VARCHAR(8) NOT NULL,
  DESCRIPCION        VARCHAR(60),
  TIPO_CAMA          VARCHAR(40),
  ADMITE_SUPLETORIO  CHAR(1),
  ADMITE_USOIND      CHAR(1),
  ADMITE_CUNA        CHAR(1),
  ADMITE_MASCOTA     CHAR(1),
  ADMITE_TERCERH     CHAR(1),
  ADMITE_CUARTOH     CHAR(1),
  ADMITE_NINO        CHAR(1),
  ADMITE_MAX_NINOS   INTEGER,
  MAXIMO             INTEGER,
  CONSTRAINT PK_TIPOHAB PRIMARY KEY (TIPOHAB_)
);

-- A room code may hold a blank ('SUITE 1'). FECHABAJA is the day the room was
-- withdrawn; withdrawn rooms stay listed.
CREATE TABLE HABITACION (
  HABITACION_   VARCHAR(10) NOT NULL,
  TIPOHAB_      VARCHAR(8),
  EXTENSION     VARCHAR(10),
  CAMAS         INTEGER,
  ORIENTACION   VARCHAR(40),
  VISTAS        VARCHAR(40),
  TV            CHAR(1),
  MINUSVALIDOS  CHAR(1),
  INTERNET      CHAR(1),
  BATH          CHAR(1),
  AA            CHAR(1),
  MINIBAR       CHAR(1),
  FOTO          VARCHAR(255),
  FECHABAJA     DATE,
  CONSTRAINT PK_HABITACION PRIMARY KEY (HABITACION_)
);
CREATE INDEX IX_HABITACION_TIPO ON HABITACION (TIPOHAB_);

-- Boards; the meal flags are handed on as stored.
CREATE TABLE REGIMEN (
  REGIMEN_  VARCHAR(8) NOT NULL,
  REGIMEN   VARCHAR(60),
  DESAYUNO  CHAR(1),
  COMIDA    CHAR(1),
  CENA      CHAR(1),
  CONSTRAINT PK_REGIMEN PRIMARY KEY (REGIMEN_)
);

CREATE TABLE AGENCIA (
  AGENCIA_  INTEGER NOT NULL,
  NOMBRE    VARCHAR(100),
  CONSTRAINT PK_AGENCIA PRIMARY KEY (AGENCIA_)
);

-- A room out of service from FECHA_INI to FECHA_FIN (the room is free again
-- on FECHA_FIN). HABITACION_ may be NULL in rows the desk program leaves half
-- written.
CREATE TABLE BLOQUEO_HABITACION (
  BLOQUEO_     INTEGER NOT NULL,
  HABITACION_  VARCHAR(10),
  FECHA_INI    DATE,
  FECHA_FIN    DATE,
  MOTIVO       VARCHAR(200),
  CONSTRAINT PK_BLOQUEO_HABITACION PRIMARY KEY (BLOQUEO_)
);
CREATE INDEX IX_BLOQUEO_HABITACION_FECHAS ON BLOQUEO_HABITACION (FECHA_INI, FECHA_FIN);

-- Customers. A web account is a customer with EMAIL and PASSWEB filled.
-- The country, province and region codes are those of PAIS, PROVINCIA and
-- AUTONOMIA; CCCLIENTE is the customer's ledger account.
CREATE TABLE CLIENTE (
  CLIENTE_          INTEGER NOT NULL,
  DNI               VARCHAR(20),
  TIPODOCUMENTO     VARCHAR(10),
  FECHAEXPED        DATE,
  NOMBRE            VARCHAR(60),
  APELLIDO1         VARCHAR(60),
  APELLIDO2         VARCHAR(60),
  SEXO              VARCHAR(10),
  FECHANAC          DATE,
  LUGAR_NACIMIENTO  VARCHAR(60),
  PAIS_NACIMIENTO   INTEGER,
  DIRECCION         VARCHAR(200),
  POBLACION         VARCHAR(60),
  PROVINCIA_        INTEGER,
  AUTONOMIA_        INTEGER,
  PAIS_             INTEGER,
  TLFFIJO           VARCHAR(20),
  TLFMOVIL          VARCHAR(20),
  CODPOSTAL         VARCHAR(10),
  EMAIL             VARCHAR(100),
  TTARJETA          VARCHAR(20),
  NTARJETA          VARCHAR(30),
  CADUCIDADTJ       DATE,
  CCCLIENTE         VARCHAR(20),
  PASSWEB           VARCHAR(60),
  CONSTRAINT PK_CLIENTE PRIMARY KEY (CLIENTE_)
);
CREATE INDEX IX_CLIENTE_DNI ON CLIENTE (DNI);
CREATE INDEX IX_CLIENTE_EMAIL ON CLIENTE (EMAIL);

COMMIT;
