#pragma once
// The hotel of the room and booking-site benchmarks, as a script for
// bench::BuildHotelDatabase: data only, on an empty newer-generation schema.
// Texts built once at start-up; no ownership, lifetime or threads to speak of.

#include <string>

namespace bench {

// The rooms of both hotels: 100 rooms R001..R100 in `tipos` types T1..Tn of
// 100 / tipos rooms each (all sold on the web), characteristics C1..C3 on
// every second, third and fifth room, supplements S1 and S2 on every type;
// then `reservas`, the body of the same EXECUTE BLOCK (I, N, T, H, ENTRADA,
// SALIDA and the BIGINT X declared), which writes the bookings.
inline std::string HotelDeHabitaciones(int tipos, const char* reservas) {
  const std::string porTipo = std::to_string(100 / tipos);
  return std::string(R"SQL(
INSERT INTO CARACTERISTICA_HABITACION (CARACTERISTICA_, CARACTERISTICA) VALUES ('C1', 'Terraza');
INSERT INTO CARACTERISTICA_HABITACION (CARACTERISTICA_, CARACTERISTICA) VALUES ('C2', 'Vistas');
INSERT INTO CARACTERISTICA_HABITACION (CARACTERISTICA_, CARACTERISTICA) VALUES ('C3', 'Bañera');
INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('S1', 'Cuna');
INSERT INTO SUPLEMENTO (SUPLEMENTO_, SUPLEMENTO) VALUES ('S2', 'Cama');
INSERT INTO ESTADO_HABITACION (ESTADOHABITACION_, ESTADOHABITACION, COLOR_HABITACION, COLOR_FUENTE_HABITACION)
  VALUES ('LIM', 'Limpia', 16777215, 0);
SET TERM ^ ;
EXECUTE BLOCK AS
  DECLARE I INTEGER = 1;
  DECLARE N INTEGER;
  DECLARE X BIGINT;
  DECLARE T VARCHAR(8);
  DECLARE H VARCHAR(8);
  DECLARE ENTRADA DATE;
  DECLARE SALIDA DATE;
BEGIN
  WHILE (I <= )SQL") +
         std::to_string(tipos) + R"SQL() DO BEGIN
    T = 'T' || I;
    INSERT INTO TIPOHABITACION (TIPOHABITACION_, TIPOHABITACION, NUM_PLAZAS, NUM_CAMAS, MAXIMO, ADULTOS_CHANNEL,
      NINOS_CHANNEL, PRECIO_DEFECTO, REGIMEN_CHANNEL, TIPOVENTAENWEB)
      VALUES (:T, 'Tipo ' || :I, 2, 2, 0, 2, 0, 80, 'nb', 'S');
    INSERT INTO TIPOHAB_SUPLEMENTOS (TIPOHABITACION_, SUPLEMENTO_, CANTIDAD_MAXIMA) VALUES (:T, 'S1', 1);
    INSERT INTO TIPOHAB_SUPLEMENTOS (TIPOHABITACION_, SUPLEMENTO_, CANTIDAD_MAXIMA) VALUES (:T, 'S2', 2);
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 100) DO BEGIN
    H = 'R' || LPAD(I, 3, '0');
    INSERT INTO HABITACION (HABITACION_, HABITACION, TIPOHABITACION_, NUM_CAMAS, NUM_PLAZAS, PLANTA, EXTENSION,
      DISPONIBLE, ESTADOHABITACION_, INE, HABVENTAENWEB, FECHAALTA)
      VALUES (:H, 'Habitación ' || :H, 'T' || (1 + (:I - 1) / )SQL" +
         porTipo + R"SQL(), 2, 2, (:I - 1) / )SQL" + porTipo + R"SQL(, :I, 'S', 'LIM', 'S', 'N',
        TIMESTAMP '2020-01-01 00:00:00');
    IF (MOD(I, 2) = 0) THEN INSERT INTO HABITACION_CARACTERISTICAS (HABITACION_, CARACTERISTICA_) VALUES (:H, 'C1');
    IF (MOD(I, 3) = 0) THEN INSERT INTO HABITACION_CARACTERISTICAS (HABITACION_, CARACTERISTICA_) VALUES (:H, 'C2');
    IF (MOD(I, 5) = 0) THEN INSERT INTO HABITACION_CARACTERISTICAS (HABITACION_, CARACTERISTICA_) VALUES (:H, 'C3');
    I = I + 1;
  END
)SQL" + reservas +
         R"SQL(END^
SET TERM ; ^
)SQL";
}

