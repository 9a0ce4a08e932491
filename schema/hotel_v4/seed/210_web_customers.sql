/* Two web customers of the booking site, far from the codes new customers
   take: 900 signed up with a password and a card, 901 known to the hotel
   with an e-mail but no web password yet. */
INSERT INTO CLIENTE (CLIENTE_, DNI, TIPODOCUMENTO, FECHAEXPED, NOMBRE, APELLIDO1, APELLIDO2, SEXO, FECHANAC,
                     PAIS_NACIMIENTO, DIRECCION, POBLACION, PROVINCIA_, AUTONOMIA_, PAIS_, TLFMOVIL, CODPOSTAL,
                     EMAIL, TTARJETA, NTARJETA, CADUCIDADTJ, PASSWEB)
  VALUES (900, '50000001A', 'D', '2021-03-01', 'Marta', 'López', 'Vidal', 'M', '1990-02-14',
          724, 'Calle Luna 5', 'Madrid', 28, 13, 724, '600333444', '28004',
          'marta@example.com', 'Visa', '4111111111111111', '2028-05-31', 'marta2026');
INSERT INTO CLIENTE (CLIENTE_, DNI, TIPODOCUMENTO, NOMBRE, APELLIDO1, PAIS_, EMAIL)
  VALUES (901, '50000002B', 'D', 'Jon', 'Etxeberria', 724, 'jon@example.com');
COMMIT;
