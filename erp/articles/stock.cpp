/*
 * Creates, adjusts and copies one DESG_ALMACEN row. The row is found by the warehouse code from
 * Almacen and by the article and variant codes, read through DesglosePadre at the moment of the
 * call; a variant set there must therefore have its Articulo too. Insertar writes the Stock
 * member, while later movements change the stored figure by differences.
 */
#include "erp/articles/stock.h"

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/desglose.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TStock::TStock() : Almacen(std::make_unique<TAlmacen>()) {}

// Defined here, where TAlmacen is a complete type: the header only declares it, and unique_ptr
// cannot delete an incomplete type.
TStock::~TStock() = default;

int TStock::Insertar(TIBSQL& sql) {
  if (!DesglosePadre) return 0;
  return ExecSQL(sql,
                 {"INSERT INTO DESG_ALMACEN (almacen_, desglose_, articulo_, stock, exmin, exmax, desgfechaalta) "
                  "VALUES (:almacen_, :desglose_, :articulo_, :stock, :exmin, :exmax, :desgfechaalta)"},
                 {{"almacen_", Almacen->GetCodigo()},
                  {"desglose_", DesglosePadre->Desglose},
                  {"articulo_", DesglosePadre->Articulo->GetCodigo()},
                  {"stock", Stock},
                  {"exmin", ExMin},
                  {"exmax", ExMax},
                  {"desgfechaalta", SqlTimeStamp{FechaAlta.Val != 0 ? FechaAlta : Now()}}});
}

int TStock::Actualizar(TIBSQL& sql) {
  if (!DesglosePadre) return 0;
  return ExecSQL(sql,
                 {"UPDATE DESG_ALMACEN SET exmin=:exmin, exmax=:exmax WHERE (almacen_ = :almacen_ AND articulo_ = "
                  ":articulo_ AND desglose_ = :desglose_);"},
                 {{"exmin", ExMin},
                  {"exmax", ExMax},
                  {"almacen_", Almacen->GetCodigo()},
                  {"articulo_", DesglosePadre->Articulo->GetCodigo()},
                  {"desglose_", DesglosePadre->Desglose}});
}

int TStock::DescontarStock(TIBSQL& sql, double cantidad) {
  if (!DesglosePadre) return 0;
  // The database subtracts from the stored figure, so the Stock member is neither used nor
  // updated: with 10 stored, a cantidad of 3 leaves 7 and one of -3 leaves 13.
  return ExecSQL(sql,
                 {"UPDATE DESG_ALMACEN SET stock = stock - :cantidad WHERE (almacen_ = :almacen_ AND articulo_ = "
                  ":articulo_ AND desglose_ = :desglose_);"},
                 {{"cantidad", cantidad},
                  {"almacen_", Almacen->GetCodigo()},
                  {"articulo_", DesglosePadre->Articulo->GetCodigo()},
                  {"desglose_", DesglosePadre->Desglose}});
}

void TStock::Copiar(const TStock& otro) {
  Stock = otro.Stock;
  ExMin = otro.ExMin;
  ExMax = otro.ExMax;
  FechaAlta = otro.FechaAlta;
  // The warehouse is copied into the object this row owns, but the owner below is only a pointer,
  // so both rows end up under the same variant.
  Almacen->Copiar(*otro.Almacen);
  DesglosePadre = otro.DesglosePadre;
}
