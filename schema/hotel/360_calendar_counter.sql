-- Changes to what the service keeps in memory of the hotel (hotel/
-- datosguardados.h): the booking site's calendar (stays and their nights,
-- rooms, room types, blocks, web prices and rates, the stay VAT), the
-- free-room search (stays, rooms with their states and characteristics, room
-- types with their supplements and characteristics, blocks) and the rates that price a stay
-- (rows, boards, barred sellers, offers with their lists, day conditions and
-- prices, VAT types; of the customers an offer lists, only which codes
-- exist). Every transaction that writes one of
-- those tables, from any program, adds one row here under the next value of
-- the sequence, so that the service can tell with one read whether what it
-- keeps still holds. Rows are never updated or deleted: writers never wait
-- for each other here.
--
-- The script may run again on a database that has the counter (an earlier
-- version of it included): what exists is kept, the procedure and the
-- triggers are replaced.

SET TERM ^ ;

EXECUTE BLOCK AS
BEGIN
  IF (NOT EXISTS (SELECT 1 FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = 'SEQ_CALENDARIO_CAMBIOS')) THEN
    EXECUTE STATEMENT 'CREATE SEQUENCE SEQ_CALENDARIO_CAMBIOS';
  -- The calendar counts the booked nights from today on.
  IF (NOT EXISTS (SELECT 1 FROM RDB$INDICES WHERE RDB$INDEX_NAME = 'IX_DETRES_PRECIODIAEST_DIA')) THEN
    EXECUTE STATEMENT 'CREATE INDEX IX_DETRES_PRECIODIAEST_DIA ON DETALLERESERVA_PRECIODIAEST (DIA)';
  IF (NOT EXISTS (SELECT 1 FROM RDB$RELATIONS WHERE RDB$RELATION_NAME = 'CALENDARIO_CAMBIOS')) THEN
    EXECUTE STATEMENT 'CREATE TABLE CALENDARIO_CAMBIOS (
      CAMBIO_  BIGINT NOT NULL,
      CONSTRAINT PK_CALENDARIO_CAMBIOS PRIMARY KEY (CAMBIO_))';
END^

SET TERM ; ^

COMMIT;

SET TERM ^ ;

-- Once per transaction (the first row it writes to a watched table). The row
-- it added is looked up again: a statement that fails, or a savepoint rolled
-- back, takes the row back but not the transaction's note of it; after a
-- commit that keeps the transaction going (COMMIT RETAINING) the note names
-- a row another transaction number committed.
CREATE OR ALTER PROCEDURE CALENDARIO_CAMBIO AS
  DECLARE C BIGINT;
BEGIN
  C = RDB$GET_CONTEXT('USER_TRANSACTION', 'CALENDARIO_CAMBIO');
  IF (C IS NULL
      OR RDB$GET_CONTEXT('USER_TRANSACTION', 'CALENDARIO_CAMBIO_T') IS DISTINCT FROM CURRENT_TRANSACTION
      OR NOT EXISTS (SELECT 1 FROM CALENDARIO_CAMBIOS WHERE CAMBIO_ = :C)) THEN
  BEGIN
    C = NEXT VALUE FOR SEQ_CALENDARIO_CAMBIOS;
    INSERT INTO CALENDARIO_CAMBIOS (CAMBIO_) VALUES (:C);
    RDB$SET_CONTEXT('USER_TRANSACTION', 'CALENDARIO_CAMBIO', C);
    RDB$SET_CONTEXT('USER_TRANSACTION', 'CALENDARIO_CAMBIO_T', CURRENT_TRANSACTION);
  END
END^

-- One trigger per watched table, each calling the procedure above.
EXECUTE BLOCK AS
  DECLARE TABLA VARCHAR(31);
BEGIN
  FOR SELECT TRIM(RDB$RELATION_NAME) FROM RDB$RELATIONS
      WHERE RDB$RELATION_NAME IN ('DETALLERESERVA_PRECIODIAEST', 'DETALLERESERVA_HOTEL', 'RESERVA_HOTEL',
        'TIPOHABITACION', 'HABITACION', 'BLOQUEO_HABITACION', 'PRECIODIA_ESTANCIA', 'TARIFA_HOTEL', 'IVA', 'CONFIG',
        'ESTADO_HABITACION', 'HABITACION_CARACTERISTICAS', 'CARACTERISTICA_HABITACION', 'TIPOHAB_SUPLEMENTOS',
        'TIPOHAB_CARACTERISTICAS',
        'SUPLEMENTO', 'REGIMEN', 'VENDEDOR', 'USR_BLOQ_TARIFA', 'TARIFAHOTEL_OFERTAS', 'OFERTA_HOTEL',
        'OFERTAHOTEL_SUPLEMENTOS', 'OFERTAHOTEL_TIPOSHAB', 'OFERTAHOTEL_REGIMENES', 'OFERTAHOTEL_CLIENTES',
        'PRECIODIA_SUPLEMENTO', 'CONDICIONESDIA_TARIFA')
      INTO :TABLA DO
    EXECUTE STATEMENT 'CREATE OR ALTER TRIGGER TR_CAL_' || LEFT(TABLA, 24) || ' FOR ' || TABLA ||
      ' AFTER INSERT OR UPDATE OR DELETE AS BEGIN EXECUTE PROCEDURE CALENDARIO_CAMBIO; END';
END^

-- A customer counts when it comes or goes (an offer's list joins the
-- customers that exist); its other columns change often and are not read.
CREATE OR ALTER TRIGGER TR_CAL_CLIENTE FOR CLIENTE AFTER INSERT OR UPDATE OR DELETE AS
BEGIN
  IF (INSERTING OR DELETING OR NEW.CLIENTE_ IS DISTINCT FROM OLD.CLIENTE_) THEN EXECUTE PROCEDURE CALENDARIO_CAMBIO;
END^

SET TERM ; ^
