/* Sales invoices as the booking site's invoice list reads them: the invoice
   header's customer and amounts (the delivery notes they invoice and their
   lines are in 700_documents.sql). */
ALTER TABLE FACTURA
  ADD CLIENTE_       INTEGER,
  ADD BASE           DOUBLE PRECISION,
  ADD CUANTIAIVA     DOUBLE PRECISION,
  ADD IMPORTEDTO     DOUBLE PRECISION,
  ADD ANTICIPOTOTAL  DOUBLE PRECISION,
  ADD COBRADO        CHAR(1);
CREATE INDEX IX_FACTURA_CLIENTE ON FACTURA (CLIENTE_);

COMMIT;
