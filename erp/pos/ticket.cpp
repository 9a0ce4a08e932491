/*
 * Stores, loads, numbers and clears a till ticket, with one column table behind the SQL texts, the
 * binding and the reading. A Filtro picks a statement's columns by use bits and name. Entries with
 * a member go through ticketcol::Enlazar and Leer; the others get their values from shift, till,
 * seller, customer and position in EnlazarCabecera and LeerCabecera. Number and till series key
 * the row, so both must be set before loading, storing or deleting. One statement object serves
 * successive steps, so each sets its text before binding.
 */
#include "erp/pos/ticket.h"

#include <cmath>
#include <memory>
#include <string>

#include "customers/cliente.h"
#include "erp/documents/lineaventa.h"
#include "erp/documents/ticketbai.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/cabeceracaja.h"
#include "erp/pos/caja.h"
#include "erp/pos/lineastpv.h"
#include "erp/pos/localizador.h"
#include "erp/pos/ticket_columnas.h"
#include "erp/pos/turno.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/codigolibre.h"
#include "foundation/dbfields.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

// Ticket numbers never pass this.
constexpr int32_t kUltimoNumero = 2147483647;

// Looks at the day part alone: 0.75, a time without a date, truncates to 0 and counts as unset, so
// its column is bound as NULL.
bool SinDia(TDateTime t) { return std::trunc(t.Val) == 0; }

}  // namespace

TTicket::TTicket() {
  Tipo = 13;
  NombreClase = "TTicket";
}

TTicket::~TTicket() = default;

// ---------------------------------------------------------------- the column table

namespace ticketcol {

// A column passes with every bit of `con` and no bit of `sin`, so {0, kSoloCopia} takes all but
// the copy-only columns. The omitted names may be null and are tested before the comparison, which
// a null pointer would break.
bool Filtro::operator()(const Columna& c) const {
  if ((c.uso & con) != con || (c.uso & sin)) return false;
  const std::string_view nombre(c.nombre);
  return !(omitir1 && nombre == omitir1) && !(omitir2 && nombre == omitir2);
}

// Key columns go to WHERE, the others to SET: for TICKET the text ends in "WHERE TICKET_ =
// :TICKET_ AND SERIE_ = :SERIE_", while a kReservado filter drops SERIE_ and keys by number alone.
// The filter must take at least one key and one other column, or a clause stays empty.
std::string TextoCambio(const std::string& tabla, const Filtro& f) {
  std::string set, clave;
  for (const Columna& c : TTicket::Columnas().Todas()) {
    // CID and FACTURADO carry kUnida alone and are only read. Those that add kSoloCopia, such as
    // TICKET_DEF, are real columns of the parked copy and stay in its UPDATE.
    if (!f(c) || ((c.uso & columnas::kUnida) && !(c.uso & kSoloCopia))) continue;
    const bool esClave = c.uso & columnas::kClave;
    // The copies are written by their update only: what TICKET takes on its
    // insert only, they take there.
    const bool copia = f.con & (kAparcado | kReservado);
    if (!esClave && !copia && (c.uso & columnas::kSoloAlta)) continue;
    std::string& lista = esClave ? clave : set;
    if (!lista.empty()) lista += esClave ? " AND " : ", ";
    lista += std::string(c.nombre) + " = :" + c.nombre;
  }
  return "UPDATE " + tabla + " SET " + set + " WHERE " + clave;
}

Restaurar::Restaurar(TTicket& t)
    : t_(t),
      numero_(t.GetNumero()),
      caja_(t.GetTurno().GetCaja().GetCodigo()),
      serie_(t.GetTurno().GetCaja().GetSerie().GetSerie()) {}

// Runs at the end of the scope, also when a write raises, so the ticket gets back the number, till
// and series it had when the guard was made. The ticket must outlive the guard.
Restaurar::~Restaurar() {
  t_.SetNumero(numero_);
  t_.GetTurno().GetCaja().SetCodigo(caja_);
  t_.GetTurno().GetCaja().GetSerie().SetSerie(serie_);
}

namespace {

// Calls `f` with each column the filter takes and its member pointer in its own type, so `f` has
// to be generic.
template <class F>
void CadaMiembro(const Filtro& filtro, F&& f) {
  for (const Columna& c : TTicket::Columnas().Todas()) {
    if (!filtro(c)) continue;
    std::visit(
        [&](auto campo) {
          // Entries without a member, such as TURNO, hold monostate; `if constexpr` keeps `f` from
          // being instantiated for them, where t.*campo would not compile.
          if constexpr (!std::is_same_v<decltype(campo), std::monostate>) f(c, campo);
        },
        c.campo);
  }
}

}  // namespace

void Enlazar(TIBCustomSQL& s, const TTicket& t, const Filtro& filtro, bool alta) {
  CadaMiembro(filtro, [&](const Columna& c, auto campo) {
    // Members without kGrabar, such as HORAIMPCUENTA or ID, are left to EnlazarCabecera, which
    // binds NULL when they are unset. TICKETBAI_ID is written on insert only, so an update, whose
    // text does not name it, skips it.
    if (!(c.uso & columnas::kGrabar) || (!alta && (c.uso & columnas::kSoloAlta))) return;
    columnas::Enlazar(s, c.nombre, c.uso, t.*campo);
  });
}

void Leer(TDataSet& ds, TTicket& t, const Filtro& filtro) {
  CadaMiembro(filtro, [&](const Columna& c, auto campo) { columnas::Leer(ds, c.nombre, c.uso, t.*campo); });
}

}  // namespace ticketcol

