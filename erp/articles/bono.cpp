/*
 * Stores vouchers in two forms that share one object, its header fields and its component list.
 * The definition (BONO, articles in ARTBONO) goes through the base classes, driven by the
 * description kBono; the voucher sold to a customer (CLIBONO, lines in ARTCLIBONO, use in
 * CONSUMO_ARTCLIBONO) has its own SQL here. For a sale, SiguienteIdCliBono must run before
 * InsertarBonoCliente, because it leaves in IdCliBono the id that header and lines are stored
 * under. InsertarConsumo and EliminarBonoCliente fall back on that same id when given 0. Nothing
 * here commits.
 */
#include "erp/articles/bono.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "erp/articles/articulo.h"
#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

using namespace columnas;

const TColumnas<TBono> kCabecera{{"BONO_", &TBono::Codigo, kGrabar | kClave},
                                 {"NOMBRE", &TBono::Nombre, kGrabar},
                                 {"DIASCADUCIDAD", &TBono::DiasCaducidad, kGrabar}};

// The first query uses outer joins, so a voucher without articles still returns its header row;
// the last one uses inner joins and returns nothing for it. The first select list ends in a comma,
// so more columns have to follow it. ABARTICULO_ and ABFACTOR are repeated as separate entries and
// must stay equal to the aliases in the select.
const TDescripcionKit kBono{
    "Bono",
    "BONO",
    "BONO",
    "BONO_",
    "ARTBONO",
    "",
    "",
    21,
    "U",
    "SELECT B.BONO_ AS BBONO_, B.NOMBRE AS BNOMBRE, B.DIASCADUCIDAD, AB.ARTICULO_ AS ABARTICULO_, AB.FACTOR AS "
    "ABFACTOR,",
    "FROM BONO B LEFT OUTER JOIN ARTBONO AB ON B.BONO_=AB.BONO_ LEFT OUTER JOIN ARTICULO A ON "
    "A.ARTICULO_=AB.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
    "WHERE B.BONO_ = :bono_",
    "ABARTICULO_",
    "ABFACTOR",
    "SELECT AB.*, B.*, A.AFECTA_STOCK FROM ARTBONO AB JOIN BONO B ON AB.BONO_=B.BONO_ JOIN ARTICULO A ON "
    "AB.ARTICULO_=A.ARTICULO_ WHERE B.BONO_ = :bono_ ORDER BY AB.bono_, AB.articulo_",
    &kCabecera};

// The customer voucher's row; the sale document's number goes into
// `documento`, TICKET_ or FACTURA_. FECHA and FECHACADUCIDAD are bound by
// hand.
TColumnas<TBono> ColumnasBonoCliente(const char* documento) {
  // Entries without a member get their value by hand: CLIENTE_ comes from the caller's argument,
  // as TBono has no part in it here.
  return TColumnas<TBono>{{"IDCLIBONO_", &TBono::IdCliBono, kGrabar},
                          {"CLIENTE_"},
                          {"BONO_", &TBono::Codigo, kGrabar},
                          {"NOMBRE", &TBono::Nombre, kGrabar},
                          {"FECHA"},
                          {"FECHACADUCIDAD"},
                          {"SERIE_", &TBono::Serie, kGrabar},
                          {documento, &TBono::NumDoc, kGrabar},
                          {"DELEGACION", &TBono::Delegacion, kGrabar},
                          {"OBSERVACIONES", &TBono::Observaciones, kGrabar}};
}

// The row of the document column `DocVenta` names; nullptr for any other.
const TColumnas<TBono>* ColumnasDocumento(const std::string& docVenta) {
  // Both tables are built once, on the first call, and live until the program ends, so the pointer
  // returned stays valid.
  static const TColumnas<TBono> ticket = ColumnasBonoCliente("TICKET_");
  static const TColumnas<TBono> factura = ColumnasBonoCliente("FACTURA_");
  const std::string doc = LowerCase(docVenta);
  return doc == "ticket_" ? &ticket : doc == "factura_" ? &factura : nullptr;
}

// True for a date with no day part: 0, or a bare time such as 0.75, which truncates to 0.
bool SinDia(TDateTime fecha) { return std::trunc(double(fecha)) == 0; }

// Ids of a delegation's block: block × kIdsPorBloque + 1 onwards.
constexpr int64_t kIdsPorBloque = 1000000;

}  // namespace

TBono::TBono() : TPack(kBono) {}

TBono& TBono::Copiar(const TKit& otro) {
  TKit::Copiar(otro);
  // Another kind of kit gives a null pointer here, and DiasCaducidad then keeps its value.
  if (const auto* bono = dynamic_cast<const TBono*>(&otro)) DiasCaducidad = bono->DiasCaducidad;
  return *this;
}

