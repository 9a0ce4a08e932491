/* Sales invoices: the total that the monthly invoicing figures add up per
   series and month of FECHA_APERTURA. */
ALTER TABLE FACTURA ADD IMPORTETOTAL DOUBLE PRECISION;