// Every column of TICKET and of its parked and reserved copies, in the
// insert's order. The entries without a member are values of the shift,
// till, seller, customer and table position (EnlazarCabecera, LeerCabecera);
// the members of those with a NULL rule are bound there too.
const TColumnas<TTicket>& TTicket::Columnas() {
  using namespace columnas;
  using ticketcol::kAparcado, ticketcol::kReservado, ticketcol::kSoloCopia, ticketcol::kSoloLeida;
  constexpr unsigned kCopias = kAparcado | kReservado;
  // kLimpiar decides what Limpiar resets through the table: a column given kCabecera is cleared
  // for the next sale, one given only kOpcional, such as REFERENCIA, survives.
  constexpr unsigned kCabecera = kLeer | kGrabar | kRequerida | kLimpiar;
  constexpr unsigned kOpcional = kLeer | kGrabar;
  constexpr unsigned kDeCopia = kUnida | kSoloCopia | kAparcado;
  static const TColumnas<TTicket> columnas{
      {"TICKET_", &TTicket::Numero, kCabecera | kClave | kCopias},
      {"CAJA_", {}, kSoloAlta | kCopias},
      {"TURNO", {}, kCopias},
      {"VENDEDOR_", {}, kCopias},
      {"NOMVENDEDOR", {}, kCopias},
      {"ALMACEN_", {}, kCopias},
      {"SERIE_", {}, kClave | kAparcado},
      {"FECHA_APERTURA", {}, kCopias},
      {"CLIENTE_", {}, kCopias},
      {"LOCALIZADOR", {}, kCopias},
      {"TIPOLOCALIZADOR", {}, kCopias},
      {"NCOMENSALES", {}, kCopias},
      {"FECHAAPERTURA", &TTicket::FECHAAPERTURA, kCabecera | kHora | kCopias},
      {"FECHACIERRE", &TTicket::FECHACIERRE, kCabecera | kHora | kCopias},
      {"NUMLINEAS", {}, kCopias},
      {"NOMCLI", {}, kCopias},
      {"PORDTO", &TTicket::PORDTO, kCabecera | kCopias},
      {"IMPORTEDTO", &TTicket::IMPORTEDTO, kCabecera | kCopias},
      {"PORCOMI_VENDEDOR", &TTicket::PORCOMI_VENDEDOR, kCabecera | kCopias},
      {"BASE", &TTicket::SUBTOTAL, kCabecera | kCopias},
      {"CUANTIAIVA", &TTicket::CUANTIAIVA, kCabecera | kCopias},
      {"CUANTIARECARGO", &TTicket::CUANTIARECARGO, kCabecera | kCopias},
      {"IMPORTETOTAL", &TTicket::Total, kCabecera | kCopias},
      {"CONTADO", &TTicket::CONTADO, kCabecera | kCopias},
      {"CUENTA", &TTicket::CUENTA, kCabecera | kCopias},
      {"TARJETA", &TTicket::TARJETA, kCabecera | kCopias},
      {"VALE", &TTicket::VALE, kCabecera | kCopias},
      {"OTRASFP"},
      {"CORVANA", &TTicket::CORVANA, kCabecera | kCopias},
      {"HABITACION_CORVANA", &TTicket::HABITACION_CORVANA, kCabecera | kCopias},
      {"BASE1", &TTicket::BASE1, kCabecera | kCopias},
      {"BASE2", &TTicket::BASE2, kCabecera | kCopias},
      {"BASE3", &TTicket::BASE3, kCabecera | kCopias},
      {"BASEEXENTA", &TTicket::BASEEXENTA, kCabecera | kCopias},
      {"IMPORTEIVA1", &TTicket::IMPORTEIVA1, kCabecera | kCopias},
      {"IMPORTEIVA2", &TTicket::IMPORTEIVA2, kCabecera | kCopias},
      {"IMPORTEIVA3", &TTicket::IMPORTEIVA3, kCabecera | kCopias},
      {"RECARGO1", &TTicket::RECARGO1, kCabecera | kCopias},
      {"RECARGO2", &TTicket::RECARGO2, kCabecera | kCopias},
      {"RECARGO3", &TTicket::RECARGO3, kCabecera | kCopias},
      {"CAMBIO", &TTicket::CAMBIO, kCabecera | kAparcado},
      {"IMPRESO", &TTicket::IMPRESO, kCabecera | kAparcado, 1.0},
      {"VALIDADO", &TTicket::Validado, kCabecera | kAparcado},
      {"BONIFICACION", &TTicket::BONIFICACION, kCabecera},
      {"APAGAR", &TTicket::APAGAR, kCabecera},
      {"SINCRONIZADO", &TTicket::Sincronizado, kOpcional | kLimpiar | kAparcado | kSoloLeida},
      {"OBSERVACIONES", &TTicket::OBSERVACIONES, kCabecera},
      {"NUMCOMANDA", &TTicket::NUMCOMANDA, kOpcional | kAparcado},
      {"REFERENCIA", &TTicket::REFERENCIA, kOpcional | kCopias},
      {"ID_TERMINAL", &TTicket::IdTerminal, kLeer | kSoloAlta | kCopias | kSoloLeida},
      {"HORAIMPCUENTA", &TTicket::HORAIMPCUENTA, kLeer | kLimpiar | kAparcado},
      {"ID", &TTicket::ID, kLeer | kSoloAlta | kAparcado | kSoloLeida},
      {"TFIDE_NUMERO_", &TTicket::NumeroTarjeta, kLeer | kAparcado},
      {"TFIDE_MOV_PUNTOS", &TTicket::MovimientoPuntos, kLeer | kAparcado},
      {"TPVPC_CECABANK", &TTicket::TPVPC_CECABANK, kOpcional},
      {"TPVPC_REDSYS", &TTicket::TPVPC_REDSYS, kOpcional},
      {"TICKETBAI_ID", &TTicket::TicketBaiId, kLeer | kGrabar | kSoloAlta},
      {"SERIE_TICKET_RECT", &TTicket::SERIE_TICKET_RECT, kLeer},
      {"NUMERO_TICKET_RECT", &TTicket::NUMERO_TICKET_RECT, kLeer},
      {"ENVIADO_EMAIL", &TTicket::EnviadoEmail, kOpcional | kAparcado | kSoloLeida},
      {"CID", &TTicket::CID, kLeer | kUnida},
      {"FACTURADO", {}, kUnida},
      {"IMPRESOBORRADOR", &TTicket::IMPRESOBORRADOR, kDeCopia | kLeer | kGrabar | kLimpiar},
      {"SERIE_DEF", &TTicket::SERIE_DEF, kDeCopia | kLeer | kRequerida | kLimpiar},
      {"TICKET_DEF", &TTicket::TICKET_DEF, kDeCopia | kLeer | kRequerida | kLimpiar},
      {"MAXORDENVIADO", &TTicket::MAXORDENVIADO, kDeCopia | kLeer | kGrabar | kRequerida | kLimpiar},
      {"HORAENVORDEN", &TTicket::HORAENVORDEN, kDeCopia | kLeer | kLimpiar},
  };
  return columnas;
}

