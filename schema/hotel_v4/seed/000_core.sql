-- Schema version of an older-generation hotel database.
INSERT INTO APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION) VALUES (4, 0, 0, 0);
COMMIT;
