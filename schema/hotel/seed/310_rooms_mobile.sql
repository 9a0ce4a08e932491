-- Room notes as the mobile app keeps them: a note on a room and a note on no
-- room, on a day without bookings. Their keys leave 3 to 7 free, the gap
-- new notes take first.
INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, LISTADOGOBERNANTA, TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, AUTOMATICA, TODAESTANCIA)
  VALUES (8, '2027-05-03', '103', 'Cambiar la bombilla de la lámpara', 'S', NULL, NULL, NULL, NULL, 'N', 'N');
INSERT INTO NOTA_HABITACION (NOTAHABITACION_, FECHA, HABITACION_, NOTAHABITACION, LISTADOGOBERNANTA, TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, AUTOMATICA, TODAESTANCIA)
  VALUES (9, '2027-05-03', NULL, 'Revisión de extintores de la planta 2', 'N', NULL, NULL, NULL, NULL, 'N', 'N');
