-- Booking states for the roles the occupancy grid paints lines in, beside
-- the states of the reservation seed (CONF carries "P", the allotment line
-- checked in, and ENTR "O", the line checked out):
--   FACT (marker "F"): a line invoiced and checked out;
--   ALOJ (marker "I"): a line checked in.

INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA, OBS_ESTADORESERVA)
  VALUES ('FACT', 'Facturada', 8421504, 16777215, 'F', NULL);
INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA, OBS_ESTADORESERVA)
  VALUES ('ALOJ', 'Alojada', 16744448, 0, 'I', NULL);
