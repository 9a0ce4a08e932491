/*
 * Cancels, annotates, locks, deletes and marks one stored booking, provisional or with rooms,
 * through statements built on the spot. A TReservaV4 holds just the booking's key: the factories
 * fix how it is found, Tabla and Donde turn that into SQL text, and EnlazarClave binds the
 * matching parameters. Each operation sets its text first and binds after it. Most return the
 * number of booking rows changed, so 0 means that no row met the condition.
 */
#include "hotel/v4/reservav4.h"

#include <cmath>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {

// The stored booking of a locator: its kind letter and its locator from character 10 on.
const char* const kCondicionLocalizador =
    "WHERE SUBSTRING(LOCALIZADOR_ from 1 for 1)=:LOCALIZADOR and SUBSTRING(LOCALIZADOR_ from 10 for 16)=:LOCALIZADOR2";

// Joining text to NULL gives NULL in SQL, so without the iif a first note would be lost.
const char* const kObservaciones = "OBSERVACIONES = iif(OBSERVACIONES is null,'',OBSERVACIONES) || :OBSERVACIONES";

}  // namespace

// The fee due when cancelling on `hoy`. With a term below 1 it is due whatever the date. With a
// term of 3 and arrival on the 10th, cancelling on the 7th leaves 3 days and costs nothing, while
// on the 8th 2 days are left and the fee is due.
double GastoAnulacionV4(int plazo, double importe, TDateTime hoy, TDateTime entrada) {
  if (importe == 0) return 0;
  if (plazo < 1) return importe;
  const double dias = std::trunc(entrada.Val - hoy.Val);
  return dias < plazo ? importe : 0;
}

TReservaV4 TReservaV4::PorCodigo(std::string_view tipo, int32_t codigo) {
  TReservaV4 r;
  r.provisional_ = tipo == "SINH";
  r.codigo_ = codigo;
  return r;
}

TReservaV4 TReservaV4::PorCodigoYLocalizador(std::string_view tipo, int32_t codigo, std::string localizador) {
  TReservaV4 r = PorCodigo(tipo, codigo);
  r.conLocalizador_ = true;
  // Here letra_ holds the whole locator, not just its kind letter as in PorLocalizador.
  r.letra_ = std::move(localizador);
  return r;
}

TReservaV4 TReservaV4::PorLocalizador(std::string letra, std::string numero) {
  TReservaV4 r;
  r.porLocalizador_ = true;
  // Must come before numero is moved from below, and raises when the text is not a number. The
  // text is kept too, because the locator condition compares characters.
  r.codigo_ = StrToInt(numero);
  r.letra_ = std::move(letra);
  r.numero_ = std::move(numero);
  return r;
}

const char* TReservaV4::Tabla() const { return provisional_ ? "RESERVA_PROVISIONAL" : "RESERVA_CORVANA"; }

// Each form starts with WHERE, so callers add further conditions with AND. Its parameter names
// must match those EnlazarClave binds.
const char* TReservaV4::Donde() const {
  if (porLocalizador_) return kCondicionLocalizador;
  if (conLocalizador_)
    return provisional_ ? "WHERE RESERVAPROV_=:RESERVA AND LOCALIZADOR_=:LOCALIZADOR"
                        : "WHERE RESERVA_=:RESERVA AND LOCALIZADOR_=:LOCALIZADOR";
  return provisional_ ? "WHERE RESERVAPROV_=:RESERVA" : "WHERE RESERVA_=:RESERVA";
}

void TReservaV4::EnlazarClave(TIBSQL& sql) const {
  if (porLocalizador_) BindParams(sql, {{"LOCALIZADOR", letra_}, {"LOCALIZADOR2", numero_}});
  else BindParams(sql, {{"RESERVA", codigo_}});
  if (conLocalizador_) BindParams(sql, {{"LOCALIZADOR", letra_}});
}

// The ANULADA condition makes a second cancellation change no row, so the first one's date and fee
// stay.
int TReservaV4::Anular(TIBSQL& sql, TDateTime hoy, double gasto) const {
  SetSQL(sql,
         {"UPDATE", Tabla(), "SET ANULADA=:ANULADA, FECHA_ANULACION=:FECHA_ANULACION, GASTO_ANULACION=:GASTO_ANULACION",
          Donde(), "AND (ANULADA='N' OR ANULADA IS NULL)"});
  BindParams(sql, {{"ANULADA", "S"}, {"FECHA_ANULACION", SqlDate{hoy}}, {"GASTO_ANULACION", gasto}});
  EnlazarClave(sql);
  return ExecSQL(sql);
}

// Empty when the booking is not found or not cancelled; a cancelled one without a stored fee gives
// 0, so the two cases stay apart.
std::optional<double> TReservaV4::GastoSiAnulada(TIBSQL& sql) const {
  SetSQL(sql,
         {"SELECT COALESCE(GASTO_ANULACION, 0) FROM", Tabla(), Donde(), "AND ANULADA IS NOT NULL AND ANULADA<>'N'"});
  EnlazarClave(sql);
  sql.ExecQuery();
  std::optional<double> gasto;
  if (!sql.Eof()) gasto = sql.Fields(0).AsFloat();
  sql.Close();
  return gasto;
}

