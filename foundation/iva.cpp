/*
 * Moves one VAT type between memory and the iva table, keyed by its code. The navigation methods
 * take just the code from the dataset's row; the percentages come from Consultar, which passes the
 * row it finds to CargarDeDataSet. The other loaders do the same for joined rows with aliased
 * columns. Loaders finish by marking the object as read, and writes mark it as saved once their
 * statement has run.
 */
#include "foundation/iva.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

TIva::TIva() : TObjetoGestion({"IVA", "IVA_", "Tipo de Iva", "TIVA"}) {}

// The navigation dataset's current row gives the code (SetClave of the base
// does nothing for this class).
bool TIva::SetCodigoFromRow() {
  codigo_ = DataSetNavegacion->FieldByName("iva_").AsInteger();
  return true;
}

bool TIva::Siguiente() {
  if (!DataSetNavegacion) return false;
  // The step starts from wherever Localizar leaves the cursor. True means a code was read, not
  // that Next reached another row.
  Localizar();
  DataSetNavegacion->Next();
  return SetCodigoFromRow();
}

bool TIva::Anterior() {
  if (!DataSetNavegacion) return false;
  Localizar();
  DataSetNavegacion->Prior();
  return SetCodigoFromRow();
}

bool TIva::Primero() {
  // A closed or empty dataset has no row for SetCodigoFromRow to read, so codigo_ keeps its value.
  if (!DataSetNavegacion || !DataSetNavegacion->Active() || DataSetNavegacion->IsEmpty()) return false;
  DataSetNavegacion->First();
  return SetCodigoFromRow();
}

bool TIva::Ultimo() {
  if (!DataSetNavegacion || !DataSetNavegacion->Active() || DataSetNavegacion->IsEmpty()) return false;
  DataSetNavegacion->Last();
  return SetCodigoFromRow();
}

void TIva::Limpiar() {
  codigo_ = 0;
  iva_ = 0;
  rec_ = 0;
  MarcarLimpio();
}

Variant TIva::SiguienteCodigoLibre(TIBQuery& query) {
  OpenSQL(query, {"SELECT iva_ FROM iva WHERE iva_>0 ORDER BY iva_ ASC;"});
  int n = 1;
  while (n < 99) {
    // Relies on the ascending order: n and the cursor advance together until they differ. With
    // codes 1, 2 and 4, row 4 meets n = 3 and 3 is returned; an empty table gives 1.
    if (!query.Eof() && query.FieldByName("iva_").AsInteger() == n) {
      query.Next();
      ++n;
    } else {
      break;
    }
  }
  query.Close();
  return Variant(n);
}

void TIva::MarkLoaded() { MarcarLeido(); }

void TIva::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("iva_").AsInteger();
  ReadIfPresent(ds, "iva", iva_);
  ReadIfPresent(ds, "rec", rec_);
  MarkLoaded();
}

void TIva::CargarIvaCompra(TDataSet& ds) {
  codigo_ = ds.FieldByName("ivacompra_").AsInteger();
  ReadIfPresent(ds, "iva1", iva_);
  ReadIfPresent(ds, "rec1", rec_);
  MarkLoaded();
}

void TIva::CargarIvaCompraTasas(TDataSet& ds) {
  ReadIfPresent(ds, "ivacompra_tasa_", codigo_);
  ReadIfPresent(ds, "iva2", iva_);
  ReadIfPresent(ds, "rec2", rec_);
  MarkLoaded();
}

void TIva::CargarIvaVentaTasas(TDataSet& ds) {
  ReadIfPresent(ds, "ivaventa_tasa_", codigo_);
  ReadIfPresent(ds, "iva3", iva_);
  ReadIfPresent(ds, "rec3", rec_);
  MarkLoaded();
}

int TIva::Insertar(TIBSQL& sql) {
  // No column list, so values go in by position: the table must have exactly these three columns
  // in this order.
  const int filas =
      ExecSQL(sql, {"INSERT INTO iva VALUES (:iva_, :iva, :rec)"}, {{"iva_", codigo_}, {"iva", iva_}, {"rec", rec_}});
  MarcarGuardado();
  return filas;
}

int TIva::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM iva WHERE iva_ = :iva_"}, {{"iva_", codigo_}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarDeDataSet(query);
  }
  query.Close();
  return filas;
}

int TIva::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM iva WHERE iva_ = :iva_"}, {{"iva_", std::to_string(codigo_)}});
  MarcarGuardado();
  return filas;
}

int TIva::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"UPDATE iva SET iva = :iva, rec = :rec WHERE iva_ = :iva_"},
                            {{"iva", iva_}, {"rec", rec_}, {"iva_", codigo_}});
  MarcarGuardado();
  return filas;
}

Variant TIva::GetClave() const { return Variant(codigo_); }

std::string TIva::GetDescripcion() const { return FormatFloat("#0.##", iva_) + "%"; }

void TIva::Copiar(const TIva& o) {
  codigo_ = o.codigo_;
  iva_ = o.iva_;
  rec_ = o.rec_;
}
