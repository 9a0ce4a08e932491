-- Booking sources of an older-generation hotel database; the web site's
-- bookings come from 'Página Web'.
INSERT INTO PROCEDENCIA (PROCEDENCIA_, DESCRIPCION, OBSERVACIONES) VALUES (1, 'Página Web', NULL);
INSERT INTO PROCEDENCIA (PROCEDENCIA_, DESCRIPCION, OBSERVACIONES) VALUES (2, 'Teléfono', NULL);
COMMIT;
