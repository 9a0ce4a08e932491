/*
 * Keeps an appointment in step with its CITA row and the ARTCITA rows of its services. The column
 * table drives clearing, reading and writing of the plain fields, while customer, seller and state
 * are carried by hand because they live in owned objects. Codigo links both tables, so it must
 * hold the right number before a look-up, update or delete. Services are not updated one by one:
 * an update deletes the stored ones and inserts the list again.
 */
#include "erp/pos/cita.h"

#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/vendedor.h"
#include "erp/pos/estadocita.h"
#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {
constexpr int32_t kUltimaCita = 99999999;
}

// Built on the first call and shared by all appointments afterwards. An entry with a name alone
// has no member behind it, so CargarDeDataSet must read that column itself and EnlazarAparte must
// bind it.
const TColumnas<TCita>& TCita::Columnas() {
  using namespace columnas;
  constexpr unsigned kCampo = kFila | kRequerida;
  // Kept by Limpiar: the id, the notes, the cancellation reason, the deposit.
  constexpr unsigned kConservado = kLeer | kGrabar | kCopiar | kRequerida;
  // In the order of the insert's column list; seller, customer and state are
  // the codes of owned objects, read and bound by hand.
  static const TColumnas<TCita> columnas{
      {"CITA_", &TCita::Codigo, kCampo | kClave},
      {"VENDEDOR_"},
      {"CLIENTE_"},
      {"CONTACTO", &TCita::Contacto, kCampo},
      {"TELEFONO", &TCita::Telefono, kCampo},
      {"FECHA_INI", &TCita::FechaIni, kCampo | kHora},
      {"FECHA_FIN", &TCita::FechaFin, kCampo | kHora},
      {"ESTADO_"},
      {"EVENTID", &TCita::EventId, kCampo},
      {"EVENTCALENDARID", &TCita::EventCalendarId, kCampo},
      {"EVENTSEQUENCE", &TCita::EventSequence, kCampo},
      {"ENVIADA", &TCita::Enviada, kCampo},
      {"EMAIL", &TCita::Email, kCampo},
      {"ID", &TCita::Id, kConservado},
      {"OBSERVACIONES", &TCita::Observaciones, kConservado},
      {"MOTIVO_CANCELACION", &TCita::MotivoCancelacion, kConservado},
      {"FIANZA", &TCita::Fianza, kConservado},
  };
  return columnas;
}

TCita::TCita()
    : TObjetoGestion({"CITA", "CITA_", "Cita", "CITA"}),
      cliente_(std::make_unique<TCliente>()),
      vendedor_(std::make_unique<TVendedor>()),
      estado_(std::make_unique<TEstadoCita>()) {}

TCita::~TCita() = default;

void TCita::Limpiar() {
  Columnas().Limpiar(*this);
  // The owned objects are cleared in place, not replaced, so references obtained from GetCliente,
  // GetVendedor and GetEstado stay valid. The service articles are destroyed, so pointers to them
  // do not.
  cliente_->Limpiar();
  vendedor_->Limpiar();
  LiberarServicios();
  estado_->Limpiar();
  MarcarNuevo();
}

// The codes must arrive in ascending order for the first gap to show: with 1, 2 and 4 stored the
// result is 3.
Variant TCita::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(
      PrimerCodigoLibre(query, {"SELECT CITA_ FROM CITA WHERE CITA_ >= 1 ORDER BY CITA_ ASC"}, {}, kUltimaCita));
}

void TCita::CargarDeDataSet(TDataSet& ds) {
  Columnas().Leer(ds, *this);
  cliente_->SetCliente(ds.FieldByName("CLIENTE_").AsInteger());
  vendedor_->SetVendedor(ds.FieldByName("VENDEDOR_").AsString());
  estado_->SetEstado(ds.FieldByName("ESTADO_").AsInteger());
  // The colour is optional, so it is looked up with FindField, which gives null when the row lacks
  // the column. The state has to be set before this test reads it.
  if (TField* color = ds.FindField("COLORESTADO"); color && estado_->Estado != 0) estado_->SetColor(color->AsInteger());
  MarcarLeido();
}

const TColumnasBase* TCita::TablaColumnas() const { return &Columnas(); }

void TCita::EnlazarAparte(TIBSQL& sql, bool) const {
  // State 0 means no state and is stored as NULL, which CargarDeDataSet reads back as 0.
  BindParams(sql, {{"VENDEDOR_", vendedor_->GetVendedor()},
                   {"CLIENTE_", cliente_->GetCliente()},
                   SqlNullIf(estado_->Estado == 0, "ESTADO_", estado_->Estado)});
}

int TCita::Insertar(TIBSQL& sql) {
  // The row goes in before the services that refer to its code. Only the CITA count is returned;
  // the number of services written is dropped.
  const int filas = GrabarColumnas(sql, true);
  InsertarServicios(sql);
  MarcarEliminado();
  return filas;
}

