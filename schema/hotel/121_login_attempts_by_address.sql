/* The log-in attempts counted per caller's address too: DIRECCION_ is the
   address a key's attempts came from ('' for the name from every address),
   ULTIMO the moment of the key's last attempt (a name slows down before its
   bound). Upgrades the table of 120_login_attempts.sql in place: run this
   script on a database that has it (isql -i), both scripts on one that has
   neither. The counts the table held are dropped; none outlived 15 minutes.
   Until it runs, the service keeps its counts in each process's memory. */

DELETE FROM INTENTOS_ACCESO;
COMMIT;

ALTER TABLE INTENTOS_ACCESO DROP CONSTRAINT PK_INTENTOS_ACCESO;
ALTER TABLE INTENTOS_ACCESO ADD DIRECCION_ VARCHAR(64) CHARACTER SET UTF8 DEFAULT '' NOT NULL;
ALTER TABLE INTENTOS_ACCESO ADD ULTIMO TIMESTAMP;
COMMIT;

ALTER TABLE INTENTOS_ACCESO ADD CONSTRAINT PK_INTENTOS_ACCESO PRIMARY KEY (TIPO_, CLAVE_, DIRECCION_);
COMMIT;