void TBono::LimpiarBonoCliente() {
  DiasCaducidad = 0;
  IdCliBono = 0;
  FechaCaducidad = 0;
  Fecha = 0;
  Serie = 0;
  NumDoc = 0;
  Consumido = false;
  DocVenta.clear();
}

void TBono::Limpiar() {
  TKit::Limpiar();
  LimpiarBonoCliente();
}

void TBono::CargarDeDataSet(TDataSet& ds) {
  LeerCodigoYNombre(ds, "bbono_", "bnombre");
  // The prefixed alias wins; the plain column is tried only when the alias is absent. With
  // neither, as in the CLIBONO read, the field keeps its value.
  if (!ReadIfPresent(ds, "bdiascaducidad", DiasCaducidad)) ReadIfPresent(ds, "diascaducidad", DiasCaducidad);
  ReadIfPresent(ds, "FECHACADUCIDAD", FechaCaducidad);
  int32_t consumido = 0;
  if (ReadIfPresent(ds, "CONSUMIDO", consumido)) Consumido = consumido != 0;
  ReadIfPresent(ds, "FECHA", Fecha);
  // The read gives the document's kind blank-padded to its longest name.
  if (ReadIfPresent(ds, "DOCVENTA", DocVenta)) DocVenta = TrimRight(DocVenta);
  ReadIfPresent(ds, "SERIE_", Serie);
  ReadIfPresent(ds, "NUMDOC", NumDoc);
  ReadIfPresent(ds, "DELEGACION", Delegacion);
  ReadIfPresent(ds, "OBSERVACIONES", Observaciones);
  MarcarLeido();
}

void TBono::CargarCabeceraDeDataSet(TDataSet& ds) {
  // Unlike CargarDeDataSet, this needs DIASCADUCIDAD in the row and does not treat it as optional.
  TKit::CargarCabeceraDeDataSet(ds);
  DiasCaducidad = ds.FieldByName("DIASCADUCIDAD").AsInteger();
}

void TBono::LeerCabeceraComponentes(TDataSet& fila, int) {
  SetNombre(fila.FieldByName("nombre").AsString());
  DiasCaducidad = fila.FieldByName("DIASCADUCIDAD").AsInteger();
}

int32_t TBono::SiguienteIdCliBono(TIBSQL& sql, int32_t bloque, int32_t delegacion) {
  if (delegacion == 0 || delegacion == -1) {
    // Without a delegation of its own (0 or -1) the search covers the whole table from 1 upwards,
    // blocks included.
    IdCliBono = PrimerCodigoLibre(sql, {"select IDCLIBONO_ from CLIBONO WHERE IDCLIBONO_>0 ORDER BY IDCLIBONO_ ASC;"},
                                  {}, std::numeric_limits<int32_t>::max());
    return IdCliBono;
  }
  // Worked out in 64 bits because a large block would overflow 32. Block 3 starts at 3000001.
  const int64_t desde = int64_t(bloque) * kIdsPorBloque + 1;
  const int64_t limite = desde + kIdsPorBloque - 1;  // the first id of the next block
  // Accepts blocks 0 to 2146: block 2147 would reach 2148000000, beyond a 32-bit id, and a
  // negative block starts below 1.
  if (desde < 1 || limite > std::numeric_limits<int32_t>::max())
    throw Exception("Bloque de bonos fuera de rango: " + std::to_string(bloque));
  const int32_t id = PrimerCodigoLibre(
      sql, {"SELECT IDCLIBONO_ FROM CLIBONO WHERE IDCLIBONO_ >= :MINIMOBONO ORDER BY IDCLIBONO_ ASC;"},
      {{"MINIMOBONO", int32_t(desde)}}, int32_t(limite), int32_t(desde));
  if (id >= limite) throw Exception("No quedan bonos libres en el bloque " + std::to_string(bloque));
  // Set only after the checks, so a failed search leaves the former id in place.
  IdCliBono = id;
  return id;
}

void TBono::InsertarBonoCliente(TIBSQL& sql, int32_t cliente) {
  // DocVenta decides whether NumDoc goes to TICKET_ or FACTURA_. Only those two names, in any
  // letter case, are accepted; others raise before anything is written.
  const TColumnas<TBono>* columnas = ColumnasDocumento(DocVenta);
  if (!columnas) throw Exception("Documento de venta del bono no v\xC3\xA1lido: \"" + DocVenta + "\"");
  columnas->Preparar(sql, "CLIBONO", *this, true);
  // A voucher without a sale day gets the current date and time, while a given day is stored as a
  // date only. Without an expiry day NULL is stored; DiasCaducidad is not used to work one out.
  BindParams(sql, {{"CLIENTE_", cliente},
                   SinDia(Fecha) ? SqlParam("FECHA", SqlTimeStamp{Now()}) : SqlParam("FECHA", SqlDate{Fecha}),
                   SinDia(FechaCaducidad) ? SqlParam("FECHACADUCIDAD", SqlNull)
                                          : SqlParam("FECHACADUCIDAD", SqlDate{FechaCaducidad})});
  ExecSQL(sql);
  // The component's factor is stored as the units sold, under the header's id.
  for (const auto& c : Componentes)
    ExecSQL(sql, {"INSERT INTO ARTCLIBONO (idclibono_, articulo_, uds) VALUES (:idclibono_, :articulo_, :uds)"},
            {{"idclibono_", IdCliBono}, {"articulo_", c->GetCodigo()}, {"uds", c->factor}});
}