TDocumentoVenta::TComandaAparcada TTicket::GetComandaAparcada() const {
  // All four are int32_t, so a swapped order would still compile and mix up the parked keys.
  return {IDCOMANDA, TICKET_APARCADO, SERIE_APARCADO, CAJA_APARCADO};
}

TDocumentoVenta::TOrigenBonos TTicket::GetOrigenBonos() const {
  return {"ticket_", "Ticket " + SerieNumeroCaja(), BloqueBonos, Delegacion};
}

void TTicket::NombrarEnVencimiento(TVencimientoTPV& v) { v.NombrarTicket(*this); }

// ---------------------------------------------------------------- header row

void TTicket::EnlazarCabecera(TIBSQL& sql, bool alta, const std::string& vendedor) {
  using cabeceracaja::EnlazarPresentes;
  // The rectified ticket is stored as a pair or not at all: series 3 with number 0 makes both
  // columns NULL.
  const bool sinRectificado = SERIE_TICKET_RECT < 1 || NUMERO_TICKET_RECT < 1;
  cabeceracaja::Enlazar(*this, sql, vendedor);
  // Binds only the parameters the statement names, so one list serves TICKET and its copies;
  // TICKET's own update, for instance, has no TICKET_DEF. The SQL text must already be set.
  EnlazarPresentes(sql, {{"NUMLINEAS", GetNumLineas()},
                         SqlNullIf(SinDia(HORAIMPCUENTA), "HORAIMPCUENTA", SqlTimeStamp{HORAIMPCUENTA}),
                         SqlNullIf(sinRectificado, "SERIE_TICKET_RECT", SERIE_TICKET_RECT),
                         SqlNullIf(sinRectificado, "NUMERO_TICKET_RECT", NUMERO_TICKET_RECT),
                         SqlNullIf(TICKET_DEF < 1, "TICKET_DEF", TICKET_DEF),
                         SqlNullIf(SERIE_DEF < 1, "SERIE_DEF", SERIE_DEF),
                         SqlNullIf(SinDia(HORAENVORDEN), "HORAENVORDEN", SqlTimeStamp{HORAENVORDEN})});
  if (!alta) return;
  EnlazarPresentes(
      sql, {SqlNullIf(Trim(IdTerminal).empty(), "ID_TERMINAL", IdTerminal), SqlNullIf(Trim(ID).empty(), "ID", ID)});
}

