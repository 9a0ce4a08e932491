-- The hotel's channel-manager account in the older-generation database (one
-- row in practice): TIPO_RECEPCION, the way the channel delivers bookings
-- (availability is handed back to the channel only below 2), and ID_HOTEL,
-- the hotel's id at the channel manager. USR_HOTEL, PASS_HOTEL and
-- KEY_TAVERO (the provider key) ask the channel for a session token at URL;
-- the service never logs them.

CREATE TABLE CM_CHANNEL (
  ID_HOTEL        INTEGER,
  TIPO_RECEPCION  INTEGER,
  KEY_TAVERO      VARCHAR(100),
  USR_HOTEL       VARCHAR(100),
  PASS_HOTEL      VARCHAR(100),
  URL             VARCHAR(255)
);

-- The channel's rooms mapped to a local room type; a type may map to several
-- channel rooms, each kept in step with the type's free count.
CREATE TABLE CM_HABITACION (
  TIPO_HAB_CORVANA  VARCHAR(8) NOT NULL,
  ID_HABITACION_    INTEGER NOT NULL,
  CONSTRAINT PK_CM_HABITACION PRIMARY KEY (TIPO_HAB_CORVANA, ID_HABITACION_)
);

COMMIT;
