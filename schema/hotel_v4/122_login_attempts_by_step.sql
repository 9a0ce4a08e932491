/* The log-in attempts as one row per step of a key: NUMERO_ numbers a key's
   rows 1, 2, 3 ... and each change of its count (an attempt, a success, a
   refusal reported) inserts the next number with the key's whole state
   (FALLOS, INICIO, ULTIMO, AVISADO as before) and deletes the rows below it,
   so that writers at the same moment meet on the key instead of waiting for
   each other's row. A success's row holds a window that had ended when it
   was written (INICIO 15 minutes before ULTIMO). Upgrades the table of
   121_login_attempts_by_address.sql in place: run this script on a database
   that has it (isql -i). The counts the table held are dropped; none
   outlived 15 minutes. Until it runs, the service keeps its counts in each
   process's memory. */

DELETE FROM INTENTOS_ACCESO;
COMMIT;

ALTER TABLE INTENTOS_ACCESO DROP CONSTRAINT PK_INTENTOS_ACCESO;
ALTER TABLE INTENTOS_ACCESO ADD NUMERO_ INTEGER DEFAULT 0 NOT NULL;
COMMIT;

ALTER TABLE INTENTOS_ACCESO ADD CONSTRAINT PK_INTENTOS_ACCESO PRIMARY KEY (TIPO_, CLAVE_, DIRECCION_, NUMERO_);
COMMIT;