int TCita::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM CITA WHERE CITA_ = :CITA_"}, {{"CITA_", Codigo}});
  // The row must be taken into the object before CargarServicios opens the same query with another
  // select.
  const int filas = CargarFilaConsultada(query);
  CargarServicios(query);
  return filas;
}

int TCita::Eliminar(TIBSQL& sql) {
  // Services go first, while the appointment they refer to still exists.
  EliminarServicios(sql);
  const int filas = ExecSQL(sql, {"DELETE FROM CITA WHERE CITA_ = :CITA_"}, {{"CITA_", Codigo}});
  MarcarEliminado();
  return filas;
}

int TCita::Actualizar(TIBSQL& sql) {
  const int filas = GrabarColumnas(sql, false);
  // Without its row the services would be rows of no appointment.
  if (filas > 0) {
    // Deleting first also removes the services taken off the list: going from three to two would
    // otherwise leave the third row stored.
    EliminarServicios(sql);
    InsertarServicios(sql);
  }
  MarcarLeido();
  return filas;
}

int TCita::GuardarEnviada(TIBSQL& sql, bool enviada) {
  return ExecSQL(sql, {"UPDATE CITA SET ENVIADA=:ENVIADA", "WHERE CITA_=:CITA_"},
                 {{"ENVIADA", enviada ? "S" : "N"}, {"CITA_", Codigo}});
}

int TCita::CargarServicios(TIBQuery& query) {
  LiberarServicios();
  // A second query on the same transaction reads the articles, because the caller's query is still
  // walking the ARTCITA rows.
  TIBQuery articulos(query.Database(), query.Transaction());
  OpenSQL(query, {"SELECT * FROM ARTCITA WHERE CITA_ = :CITA_ ORDER BY ORDEN ASC, ARTICULO_ ASC"}, {{"CITA_", Codigo}});
  int filas = 0;
  for (; !query.Eof(); query.Next(), ++filas) {
    auto servicio = std::make_unique<TArticulo>();
    servicio->SetCodigo(query.FieldByName("ARTICULO_").AsString());
    // The article is read before its name and factor are set, so that the text and minutes stored
    // with the appointment replace those of the article.
    servicio->Consultar(articulos);
    servicio->SetNombre(query.FieldByName("CONCEPTO").AsString());
    servicio->SetFactor(query.FieldByName("TIEMPO_MM").AsInteger());
    if (const int desglose = query.FieldByName("DESGLOSE_").AsInteger(); desglose != 0) {
      // DESGLOSE_ counts from 1 and the variants from 0: a stored 3 selects element 2. With only
      // two variants it raises, and the message shows the 0-based 2.
      TConjuntoDesgloses& variantes = servicio->GetDesgloses();
      if (desglose < 1 || desglose > variantes.GetNumElementos())
        throw EListError(Format("List index out of bounds (%d)", desglose - 1));
      variantes.GetElemento(desglose - 1)->Seleccionado = true;
    }
    Servicios.push_back(std::move(servicio));
  }
  query.Close();
  return filas;
}

int TCita::InsertarServicios(TIBSQL& sql) {
  int filas = 0;
  for (size_t i = 0; i < Servicios.size(); ++i) {
    const TArticulo& a = *Servicios[i];
    // Null when no variant is selected; DESGLOSE_ is then stored as NULL and CargarServicios
    // selects none. The position i goes to ORDEN, which is how the list order survives a reload.
    const TDesglose* variante = a.GetDesgloses().GetSeleccionado();
    // Every value bound each time: the statement keeps the previous service's.
    filas += ExecSQL(sql,
                     {"INSERT INTO ARTCITA (CITA_, ARTICULO_, CONCEPTO, ORDEN, TIEMPO_MM, DESGLOSE_)",
                      "VALUES (:CITA_, :ARTICULO_, :CONCEPTO, :ORDEN, :TIEMPO_MM, :DESGLOSE_)"},
                     {{"CITA_", Codigo},
                      {"ARTICULO_", a.GetCodigo()},
                      {"CONCEPTO", a.GetNombre()},
                      {"ORDEN", int32_t(i)},
                      {"TIEMPO_MM", int32_t(a.factor)},
                      SqlNullIf(variante == nullptr, "DESGLOSE_", variante ? variante->Desglose : 0)});
  }
  return filas;
}

int TCita::EliminarServicios(TIBSQL& sql) {
  return ExecSQL(sql, {"DELETE FROM ARTCITA WHERE CITA_ = :CITA_"}, {{"CITA_", Codigo}});
}

void TCita::TomarClave(TDataSet& ds) { Codigo = ds.FieldByName("CITA_").AsInteger(); }