int TReservaV4::AnularConMotivo(TIBSQL& sql, TDateTime ahora, const std::string& motivo) const {
  SetSQL(sql, {"UPDATE", Tabla(), "SET ANULADA = 'S', FECHA_ANULACION = :FECHA, MOTIVO_ANULACION = :MOTIVO", Donde(),
               "AND (ANULADA='N' OR ANULADA IS NULL)"});
  BindParams(sql, {{"FECHA", SqlTimeStamp{ahora}}, {"MOTIVO", motivo}});
  EnlazarClave(sql);
  const int filas = ExecSQL(sql);
  if (filas > 0) return filas;
  // Cancelled before: left as it was, and reported as the cancellation was.
  return GastoSiAnulada(sql) ? 1 : 0;
}

int TReservaV4::AnadirObservaciones(TIBSQL& sql, const std::string& texto) const {
  SetSQL(sql, {"UPDATE", Tabla(), "SET", kObservaciones, Donde()});
  BindParams(sql, {{"OBSERVACIONES", "\r\n" + texto}});
  EnlazarClave(sql);
  return ExecSQL(sql);
}

int TReservaV4::AnadirDeposito(TIBSQL& sql, int32_t formaPago, const std::string& cuenta, double importe,
                               TDateTime fecha, const std::string* observaciones) const {
  // The deposit row goes in before the booking is updated, so a result of 0 means no booking total
  // was raised although the row is already inserted.
  ExecSQL(sql,
          {"INSERT INTO DEPOSITO (FECHA,FORMAPAGO_,IMPORTE,CTACON,RESERVA_)",
           "VALUES (:FECHA,:FORMAPAGO_,:IMPORTE,:CTACON,:RESERVA_)"},
          {{"FECHA", SqlTimeStamp{fecha}},
           {"FORMAPAGO_", formaPago},
           {"IMPORTE", importe},
           {"CTACON", cuenta},
           {"RESERVA_", codigo_}});
  if (observaciones) {
    SetSQL(sql, {"UPDATE", Tabla(), "SET", kObservaciones, ", DEPOSITO = DEPOSITO + :DEPOSITO", Donde()});
    BindParams(sql, {{"OBSERVACIONES", "\r\n" + *observaciones}});
  } else {
    SetSQL(sql, {"UPDATE", Tabla(), "SET DEPOSITO = DEPOSITO + :DEPOSITO", Donde()});
  }
  BindParams(sql, {{"DEPOSITO", importe}});
  EnlazarClave(sql);
  return ExecSQL(sql);
}

int TReservaV4::Eliminar(TIBSQL& sql) const {
  const char* const clave = provisional_ ? "RESERVAPROV_" : "RESERVA_";
  // The lines go first: their booking is found through its header row, which the second DELETE
  // removes. The subquery must give a single row, as the database refuses to compare with several.
  SetSQL(sql, {provisional_ ? "DELETE FROM DETALLERESERVA_PROVISIONAL" : "DELETE FROM DETALLERESERVA_CORVANA", "WHERE",
               clave, "= (SELECT", clave, "FROM", Tabla(), Donde(), ")"});
  EnlazarClave(sql);
  ExecSQL(sql);
  SetSQL(sql, {"DELETE FROM", Tabla(), Donde()});
  EnlazarClave(sql);
  return ExecSQL(sql);
}

bool TReservaV4::Bloquear(TIBSQL& sql) const {
  // The lock lasts until the transaction ends; closing the statement does not release it.
  SetSQL(sql, {"SELECT", provisional_ ? "RESERVAPROV_" : "RESERVA_", "FROM", Tabla(), Donde(), "WITH LOCK"});
  EnlazarClave(sql);
  sql.ExecQuery();
  const bool hay = !sql.Eof();
  sql.Close();
  return hay;
}

// Gives 0 when the booking has no mark, since NULL equals nothing, and also when the marked
// invoice no longer exists, which lets the fee be invoiced again.
int32_t TReservaV4::FacturaAnulacion(TIBSQL& sql) const {
  SetSQL(sql, {"SELECT NUMFAC_ANULACION FROM", Tabla(), Donde(),
               "AND EXISTS (SELECT 1 FROM FACTURA_CORVANA F WHERE F.SERIE_=SERIEFAC_ANULACION AND "
               "F.FACTURA_=NUMFAC_ANULACION)"});
  EnlazarClave(sql);
  sql.ExecQuery();
  const int32_t numero = sql.Eof() ? 0 : sql.Fields(0).AsInteger();
  sql.Close();
  return numero;
}

int TReservaV4::MarcarFacturaAnulacion(TIBSQL& sql, int32_t numero) const {
  // The series and number written here are the pair FacturaAnulacion looks up, so the mark counts
  // only while an invoice with both exists.
  SetSQL(sql, {"UPDATE", Tabla(), "SET SERIEFAC_ANULACION='1', NUMFAC_ANULACION=:NUMFAC, LINFAC_ANULACION=0", Donde()});
  BindParams(sql, {{"NUMFAC", numero}});
  EnlazarClave(sql);
  return ExecSQL(sql);
}
