-- Booking states for the roles the occupancy grid paints lines in, beside
-- the states of the reservation seed (CONF carries "P", the allotment line
-- checked in, and ENTR "O", the line checked out):
--   FACT (marker "F"): a line invoiced and checked out;
--   ALOJ (marker "I"): a line checked in.

INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA, OBS_ESTADORESERVA)
  VALUES ('FACT', 'Facturada', 8421504, 16777215, 'F', NULL);
INSERT INTO ESTADO_RESERVA (ESTADORESERVA_, ESTADORESERVA, COLOR_RESERVA, COLOR_FUENTE_RESERVA, VALORDEFPARA, OBS_ESTADORESERVA)
  VALUES ('ALOJ', 'Alojada', 16744448, 0, 'I', NULL);

-- Meals of the seeded March 2027 bookings, as the kitchen list reads them.
--
--   1001 (bed and breakfast)  line 0, room 101: two breakfasts on the 7th and the 8th
--                             line 1, no room:  two breakfasts on the 6th
--   1002 (cancelled)          line 0, room 102: half board on the 6th, never served
--   1003 (room only)          line 0, room 201: a meal row with nothing to serve on the 9th

INSERT INTO DETALLERESERVA_COMIDA (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHACOMIDA, DESAYUNO, COMIDA, CENA, OBS_COMIDA, FIJADO)
  VALUES (40, 1, 1001, 0, '2027-03-07', 2, 0, 0, NULL, 'N');
INSERT INTO DETALLERESERVA_COMIDA (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHACOMIDA, DESAYUNO, COMIDA, CENA, OBS_COMIDA, FIJADO)
  VALUES (40, 1, 1001, 0, '2027-03-08', 2, 0, 0, 'Sin lactosa', 'N');
INSERT INTO DETALLERESERVA_COMIDA (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHACOMIDA, DESAYUNO, COMIDA, CENA, OBS_COMIDA, FIJADO)
  VALUES (40, 1, 1001, 1, '2027-03-06', 2, 0, 0, NULL, 'N');
INSERT INTO DETALLERESERVA_COMIDA (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHACOMIDA, DESAYUNO, COMIDA, CENA, OBS_COMIDA, FIJADO)
  VALUES (40, 1, 1002, 0, '2027-03-06', 2, 0, 2, NULL, 'N');
INSERT INTO DETALLERESERVA_COMIDA (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, FECHACOMIDA, DESAYUNO, COMIDA, CENA, OBS_COMIDA, FIJADO)
  VALUES (40, 1, 1003, 0, '2027-03-09', 0, 0, 0, NULL, 'N');