// 100 rooms in four types of 25, 20,000 one-line bookings of one or two
// nights spread over 2027 (every tenth without a room, every twentieth
// cancelled) and 60 blocks.
inline const std::string kHotelYear = HotelDeHabitaciones(4, R"SQL(  I = 0;
  WHILE (I < 20000) DO BEGIN
    -- Day I mod 364; the bookings of one day take consecutive rooms.
    H = 'R' || LPAD(1 + MOD(I / 364 + I, 100), 3, '0');
    INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHAIN, FECHAOUT, ANULADA, FORZAR_CUPO, POR_CUPO, CHECKIN)
      VALUES (40, 1, :I + 1, DATE '2027-01-01' + MOD(:I, 364), DATE '2027-01-01' + MOD(:I, 364) + 1,
        IIF(MOD(:I, 20) = 1, 'S', 'N'), 'N', 'N', 'N');
    INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, HABITACION_,
      FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN)
      VALUES (40, 1, :I + 1, 0, 'T' || (1 + MOD(:I / 364 + :I, 100) / 25), IIF(MOD(:I, 10) = 0, NULL, :H),
        DATE '2027-01-01' + MOD(:I, 364), DATE '2027-01-01' + MOD(:I, 364) + 1 + IIF(MOD(:I, 4) = 0, 1, 0), 'N');
    I = I + 1;
  END
  I = 1;
  WHILE (I <= 60) DO BEGIN
    INSERT INTO BLOQUEO_HABITACION (BLOQUEO_, HABITACION_, FECHA_BLOQUEO, FECHA_INI, FECHA_FIN, NDIAS, OBS_BLOQUEO)
      VALUES (:I, 'R' || LPAD(1 + MOD(:I * 53, 100), 3, '0'), DATE '2027-01-01', DATE '2027-01-01' + MOD(:I * 61, 360),
        DATE '2027-01-01' + MOD(:I * 61, 360) + 3, 3, 'Mantenimiento');
    I = I + 1;
  END
)SQL");

// The season hotel of the booking-site benchmarks, spread as a real season
// comes: 100 rooms in five types of 20 and 2,000 one-line stays arriving
// from next week (CURRENT_DATE + 7) over nine months (270 days), of 1 to 7
// nights, arrival, length and room type drawn from a fixed pseudo-random
// sequence (the same hotel on every run, relative to the day it is built).
// Each stay takes the first room of its type free on all its nights, or
// stays without a room when none is. Add kNochesPrecio for the stay price
// rows.
inline const std::string kHotelTemporada = HotelDeHabitaciones(5, R"SQL(  X = 20270610;
  I = 0;
  WHILE (I < 2000) DO BEGIN
    X = MOD(X * 1103515245 + 12345, 2147483648);
    ENTRADA = CURRENT_DATE + 7 + MOD(X / 65536, 270);
    X = MOD(X * 1103515245 + 12345, 2147483648);
    N = 1 + MOD(X / 65536, 7);
    X = MOD(X * 1103515245 + 12345, 2147483648);
    T = 'T' || (1 + MOD(X / 65536, 5));
    SALIDA = ENTRADA + N;
    H = NULL;
    SELECT FIRST 1 R.HABITACION_ FROM HABITACION R WHERE R.TIPOHABITACION_ = :T AND NOT EXISTS (
        SELECT 1 FROM DETALLERESERVA_HOTEL D WHERE D.HABITACION_ = R.HABITACION_
          AND D.FECHAIN_DETALLE < :SALIDA AND D.FECHAOUT_DETALLE > :ENTRADA)
      ORDER BY R.HABITACION_ INTO :H;
    INSERT INTO RESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, FECHAIN, FECHAOUT, ANULADA, FORZAR_CUPO, POR_CUPO, CHECKIN)
      VALUES (40, 1, :I + 1, :ENTRADA, :SALIDA, 'N', 'N', 'N', 'N');
    INSERT INTO DETALLERESERVA_HOTEL (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, TIPOHABITACION_, HABITACION_,
      FECHAIN_DETALLE, FECHAOUT_DETALLE, CHECKIN)
      VALUES (40, 1, :I + 1, 0, :T, :H, :ENTRADA, :SALIDA, 'N');
    I = I + 1;
  END
)SQL");

// What a web save writes for every night of a stay: one stay price row of the
// applied rate (WEB) with its price and no offer, for every night of every
// line already there. Run after a hotel script.
inline constexpr const char* kNochesPrecio = R"SQL(
INSERT INTO DETALLERESERVA_PRECIODIAEST (TIPO_, SERIE_, RESERVAHOTEL_, NUMERO_DETALLE_, DIA, TARIFA_APLICADA_, PRECIO,
    OFERTA_APLICADA_, TOTAL_OFERTA)
  WITH RECURSIVE N (K) AS (SELECT 0 FROM RDB$DATABASE UNION ALL SELECT K + 1 FROM N WHERE K < 365)
  SELECT D.TIPO_, D.SERIE_, D.RESERVAHOTEL_, D.NUMERO_DETALLE_, D.FECHAIN_DETALLE + N.K, 'WEB', 90, NULL, 0
  FROM DETALLERESERVA_HOTEL D JOIN N ON D.FECHAIN_DETALLE + N.K < D.FECHAOUT_DETALLE;
)SQL";

}  // namespace bench