int TBono::CargarBonoCliente(TIBQuery& query, int32_t id) {
  LimpiarComponentes();
  // The pack's own article and its warehouse rows are read first, because they use the same query
  // object as the voucher read below.
  GetArticulo().Consultar(query);
  GetArticulo().CargarAlmacenes(query);
  // CASE and COALESCE both look at TICKET_ before FACTURA_, so DOCVENTA and NUMDOC describe the
  // same document even if both columns are filled.
  return LeerKitConComponentes(
      query,
      {std::string("SELECT B.IDCLIBONO_, B.BONO_ AS BBONO_, B.NOMBRE AS BNOMBRE, B.FECHACADUCIDAD, B.CONSUMIDO, "
                   "B.FECHA, CASE WHEN B.TICKET_ IS NOT NULL THEN 'TICKET' WHEN B.FACTURA_ IS NOT NULL THEN "
                   "'FACTURA' ELSE '' END AS DOCVENTA, B.SERIE_, COALESCE(B.TICKET_,B.FACTURA_) AS NUMDOC, "
                   "B.DELEGACION, B.OBSERVACIONES, AB.ARTICULO_ AS ABARTICULO_, AB.UDS AS ABUDS, AB.UDS_CONSUMIDAS "
                   "AS ABUDS_CONSUMIDAS, ") +
           kColumnasComponente,
       "FROM CLIBONO B LEFT OUTER JOIN ARTCLIBONO AB ON B.IDCLIBONO_=AB.IDCLIBONO_ LEFT OUTER JOIN ARTICULO A ON "
       "A.ARTICULO_=AB.ARTICULO_ LEFT OUTER JOIN IVA I ON A.IVA_=I.IVA_",
       "WHERE B.IDCLIBONO_ = :bono_"},
      {{"bono_", id}}, "ABARTICULO_", "ABUDS", [this](TDataSet& fila, TArticulo* componente) {
        IdCliBono = fila.FieldByName("IDCLIBONO_").AsInteger();
        // The outer join gives a voucher without lines one row with no article, hence the null
        // check.
        if (componente) componente->UdsConsumidas = fila.FieldByName("ABUDS_CONSUMIDAS").AsFloat();
      });
}

void TBono::InsertarConsumo(TIBSQL& sql, const std::string& vendedor, int32_t id) {
  const int32_t bono = id == 0 ? IdCliBono : id;
  // Writes one row per component, even with 0 units, taking whatever UdsConsumidas holds at the
  // call; CargarBonoCliente fills that same field from the stored UDS_CONSUMIDAS.
  for (const auto& c : Componentes)
    ExecSQL(sql,
            {"INSERT INTO CONSUMO_ARTCLIBONO (IDCLIBONO_, VENDEDOR_, ARTICULO_, UDS) VALUES (:IDCLIBONO_, "
             ":VENDEDOR_, :ARTICULO_, :UDS)"},
            {{"IDCLIBONO_", bono}, {"VENDEDOR_", vendedor}, {"ARTICULO_", c->GetCodigo()}, {"UDS", c->UdsConsumidas}});
}

int TBono::EliminarBonoCliente(TIBSQL& sql, int32_t id) {
  // Resolved before Limpiar, which sets IdCliBono to 0.
  const int32_t bono = id == 0 ? IdCliBono : id;
  // Lines and consumption go before the header they refer to; only the header rows are counted in
  // the result.
  ExecSQL(sql, {"DELETE FROM ARTCLIBONO WHERE IDCLIBONO_ = :bono_"}, {{"bono_", bono}});
  ExecSQL(sql, {"DELETE FROM CONSUMO_ARTCLIBONO WHERE IDCLIBONO_ = :bono_"}, {{"bono_", bono}});
  const int filas = ExecSQL(sql, {"DELETE FROM CLIBONO WHERE IDCLIBONO_ = :bono_"}, {{"bono_", bono}});
  // Empties this object even when the id given was another voucher's. If a delete raises, this is
  // not reached and the data stays.
  Limpiar();
  return filas;
}
