/* Two web customers of the booking site, far from the codes new customers
   take: 900 signed up with a password and a card, 901 known to the hotel
   with an e-mail but no web password yet. */
INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NOMBREPILA, APELLIDO1, APELLIDO2, NIF, TIPODOCUMENTO, FECHAALTA, SEXO,
  FECHA_NAC, FECHA_EXPED_DOC, DIRECCION, POBLACION, CPOSTAL, PROVINCIA_, PROVINCIA, PAIS_, PAIS, PAIS_NACIMIENTO,
  TLFMOVIL, EMAIL, TIPO_TJTA_CREDITO, NUM_TJTA_CREDITO, CAD_TJTA_CREDITO, PASSWEB)
  VALUES (900, 'Marta López Vidal', 'Marta', 'López', 'Vidal', '50000001A', 'D', '2026-01-10', 'M',
  '1990-02-14', '2021-03-01', 'Calle Luna 5', 'Madrid', '28004', 28, 'Madrid', 724, 'España', 724,
  '600333444', 'marta@example.com', 'Visa', '4111111111111111', '0528', 'marta2026');
INSERT INTO CLIENTE (CLIENTE_, NOMBRE, NOMBREPILA, APELLIDO1, NIF, TIPODOCUMENTO, FECHAALTA, PAIS_, PAIS, EMAIL)
  VALUES (901, 'Jon Etxeberria', 'Jon', 'Etxeberria', '50000002B', 'D', '2026-01-11', 724, 'España',
  'jon@example.com');
COMMIT;
