/* Point of sale of the sample hotel: till 9 in series 9. */

/* ---- tills and cash ---- */

/* ---- tills and cash: end ---- */


/* ---- tickets ---- */

/* ---- tickets: end ---- */


/* ---- ticket lines, stock and account ---- */

/* ---- ticket lines, stock and account: end ---- */


/* ---- appointments and kitchen monitors ---- */

INSERT INTO ESTADOCITA (ESTADO_, NOMBRE, DESCRIPCION, COLOR) VALUES (1, 'Pendiente', 'Cita pendiente de confirmar', 65535);
INSERT INTO ESTADOCITA (ESTADO_, NOMBRE, DESCRIPCION, COLOR) VALUES (2, 'Confirmada', 'Cita confirmada', 32768);
INSERT INTO ESTADOCITA (ESTADO_, NOMBRE, DESCRIPCION, COLOR) VALUES (3, 'Realizada', 'Cita realizada', 8421504);
INSERT INTO ESTADOCITA (ESTADO_, NOMBRE, DESCRIPCION, COLOR) VALUES (4, 'Cancelada', 'Cita cancelada', 255);

INSERT INTO MONITORCOCINA (CODMON_, DESCMON, MODO, ANCHOCOMANDA, TIPOAVISO, PATHSONIDOAVISO, TEXTOTTSAVISO,
  MAXTIEMPOPREPARACION, IDXVOICE, ULTHORAFINAL, HEADERFONTNAME, HEADERFONTCOLOR, HEADERFONTSIZE, CONTENTFONTNAME,
  CONTENTFONTCOLOR, CONTENTFONTSIZE, SALON_)
  VALUES ('PASE', 'Pase de cocina', 3, 270, 1, NULL, NULL, 20, 0, 4, 'Arial', -16777208, 14, 'Arial', -16777208, 11,
  NULL);

/* ---- appointments and kitchen monitors: end ---- */


/* ---- salons, table positions and set menus ---- */

/* ---- salons, table positions and set menus: end ---- */
