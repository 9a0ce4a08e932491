-- The hotel's channel-manager account in the older-generation database (one
-- row in practice): TIPO_RECEPCION, the way the channel delivers bookings
-- (availability is handed back to the channel only below 2), and ID_HOTEL,
-- the hotel's id at the channel manager.

CREATE TABLE CM_CHANNEL (
  ID_HOTEL        INTEGER,
  TIPO_RECEPCION  INTEGER
);

COMMIT;