// The columns every row of a ticket has of its shift, till, seller,
// customer code and table position (the reserved copy has no series), then
// the members the filter takes.
void TTicket::LeerCabecera(TDataSet& ds, const ticketcol::Filtro& filtro) {
  cabeceracaja::Leer(*this, ds, !(filtro.con & ticketcol::kReservado));
  ticketcol::Leer(ds, *this, filtro);
}

void TTicket::CargarFila(TDataSet& ds, TIBQuery& consulta) {
  LeerCabecera(ds, ticketcol::kLecturaTicket);
  // Comes after LeerCabecera, which sets the customer code, and before the assignments below, so
  // that the name and discount stored with the ticket have the last word.
  ClienteDoc.Consultar(consulta);
  // The ticket's own copy of the customer's name and discount.
  ClienteDoc.NOMBRE = ds.FieldByName("NOMCLI").AsString();
  // A ticket stored with a discount of 10 keeps 10 even if the customer's record now says 5.
  ClienteDoc.DTO = PORDTO;
  int32_t facturado = 0;
  if (ReadIfPresent(ds, "FACTURADO", facturado)) FACTURADO = facturado > 0;
}

int TTicket::Cargar(TIBQuery& query) {
  // CargarLineas appends, so without this a second load would double the lines.
  LimpiarLineas();
  return TVentaCaja::Cargar(query);
}

bool TTicket::Existe(TIBQuery& query) { return ExisteFila(query, "TICKET_"); }

// ---------------------------------------------------------------- storing

