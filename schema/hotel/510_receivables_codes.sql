-- The numbering of due dates reads the highest code in use on every new due
-- date: a descending index answers it with one key instead of a table scan.
CREATE DESCENDING INDEX IX_VENCIMIENTO_DESC ON VENCIMIENTO (VENCIMIENTO_);
