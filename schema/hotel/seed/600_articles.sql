/* A brand and a subfamily that the demo loyalty rules name. */
INSERT INTO MARCA (MARCA_, MARCA) VALUES ('CASA', 'Café de la Casa');
INSERT INTO SUBFAMILIA (SUBFAMILIA_, NOMBRE) VALUES ('BEB', 'Bebidas');