int TTicket::GrabarFila(TIBSQL& sql, bool alta) {
  // The update picks one of four texts, built once: the first index drops FECHA_APERTURA, the
  // second IMPRESO. With MantenerFechaApertura set and TICKET_DEF 25 it runs textos[1][1], which
  // leaves both as stored.
  if (!alta) {
    // FECHA_APERTURA stays under the keep-opening-date flag, IMPRESO once the
    // ticket has a definitive one.
    static const std::string textos[2][2] = {
        {ticketcol::TextoCambio("TICKET", {0, ticketcol::kSoloCopia}),
         ticketcol::TextoCambio("TICKET", {0, ticketcol::kSoloCopia, "IMPRESO"})},
        {ticketcol::TextoCambio("TICKET", {0, ticketcol::kSoloCopia, "FECHA_APERTURA"}),
         ticketcol::TextoCambio("TICKET", {0, ticketcol::kSoloCopia, "FECHA_APERTURA", "IMPRESO"})}};
    const bool sinImpreso = TICKET_DEF >= 1;
    SetSQL(sql, {textos[MantenerFechaApertura][sinImpreso]});
    // The omission must match the text chosen above, which then has no :IMPRESO. FECHA_APERTURA
    // needs none here, as its entry has no member.
    ticketcol::Enlazar(sql, *this, {0, ticketcol::kSoloCopia, sinImpreso ? "IMPRESO" : nullptr}, false);
    EnlazarCabecera(sql, false, Vendedor.GetVendedor());
    return ExecSQL(sql);
  }
  // Uses the same statement, so it has to run before the INSERT text is set.
  EliminarAparcado(sql, true);
  std::string vendedor = Vendedor.GetVendedor();
  // A sale without a seller is stored under that of its first non-null line, even if that one is
  // blank too. Only the bound value changes; Vendedor stays as it was.
  if (Trim(vendedor).empty())
    for (const auto& l : Lineas)
      if (l) {
        vendedor = l->GetVendedor().GetVendedor();
        break;
      }
  static const std::string texto = Columnas().TextoAlta("TICKET");
  SetSQL(sql, {texto});
  ticketcol::Enlazar(sql, *this, ticketcol::kTicket, true);
  EnlazarCabecera(sql, true, vendedor);
  // Kept before the companion reuses the statement, so the result counts the ticket's row alone.
  const int filas = ExecSQL(sql);
  ticketcol::Acompanar(companero_, Numero, SerieCaja(), [&](TRegistroTicket& c) {
    c.SetEstado(0);
    c.SetTexto("tasmiro");
    c.Insertar(sql);
  });
  return filas;
}

void TTicket::AntesDeVencimiento(TIBSQL& sql) {
  // Shares the statement's transaction, so the customer is read in the same context as the writes.
  TIBQuery consulta(sql.Database(), sql.Transaction());
  ClienteDoc.Consultar(consulta);
}

int TTicket::EliminarFila(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM TICKET WHERE ticket_ = :ticket_ AND serie_ = :serie_"},
                            {{"ticket_", Numero}, {"serie_", SerieCaja()}});
  ticketcol::Acompanar(companero_, Numero, SerieCaja(), [&](TRegistroTicket& c) { c.Eliminar(sql); });
  return filas;
}

void TTicket::EliminarLineas(TIBSQL& sql) {
  // The lines' property values go with them, so that the lines can be
  // written again under the same numbers.
  const SqlParams clave = {{"ticket_", Numero}, {"serie_", SerieCaja()}};
  // Property values go first, so that none is left referring to a deleted line.
  ExecSQL(sql, {"DELETE FROM VAL_PROP_LINEAVENTA WHERE ticket_ = :ticket_ AND serie_ = :serie_"}, clave);
  ExecSQL(sql, {"DELETE FROM LINEAVENTA WHERE ticket_ = :ticket_ AND serie_ = :serie_"}, clave);
}

int TTicket::InsertarLineas(TIBSQL& sql) {
  ContadorLineas = 0;
  // The till code may change below for the line rows; the guard puts it back once EscribirLineas
  // has finished or raised.
  ticketcol::Restaurar restaurar(*this);
  // A ticket with a definitive one keeps the lines on the till it was stored on.
  if (TICKET_DEF >= 1) {
    TIBQuery consulta(sql.Database(), sql.Transaction());
    OpenSQL(consulta, {"SELECT CAJA_ FROM TICKET WHERE TICKET_=:TICKET_ AND SERIE_=:SERIE_"},
            {{"TICKET_", Numero}, {"SERIE_", SerieCaja()}});
    const int32_t caja = consulta.Eof() ? 0 : consulta.FieldByName("CAJA_").AsInteger();
    consulta.Close();
    // A ticket stored on till 3 and saved from till 5 gets its lines under 3, then returns to 5.
    // With no stored row the current till is kept.
    if (caja > 0) Turno->GetCaja().SetCodigo(caja);
  }
  return EscribirLineas(sql, "LINEAVENTA");
}

