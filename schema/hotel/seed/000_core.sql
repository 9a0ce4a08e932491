-- Schema version of the demo and test hotel database.
INSERT INTO APP_VERSION (V_MAYOR, V_MENOR, V_RELEASE, V_COMPILACION) VALUES (9, 0, 5, 0);
COMMIT;
