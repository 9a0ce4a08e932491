// The ticket's parked copy (TICKET_APARCADO, its lines and kitchen orders)
// and its reserved copy (TICKET_RESERVADO).
#include <string>
#include <string_view>

#include "customers/cliente.h"
#include "erp/documents/lineaventa.h"
#include "erp/pos/caja.h"
#include "erp/pos/localizador.h"
#include "erp/pos/ticket.h"
#include "erp/pos/ticket_columnas.h"
#include "erp/pos/turno.h"
#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

// ---------------------------------------------------------------- parked copy

namespace {

// The parked row with its position's rate and the kitchen's furthest state.
constexpr std::string_view kSelectAparcado =
    "SELECT TA.*, L.TARIFA AS TARLOC, (SELECT max(ESTADO_PREP) FROM LINEACOMANDA where "
    "TICKET_APARCADO=TA.TICKET_ AND SERIE_APARCADO=TA.SERIE_) as ESTADO_PREP";
constexpr std::string_view kFromAparcado =
    "FROM TICKET_APARCADO TA JOIN CLIENTE C ON TA.CLIENTE_=C.CLIENTE_ LEFT JOIN LOCALIZADOR L ON "
    "TA.LOCALIZADOR=L.LOCALIZADOR_";

}  // namespace

int TTicket::CargarAparcado(TIBQuery& query) {
  OpenSQL(query, {kSelectAparcado, kFromAparcado, "WHERE TA.TICKET_ = :TICKET_ AND TA.SERIE_ = :SERIE_ "},
          {{"TICKET_", Numero}, {"SERIE_", SerieCaja()}});
  return LeerAparcado(query);
}

int TTicket::CargarAparcadoPorId(TIBQuery& query) {
  OpenSQL(query, {kSelectAparcado, std::string(kFromAparcado) + " WHERE TA.ID = :GUID"}, {{"GUID", ID}});
  return LeerAparcado(query);
}

int TTicket::LeerAparcado(TIBQuery& query) {
  AparcadoGuardado = false;
  LimpiarLineas();
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarAparcadoDeDataSet(query);
    // The parked row's validation is its own, not the document's.
    ValidadoAparcado = Validado;
    Validado = 0;
    TICKET_APARCADO = Numero;
    SERIE_APARCADO = SerieCaja();
    CAJA_APARCADO = CodigoCaja();
    TField& estado = query.FieldByName("ESTADO_PREP");
    ESTADO_PREP = estado.IsNull() ? "0" : estado.AsString();
  }
  query.Close();
  if (filas > 0) {
    CargarLineasAparcado(query);
    AparcadoGuardado = true;
  }
  return filas;
}

// The customer is taken by its code (and the row's name), not read: a
// ticket row is no customer row. The table position's rate comes with the
// row when it is joined (TARLOC; NULL without a position).
void TTicket::CargarAparcadoDeDataSet(TDataSet& ds) {
  LeerCabecera(ds, ticketcol::kLecturaAparcada);
  ReadIfPresent(ds, "NOMCLI", ClienteDoc.NOMBRE);
  if (TField* tarifa = ds.FindField("TARLOC"); tarifa && !tarifa->IsNull()) Localizador->SetTarifa(tarifa->AsString());
}

bool TTicket::ExisteDefinitivo(TIBSQL& sql) {
  SetSQL(sql, {"SELECT TICKET_ FROM TICKET WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_"});
  BindParams(sql, {{"TICKET_", TICKET_DEF}, {"SERIE_", SERIE_DEF}});
  sql.ExecQuery();
  int filas = 0;
  for (; !sql.Eof(); sql.Next()) ++filas;
  sql.Close();
  return filas == 1;
}

int TTicket::ActualizarAparcado(TIBSQL& sql) {
  // A definitive ticket deleted since is no longer named.
  if (TICKET_DEF > 0 && !ExisteDefinitivo(sql)) TICKET_DEF = SERIE_DEF = 0;
  static const std::string texto = ticketcol::TextoCambio("TICKET_APARCADO", ticketcol::kCopiaAparcada);
  SetSQL(sql, {texto});
  ticketcol::Enlazar(sql, *this, ticketcol::kCopiaAparcada, false);
  EnlazarCabecera(sql, false, Vendedor.GetVendedor());
  BindParams(sql, {{"TICKET_", TICKET_APARCADO},
                   {"SERIE_", SERIE_APARCADO},
                   {"CAJA_", CAJA_APARCADO},
                   {"VALIDADO", YesNo(ValidadoAparcado)}});
  const int filas = ExecSQL(sql);
  // Without its row the lines stored under that key are not this ticket's.
  if (filas > 0) {
    EliminarLineasAparcado(sql, true);
    InsertarLineasAparcado(sql);
    AparcadoGuardado = true;
  }
  ticketcol::Acompanar(companero_, TICKET_APARCADO, SERIE_APARCADO, [&](TRegistroTicket& c) { c.Actualizar(sql); });
  return filas;
}

