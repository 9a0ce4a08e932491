#pragma once
// The older generation's rates of 2028 that the price tests of api/ and
// hotel/ share: rows added to a HotelV4 test database and committed.
#include "support/testdb.h"

namespace older_rates {

// Rates of 2028 (the seeded rate 1 and its period stay as they are):
//  10 VAT included, DBL SA 110, supplements 22 33 5.5 0 0 0 11.
//  11 VAT not included, DBL SA 100, supplements 20 30 5 0 0 0 10.
//  12 Monday to Friday, 2 to 5 nights, room type DBL only, DBL SA 100.
//  13 valid 2028-03-01..03-10, alternative 14 (100); 14: 70 with 10 % off any stay.
//  15 the same validity, alternative 16, which is inactive.
//  20 10 % booked 30 days ahead, 5 % for 3 to 7 nights; DBL SA 100, extra bed 20.
inline void OlderRates(TestDb& db) {
  for (const char* sql : {
           "INSERT INTO PERIODO (PERIODO_, PERIODO, FECHA_INI, FECHA_FIN) VALUES (10, '2028', '2028-01-01', "
           "'2028-12-31')",
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO) VALUES (10, 'Con IVA', 'S', 'A')",
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO) VALUES (11, 'Sin IVA', 'N', 'A')",
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO) VALUES (12, 'Laborables', 'N', 'A')",
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO, ALTERNATIVA_, FECHA_INI, FECHA_FIN) "
           "VALUES (13, 'Marzo', 'N', 'A', 14, '2028-03-01', '2028-03-10')",
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO) VALUES (14, 'Alternativa', 'N', 'A')",
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO, ALTERNATIVA_, FECHA_INI, FECHA_FIN) "
           "VALUES (15, 'Marzo bis', 'N', 'A', 16, '2028-03-01', '2028-03-10')",
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO) VALUES (16, 'Retirada', 'N', 'B')",
           "INSERT INTO TARIFA_CORVANA (TARIFA_, TARIFA, IVA_INC, ESTADO, DTO_ANTELACION, DIAS_ANTELACION_DTO) "
           "VALUES (20, 'Anticipada', 'N', 'A', 10, 30)",
           "INSERT INTO TARIFA_AV_RESTRICCIONES (TARIFA_, LUNES, MARTES, MIERCOLES, JUEVES, VIERNES, SABADO, "
           "DOMINGO, MIN_NOCHES, MAX_NOCHES) VALUES (12, 'S', 'S', 'S', 'S', 'S', 'N', 'N', 2, 5)",
           "INSERT INTO TARIFA_AV_TIPOS_HAB (TARIFA_, TIPOHAB_) VALUES (12, 'DBL')",
           "INSERT INTO TARIFA_AV_PRECIOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, PRECIO) VALUES (10, 10, 'DBL', 'SA', 110)",
           "INSERT INTO TARIFA_AV_SUPLEMENTOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, SUPLETORIO, USOINDIVIDUAL, CUNA, "
           "MASCOTA, TERCERHUESPED, CUARTOHUESPED, NINO) VALUES (10, 10, 'DBL', 'SA', 22, 33, 5.5, 0, 0, 0, 11)",
           "INSERT INTO TARIFA_AV_PRECIOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, PRECIO) VALUES (11, 10, 'DBL', 'SA', 100)",
           "INSERT INTO TARIFA_AV_SUPLEMENTOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, SUPLETORIO, USOINDIVIDUAL, CUNA, "
           "MASCOTA, TERCERHUESPED, CUARTOHUESPED, NINO) VALUES (11, 10, 'DBL', 'SA', 20, 30, 5, 0, 0, 0, 10)",
           "INSERT INTO TARIFA_AV_PRECIOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, PRECIO) VALUES (12, 10, 'DBL', 'SA', 100)",
           "INSERT INTO TARIFA_AV_PRECIOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, PRECIO) VALUES (13, 10, 'DBL', 'SA', 100)",
           "INSERT INTO TARIFA_AV_PRECIOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, PRECIO) VALUES (14, 10, 'DBL', 'SA', 70)",
           "INSERT INTO TARIFA_AV_DTOS_PERIODO (TARIFA_, PERIODO_, MIN_NOCHES, MAX_NOCHES, POR_DTO) VALUES (14, 10, 0, 0, 10)",
           "INSERT INTO TARIFA_AV_PRECIOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, PRECIO) VALUES (15, 10, 'DBL', 'SA', 100)",
           "INSERT INTO TARIFA_AV_PRECIOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, PRECIO) VALUES (16, 10, 'DBL', 'SA', 70)",
           "INSERT INTO TARIFA_AV_PRECIOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, PRECIO) VALUES (20, 10, 'DBL', 'SA', 100)",
           "INSERT INTO TARIFA_AV_SUPLEMENTOS (TARIFA_, PERIODO_, TIPOHAB_, REGIMEN_, SUPLETORIO, USOINDIVIDUAL, CUNA, "
           "MASCOTA, TERCERHUESPED, CUARTOHUESPED, NINO) VALUES (20, 10, 'DBL', 'SA', 20, 0, 0, 0, 0, 0, 0)",
           "INSERT INTO TARIFA_AV_DTOS_PERIODO (TARIFA_, PERIODO_, MIN_NOCHES, MAX_NOCHES, POR_DTO) VALUES (20, 10, 3, 7, 5)",
       })
    db.Exec(sql);
  db.tr.Commit();
}

}  // namespace older_rates
