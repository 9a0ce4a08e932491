/* A brand and a subfamily that the demo loyalty rules name. */
INSERT INTO MARCA (MARCA_, MARCA) VALUES ('CASA', 'Café de la Casa');
INSERT INTO SUBFAMILIA (SUBFAMILIA_, NOMBRE) VALUES ('BEB', 'Bebidas');

/* Extras the booking site offers with a room: hotel charges sold on the web.
   The minibar is a hotel charge not sold on the web, and the old transfer
   was withdrawn. */
INSERT INTO ARTICULO (ARTICULO_, DESCRIPCION, NOMBRE, AFECTA_STOCK, IVA_, TARIFA1, ART_GASTOHOTEL, ARTWEB, FECHABAJA)
  VALUES ('CUNA', 'Cuna', 'Cuna', 'N', 2, 10, 'S', 1, NULL);
INSERT INTO ARTICULO (ARTICULO_, DESCRIPCION, NOMBRE, AFECTA_STOCK, IVA_, TARIFA1, ART_GASTOHOTEL, ARTWEB, FECHABAJA)
  VALUES ('GARAJE', 'Plaza de garaje', 'Plaza de garaje', 'N', 1, 12.5, 'S', 1, NULL);
INSERT INTO ARTICULO (ARTICULO_, DESCRIPCION, NOMBRE, AFECTA_STOCK, IVA_, TARIFA1, ART_GASTOHOTEL, ARTWEB, FECHABAJA)
  VALUES ('MINIBAR', 'Minibar', 'Minibar', 'N', 1, 6, 'S', 0, NULL);
INSERT INTO ARTICULO (ARTICULO_, DESCRIPCION, NOMBRE, AFECTA_STOCK, IVA_, TARIFA1, ART_GASTOHOTEL, ARTWEB, FECHABAJA)
  VALUES ('TRASLADO', 'Traslado al aeropuerto', 'Traslado al aeropuerto', 'N', 2, 30, 'S', 1, '2020-01-01');
