/* Failed log-in attempts per account, shared by every service process that
   works on this database: web customers' e-mails (TIPO_ 'W') and staff
   log-ins (TIPO_ 'P'), each key trimmed and in lower case. FALLOS counts the
   failures of the window that began at INICIO; AVISADO ('S'/'N') says whether
   the refusal was already reported in it. Rows whose window has ended are
   deleted by INICIO. 121_login_attempts_by_address.sql counts per caller's
   address too. */

CREATE TABLE INTENTOS_ACCESO (
  TIPO_    CHAR(1) NOT NULL,
  CLAVE_   VARCHAR(100) CHARACTER SET UTF8 NOT NULL,
  FALLOS   INTEGER NOT NULL,
  INICIO   TIMESTAMP NOT NULL,
  AVISADO  CHAR(1) DEFAULT 'N' NOT NULL,
  CONSTRAINT PK_INTENTOS_ACCESO PRIMARY KEY (TIPO_, CLAVE_)
);

CREATE INDEX IDX_INTENTOS_ACCESO_INICIO ON INTENTOS_ACCESO (INICIO);

COMMIT;
