/*
 * Reads a customer's dated notes and writes them one row each; a stored list is replaced by
 * deleting the customer's rows and then inserting it again.
 */
#include "customers/observacionseguimiento.h"

#include "foundation/dbfields.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TObservacionSeguimiento::~TObservacionSeguimiento() = default;

void TObservacionSeguimiento::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "FECHA", fecha_);
  std::string texto;
  // Read through a local so that a row without the column leaves the note as it was, even with no
  // text at all. A NULL column does set an empty text, after which TieneTexto is true.
  if (ReadIfPresent(ds, "OBSERVACIONES", texto)) SetTexto(texto);
}

std::string TObservacionSeguimiento::GetTexto() const { return texto_ ? *texto_ : std::string(); }

void TObservacionSeguimiento::SetTexto(const std::string& v) { texto_ = std::make_unique<std::string>(v); }

int TObservacionSeguimiento::Insertar(TIBSQL& sql, int32_t cliente) const {
  return ExecSQL(
      sql, {"INSERT INTO OBSERVACIONES (cliente_, fecha, observaciones) VALUES (:cliente_, :fecha, :observaciones)"},
      {{"cliente_", cliente}, {"fecha", SqlDate{fecha_}}, {"observaciones", GetTexto()}});
}

int TObservacionSeguimiento::InsertarLista(TIBSQL& sql, int32_t cliente, const Lista& notas) {
  int filas = 0;
  // Adds up the rows each insert reports, 0 for an empty list.
  for (const auto& n : notas) filas += n->Insertar(sql, cliente);
  return filas;
}

int TObservacionSeguimiento::EliminarDeCliente(TIBSQL& sql, int32_t cliente) {
  return ExecSQL(sql, {"DELETE FROM OBSERVACIONES WHERE cliente_ = :cliente_"}, {{"cliente_", cliente}});
}
