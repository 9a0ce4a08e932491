-- Web customer accounts: the booking site finds a customer by e-mail (log-in,
-- password change and recovery) and by identity-document number (sign-up,
-- change, existence check) on every call.

CREATE INDEX IX_CLIENTE_EMAIL ON CLIENTE (EMAIL);
CREATE INDEX IX_CLIENTE_NIF ON CLIENTE (NIF);

COMMIT;