void TTicket::InsertarLineasAparcado(TIBSQL& sql) {
  ContadorLineas = 0;
  ticketcol::Restaurar restaurar(*this);
  Numero = TICKET_APARCADO;
  Turno->GetCaja().SetCodigo(CAJA_APARCADO);
  Turno->GetCaja().GetSerie().SetSerie(SERIE_APARCADO);
  EscribirLineas(sql, "LINEAVENTA_APARCADO");
}

int TTicket::EliminarLineasAparcado(TIBSQL& sql, bool porAparcado) {
  const SqlParams clave = {{"ticket_", NumeroAparcadoOPropio(porAparcado)},
                           {"serie_", SerieAparcadoOPropia(porAparcado)}};
  ExecSQL(sql, {"DELETE FROM VAL_PROP_LINEAVENTA_APARCADO WHERE ticket_ = :ticket_ AND serie_ = :serie_"}, clave);
  return ExecSQL(sql, {"DELETE FROM LINEAVENTA_APARCADO WHERE ticket_ = :ticket_ AND serie_ = :serie_;"}, clave);
}

int TTicket::EliminarAparcado(TIBSQL& sql, bool porAparcado) {
  const int32_t numero = NumeroAparcadoOPropio(porAparcado);
  const int32_t serie = SerieAparcadoOPropia(porAparcado);
  EliminarLineasAparcado(sql, porAparcado);
  const int filas = ExecSQL(sql, {"DELETE FROM TICKET_APARCADO WHERE ticket_ = :ticket_ AND serie_ = :serie_"},
                            {{"ticket_", numero}, {"serie_", serie}});
  if (TieneComanda)
    ExecSQL(sql, {"DELETE FROM COMANDA WHERE ticket_aparcado = :ticket_ AND serie_aparcado = :serie_"},
            {{"ticket_", numero}, {"serie_", serie}});
  ticketcol::Acompanar(companero_, numero, serie, [&](TRegistroTicket& c) { c.Eliminar(sql); });
  AparcadoGuardado = false;
  if (!porAparcado) Numero = 0;
  TICKET_APARCADO = SERIE_APARCADO = CAJA_APARCADO = 0;
  return filas;
}

int TTicket::MarcarComandaImpresa(TIBSQL& sql) {
  return ExecSQL(sql,
                 {"UPDATE LINEAVENTA_APARCADO SET COMANDAIMPRESA='S', UDS_COMANDA=CANTIDAD, ACTCOM=0",
                  "WHERE TICKET_ = :TICKET_ AND SERIE_ = :SERIE_ AND CAJA_=:CAJA_"},
                 {{"TICKET_", TICKET_APARCADO}, {"SERIE_", SERIE_APARCADO}, {"CAJA_", CAJA_APARCADO}});
}

// ---------------------------------------------------------------- reserved copy

int TTicket::CargarReservado(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM TICKET_RESERVADO WHERE TICKET_ = :TICKET_"}, {{"TICKET_", Numero}});
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarReservadoDeDataSet(query);
  }
  query.Close();
  return filas;
}

// The till's series stays as set: reserved tickets are kept over every
// series. The customer is taken by its code, not read.
void TTicket::CargarReservadoDeDataSet(TIBQuery& fila) {
  LeerCabecera(fila, ticketcol::kLecturaReservada);
  ClienteDoc.NOMBRE = fila.FieldByName("NOMCLI").AsString();
  LimpiarLineas();
  TIBQuery consulta(fila.Database(), fila.Transaction());
  CargarLineasReservado(consulta);
}

int TTicket::ActualizarReservado(TIBSQL& sql) {
  static const std::string texto = ticketcol::TextoCambio("TICKET_RESERVADO", ticketcol::kCopiaReservada);
  SetSQL(sql, {texto});
  ticketcol::Enlazar(sql, *this, ticketcol::kCopiaReservada, false);
  EnlazarCabecera(sql, false, Vendedor.GetVendedor());
  const int filas = ExecSQL(sql);
  // Without its row the lines stored under that number are not this ticket's.
  if (filas > 0) {
    EliminarLineasReservado(sql);
    InsertarLineasReservado(sql);
  }
  return filas;
}

// Numbered on from the line counter as it stands.
int TTicket::InsertarLineasReservado(TIBSQL& sql) { return EscribirLineas(sql, "LINEAVENTA_RESERVADO"); }

int TTicket::EliminarLineasReservado(TIBSQL& sql) {
  ExecSQL(sql, {"DELETE FROM VAL_PROP_LINEAVENTA_RESERVADO WHERE ticket_ = :ticket_"}, {{"ticket_", Numero}});
  return ExecSQL(sql, {"DELETE FROM LINEAVENTA_RESERVADO WHERE ticket_ = :ticket_"}, {{"ticket_", Numero}});
}

int TTicket::EliminarReservado(TIBSQL& sql) {
  EliminarLineasReservado(sql);
  return ExecSQL(sql, {"DELETE FROM TICKET_RESERVADO WHERE ticket_ = :ticket_"}, {{"ticket_", Numero}});
}