// ---------------------------------------------------------------- single columns

int TTicket::GuardarImpreso(TIBSQL& sql) {
  // The key includes the till, so no row matches while the shift names a till other than the
  // stored one.
  return GuardarColumna(
      sql, "UPDATE TICKET SET IMPRESO = :IMPRESO WHERE TICKET_ = :TICKET_ AND CAJA_ = :CAJA_ AND SERIE_ = :SERIE_",
      {{"IMPRESO", YesNo(IMPRESO)}}, true);
}

// ---------------------------------------------------------------- numbering

int32_t TTicket::SiguienteNumeroLibre(TIBQuery& query) {
  // Takes the lowest gap, which needs the ascending order: 1, 2, 4 gives 3, an empty series 1.
  // Tills sharing a series share its numbers, and nothing is reserved until the row is inserted.
  Numero = PrimerCodigoLibre(
      query, {"SELECT DISTINCT ticket_ FROM ticket WHERE serie_=:serie_ AND ticket_ >= 1 ORDER BY ticket_ ASC;"},
      {{"serie_", SerieCaja()}}, kUltimoNumero);
  return Numero;
}

int32_t TTicket::GetUltimoTicket(TIBQuery& query) {
  // MAX returns one row even for a till without tickets, so there is no Eof check. Unlike the
  // free-number search, this one is limited to the till.
  OpenSQL(query, {"SELECT MAX(ticket_) as LASTTICKET FROM ticket WHERE serie_=:serie_ AND caja_=:caja_;"},
          {{"serie_", SerieCaja()}, {"caja_", CodigoCaja()}});
  const int32_t ultimo = query.FieldByName("LASTTICKET").AsInteger();
  query.Close();
  return ultimo;
}

int32_t TTicket::SiguienteNumeroAparcado(TIBQuery& query) {
  // A sequence is not undone by a rollback, so parked numbers can have gaps but are not handed out
  // twice to concurrent sales.
  OpenSQL(query, {"SELECT NEXT VALUE FOR ID_TICKETAPARCADO AS NUMERO FROM RDB$DATABASE;"});
  Numero = query.FieldByName("NUMERO").AsInteger();
  query.Close();
  return Numero;
}

int32_t TTicket::SiguienteNumeroReservado(TIBQuery& query) {
  // No series in the condition, because the reserved copy is keyed by number alone; numbers of
  // deleted rows are used again.
  Numero = PrimerCodigoLibre(query, {"SELECT ticket_ FROM ticket_reservado WHERE ticket_ >= 1 ORDER BY ticket_ ASC;"},
                             {}, kUltimoNumero);
  return Numero;
}

// ---------------------------------------------------------------- clearing

// A new sale on the same till. What stays: the kitchen-order number,
// reference, GUID, card-terminal references, rectified ticket, invoiced
// flag, parked till, loyalty card, terminal id and TicketBAI id.
void TTicket::Limpiar() {
  LimpiarLineas();
  vencimiento_.reset();
  // Reaches only the ticket's own members marked kLimpiar; shift, till, position, seller, customer
  // and payment split are separate objects, cleared one by one below.
  Columnas().Limpiar(*this);
  Turno->SetCodigo(0);
  Turno->GetCaja().Limpiar();
  Localizador->VaciarParaVenta();
  Vendedor.Limpiar();
  ClienteDoc.Limpiar();
  FormasPago->Limpiar();
  // From here on the members have no column in the table, so a new one of that kind must be reset
  // by hand here.
  TicketTemporal = 0;
  ContadorLineas = 0;
  AparcadoGuardado = false;
  MantenerFechaApertura = false;
  TICKET_APARCADO = SERIE_APARCADO = 0;
  ValidadoAparcado = false;
  ESTADO_PREP = '0';
}
