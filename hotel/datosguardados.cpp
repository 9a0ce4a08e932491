#include "hotel/datosguardados.h"

#include <cmath>
#include <optional>

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

std::shared_ptr<const void> TDatosGuardados::ParteSinTipo(
    const std::string& clave, TIBQuery& q, const std::function<std::shared_ptr<const void>(TIBQuery&)>& hacer) {
  std::shared_ptr<Entrada> entrada;
  {
    std::lock_guard lock(mu_);
    std::shared_ptr<Entrada>& e = partes_[clave];
    if (!e) e = std::make_shared<Entrada>();
    if (e->valor) return e->valor;
    entrada = e;
  }
  // One caller makes the part; the others wait for it rather than make it too.
  std::lock_guard haciendo(entrada->haciendo);
  {
    std::lock_guard lock(mu_);
    if (entrada->valor) return entrada->valor;
  }
  std::shared_ptr<const void> valor = hacer(q);
  std::lock_guard lock(mu_);
  entrada->valor = valor;
  return valor;
}

namespace {

bool TieneContador(TIBQuery& q) {
  OpenSQL(q, {"SELECT COUNT(*) FROM RDB$RELATIONS WHERE RDB$RELATION_NAME='CALENDARIO_CAMBIOS'"});
  const bool tiene = q.Fields(0).AsInteger() > 0;
  q.Close();
  return tiene;
}

TDatosGuardados::Cambios LeerCambios(TIBQuery& q) {
  OpenSQL(q, {"SELECT S, (SELECT COUNT(*) FROM CALENDARIO_CAMBIOS WHERE CAMBIO_>S-1000) AS C",
              "FROM (SELECT GEN_ID(SEQ_CALENDARIO_CAMBIOS, 0) AS S FROM RDB$DATABASE)"});
  const TDatosGuardados::Cambios c{q.FieldByName("S").AsInt64(), q.FieldByName("C").AsInt64()};
  q.Close();
  return c;
}

struct PorBase {
  bool tieneContador = false;
  std::shared_ptr<TDatosGuardados> ultimos;  // the latest counter and day seen
};

std::mutex g_mutex;
std::map<std::string, PorBase> g_bases;  // by database name

}  // namespace

namespace {

// What the last call on this thread read: a transaction reads the counter
// once, and its later look-ups take what that read gave.
struct LeidoEnTransaccion {
  const TIBTransaction* transaccion = nullptr;
  uint64_t inicios = 0;
  std::string base;
  int dia = 0;
  std::shared_ptr<TDatosGuardados> datos;
};
thread_local LeidoEnTransaccion t_leido;

std::shared_ptr<TDatosGuardados> LeerDatosGuardados(TIBQuery& q, const std::string& base, int dia);

}  // namespace

std::shared_ptr<TDatosGuardados> DatosGuardados(TIBQuery& q, TDateTime hoy) {
  // A transaction with writes of its own would see them in the counter and
  // the tables, and keep what no other transaction sees.
  const TIBTransaction& tr = q.Transaction();
  if (!tr.HoldsNoWrites()) return nullptr;
  const std::string& base = q.Database().DatabaseName;
  const int dia = int(std::floor(hoy.Val));
  LeidoEnTransaccion& leido = t_leido;
  if (leido.transaccion == &tr && tr.InTransaction() && leido.inicios == tr.Starts() && leido.dia == dia &&
      leido.base == base)
    return leido.datos;
  std::shared_ptr<TDatosGuardados> datos = LeerDatosGuardados(q, base, dia);
  // The read started the transaction when it had not started yet.
  if (tr.InTransaction()) leido = {&tr, tr.Starts(), base, dia, datos};
  return datos;
}

namespace {

std::shared_ptr<TDatosGuardados> LeerDatosGuardados(TIBQuery& q, const std::string& base, int dia) {
  std::optional<PorBase> visto;
  {
    std::lock_guard lock(g_mutex);
    const auto it = g_bases.find(base);
    if (it != g_bases.end()) visto = it->second;
  }
  const bool tieneContador = visto ? visto->tieneContador : TieneContador(q);
  if (!tieneContador) {
    std::lock_guard lock(g_mutex);
    g_bases[base].tieneContador = false;
    return nullptr;
  }
  // The counter is read before any table, so what is kept under it was never
  // read from a state older than the one the counter describes.
  const TDatosGuardados::Cambios cambios = LeerCambios(q);
  if (visto && visto->ultimos && visto->ultimos->GetCambios() == cambios && visto->ultimos->Dia() == dia)
    return visto->ultimos;

  std::lock_guard lock(g_mutex);
  PorBase& porBase = g_bases[base];
  porBase.tieneContador = true;
  const std::shared_ptr<TDatosGuardados>& ultimos = porBase.ultimos;
  if (ultimos && ultimos->GetCambios() == cambios && ultimos->Dia() == dia) return ultimos;
  auto nuevos = std::make_shared<TDatosGuardados>(cambios, dia);
  // A caller that read the counter before another one that has already kept
  // a later state gets data of its own, so the later state stays kept.
  const bool anterior = ultimos && (dia < ultimos->Dia() || (dia == ultimos->Dia() && cambios < ultimos->GetCambios()));
  if (!anterior) porBase.ultimos = nuevos;
  return nuevos;
}

}  // namespace
