// The live log list over the service's 500-byte records.
#include "config_app/logmodel.h"

#include <gtest/gtest.h>

#include <fstream>

#include "platform/servicelog.h"
#include "support/testdb.h"

namespace {

std::string Registro(int nivel, const std::string& texto) {
  return BuildLogRecord(EncodeDateTime(2024, 3, 15, 10, 30, 5), uint8_t(nivel), texto);
}

void Anadir(const std::string& ruta, const std::string& bytes) {
  std::ofstream(ruta, std::ios::binary | std::ios::app) << bytes;
}

}  // namespace

// Rows are the whole records; each shows its stamp as the program writes a
// date (one of another shape as it stands), its whole message and the image
// of its level.
TEST(ModeloLog, RowsAreWholeRecordsWithTheirLevelImage) {
  TempDir dir;
  const std::string ruta = dir.File("CorvanaSvc_2024-03.log");
  Anadir(ruta, Registro(2, "Error del servidor: uno, dos, tres"));
  Anadir(ruta, Registro(0, "Iniciando servicio"));
  std::string sinNivel = Registro(0, "sin nivel");
  sinNivel[21] = 'x';  // "yyyy/mm/dd hh:nn:ss, x, ..."
  Anadir(ruta, sinNivel);
  std::string otraFecha = Registro(1, "otra fecha");
  otraFecha[4] = '-';
  Anadir(ruta, otraFecha);
  Anadir(ruta, std::string(234 - 0, ' '));  // a record still being written

  TModeloLog modelo(ruta);
  ASSERT_EQ(modelo.rowCount(), 4);
  struct Caso {
    int fila;
    int imagen;
    const char* fecha;
    const char* mensaje;
  };
  const Caso casos[] = {
      {0, 11, "15/03/2024 10:30:05", "Error del servidor: uno, dos, tres"},
      {1, 9, "15/03/2024 10:30:05", "Iniciando servicio"},
      {2, 8, "15/03/2024 10:30:05", "sin nivel"},
      {3, 10, "2024-03/15 10:30:05", "otra fecha"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.fila);
    EXPECT_EQ(modelo.data(modelo.index(c.fila, 0), Qt::UserRole).toInt(), c.imagen);
    EXPECT_EQ(modelo.data(modelo.index(c.fila, 1), Qt::DisplayRole).toString().toStdString(), c.fecha);
    EXPECT_EQ(modelo.data(modelo.index(c.fila, 2), Qt::DisplayRole).toString().toStdString(), c.mensaje);
  }
  EXPECT_EQ(modelo.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), "Fecha");
  EXPECT_EQ(modelo.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), "Mensaje");
}

// The count follows the file's size div 500; appended records appear at the next recount.
TEST(ModeloLog, CountFollowsTheFileAndAppendsAppear) {
  TempDir dir;
  const std::string ruta = dir.File("log");
  struct Caso {
    size_t bytes;
    int filas;
  };
  const Caso casos[] = {{0, 0}, {499, 0}, {500, 1}, {1234, 2}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.bytes);
    std::ofstream(ruta, std::ios::binary | std::ios::trunc) << std::string(c.bytes, ' ');
    EXPECT_EQ(TModeloLog(ruta).rowCount(), c.filas);
  }
  TModeloLog modelo(ruta);              // 1234 bytes: two whole records and a partial one
  Anadir(ruta, std::string(266, ' '));  // completes the third
  Anadir(ruta, Registro(1, "nuevo"));
  EXPECT_EQ(modelo.rowCount(), 2) << "until recounted";
  EXPECT_EQ(modelo.Actualizar(), 4);
  EXPECT_EQ(modelo.data(modelo.index(3, 2), Qt::DisplayRole).toString(), "nuevo");
  EXPECT_EQ(modelo.data(modelo.index(3, 0), Qt::UserRole).toInt(), 10);
  EXPECT_EQ(TModeloLog(dir.File("no existe")).rowCount(), 0);
}
