#include "foundation/intentosacceso.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <random>
#include <thread>
#include "foundation/loteintentos.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/deadline.h"

namespace {

// How long a writer outside a call retries its conflicts.
constexpr std::chrono::seconds kEsperaSinLlamada{10};

constexpr std::string_view kDeLaLlave = "WHERE TIPO_=:TIPO_ AND CLAVE_=:CLAVE_ AND DIRECCION_=:DIRECCION_";
constexpr double kSegundo = 1.0 / (24 * 60 * 60);
constexpr long kClaveRepetida = 335544665;  // unique key violation

// The statement's lines, the key's three columns and `mas` bound.
template <class S>
S& Preparar(S& s, SqlLines lineas, const TIntentosAcceso::Llave& llave, SqlParams mas = {}) {
  SetSQL(s, lineas);
  // The kind's letter is the key's own byte, which outlives the statement's use.
  BindParams(s, {SqlLetter("TIPO_", reinterpret_cast<const char&>(llave.cuenta)),
                 {"CLAVE_", llave.clave},
                 {"DIRECCION_", llave.direccion}});
  BindParams(s, mas);
  return s;
}

bool Abrir(TIBQuery& q, SqlLines lineas, const TIntentosAcceso::Llave& llave, SqlParams mas = {}) {
  Preparar(q, lineas, llave, mas).Open();
  return !q.Eof();
}

// The pause after the n-th conflict: between half and all of 1 ms, doubled
// per conflict up to 8 ms, at random so that writers that met do not meet
// again in step.
std::chrono::microseconds PausaTrasConflicto(int intento) {
  thread_local std::minstd_rand azar(unsigned(std::hash<std::thread::id>()(std::this_thread::get_id()) ^
                                              unsigned(std::chrono::steady_clock::now().time_since_epoch().count())));
  const int tope = 1000 << std::min(intento - 1, 3);
  return std::chrono::microseconds(tope / 2 + int(azar() % unsigned(tope / 2 + 1)));
}

int Ejecutar(TIBSQL& sql, SqlLines lineas, const TIntentosAcceso::Llave& llave, SqlParams mas = {}) {
  return ExecSQL(Preparar(sql, lineas, llave, mas));
}

}  // namespace

TIntentosAcceso::TIntentosAcceso(TIBDatabase& db, std::optional<TDateTime> hora) : db_(db), hora_(hora) {}

// The moment every operation of this object takes as now, the end of the
// windows that began before it, and whether the table exists in the shape
// counted here: one read.
void TIntentosAcceso::Leer() {
  if (leido_) return;
  TIBTransaction tr(db_);
  tr.SetReadsOnAttachment(true);
  TIBQuery q(db_, tr);
  OpenSQL(q,
          {"SELECT AHORA, DATEADD(DAY, :DIAS, AHORA) AS CONOCIDA,",
           "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='INTENTOS_ACCESO'",
           "AND RDB$FIELD_NAME IN ('DIRECCION_', 'ULTIMO', 'NUMERO_')) AS COLUMNAS,",
           "(SELECT COUNT(*) FROM RDB$RELATION_FIELDS WHERE RDB$RELATION_NAME='ACCESOS_CORRECTOS'",
           "AND RDB$FIELD_NAME='ULTIMO') AS CORRECTOS",
           "FROM (SELECT COALESCE(CAST(:AHORA AS TIMESTAMP), CURRENT_TIMESTAMP) AS AHORA FROM RDB$DATABASE)"},
          {{"DIAS", int32_t(-kDiasConocida)}, SqlNullIf(!hora_, "AHORA", SqlTimeStamp{hora_.value_or(TDateTime())})});
  ahora_ = q.FieldByName("AHORA").AsDateTime();
  conocida_ = q.FieldByName("CONOCIDA").AsDateTime();
  tabla_ = q.FieldByName("COLUMNAS").AsInteger() == 3 && q.FieldByName("CORRECTOS").AsInteger() == 1;
  q.Close();
  tr.Commit();
  leido_ = true;
}

std::optional<TDateTime> TIntentosAcceso::Fija() const {
  if (!hora_) return std::nullopt;
  return ahora_;
}

bool TIntentosAcceso::Disponible() {
  Leer();
  return tabla_;
}

// Runs trabajo(query, statement) in a transaction of its own, committed at
// once: reads see what is committed, the first write starts the transaction
// (read committed, no wait). A key or lock conflict with another writer rolls
// it back, and after a short pause the work runs again, reading afresh, until
// the call's deadline.
template <class F>
auto TIntentosAcceso::Escribir(F&& trabajo, const std::function<void(TIBTransaction&)>& confirmar) {
  Leer();
  const auto fin = CallDeadline::Current().value_or(std::chrono::steady_clock::now() + kEsperaSinLlamada);
  for (int intento = 1;; ++intento) {
    {
      TIBTransaction tr(db_);
      // No undo log, as the calls' own (SetServiceWriteParams): a rollback
      // after a conflict leaves nothing of the refused writes.
      tr.Params = {"read_committed", "rec_version", "nowait", "write", "no_auto_undo"};
      tr.SetReadsOnAttachment(true);
      TIBQuery q(db_, tr);
      TIBSQL sql(db_, tr);
      try {
        auto resultado = trabajo(q, sql);
        if (tr.InTransaction()) confirmar ? confirmar(tr) : tr.Commit();
        return resultado;
      } catch (const EIBError& e) {
        if (!e.IsKeyOrLockConflict() || std::chrono::steady_clock::now() >= fin) throw;
      }
    }
    std::this_thread::sleep_for(PausaTrasConflicto(intento));
  }
}

// A read-committed statement of this engine may pass over a key's rows
// while another writer replaces the latest one (the new row not yet
// committed when the scan met it, the old one deleted by the time it got
// there) and find none. A snapshot sees one committed state whole, and every
// state of a key that has rows holds one: a key found empty is read once
// more in a snapshot of its own (a state older than the latest is refused
// when written, as any). A step with a lote reads it once more as it was
// read: the replacement that the first read passed over has committed by
// then, and the step starts no transaction.
TIntentosAcceso::Estado TIntentosAcceso::LeerEstado(TIBQuery& q, const Llave& llave, OtraVez otraVez) {
  const SqlLines select = {"SELECT FIRST 1 NUMERO_, FALLOS, INICIO, COALESCE(ULTIMO, INICIO) AS ULTIMO, AVISADO",
                           "FROM INTENTOS_ACCESO", kDeLaLlave, "ORDER BY NUMERO_ DESC"};
  if (Abrir(q, select, llave)) return EstadoDeFila(q, llave);
  q.Close();
  if (otraVez == OtraVez::No) return {};
  if (otraVez == OtraVez::Igual) {
    if (Abrir(q, select, llave)) return EstadoDeFila(q, llave);
    q.Close();
    return {};
  }
  TIBTransaction instantanea(db_);
  instantanea.Params = {"read", "concurrency", "nowait"};
  TIBQuery enInstantanea(db_, instantanea);
  const Estado e = Abrir(enInstantanea, select, llave) ? EstadoDeFila(enInstantanea, llave) : Estado{};
  enInstantanea.Close();
  instantanea.Commit();
  return e;
}

// The state the row q stands on holds; closes q.
TIntentosAcceso::Estado TIntentosAcceso::EstadoDeFila(TIBQuery& q, const Llave& llave) {
  Estado e;
  e.numero = q.FieldByName("NUMERO_").AsInteger();
  e.inicio = q.FieldByName("INICIO").AsDateTime();
  e.vigente = e.inicio > FinDeVentana(llave);
  if (e.vigente) {
    e.fallos = q.FieldByName("FALLOS").AsInteger();
    e.ultimo = q.FieldByName("ULTIMO").AsDateTime();
    e.avisado = q.FieldByName("AVISADO").AsString() == "S";
  }
  q.Close();
  return e;
}

void TIntentosAcceso::Anotar(TIBQuery& q, TIBSQL& sql, const Llave& llave, const Estado& antes, const Estado& nuevo) {
  static constexpr char kSi = 'S', kNo = 'N';
  const int32_t numero = antes.numero + 1;
  Ejecutar(sql,
           {"INSERT INTO INTENTOS_ACCESO (TIPO_, CLAVE_, DIRECCION_, NUMERO_, FALLOS, INICIO, ULTIMO, AVISADO)",
            "VALUES (:TIPO_, :CLAVE_, :DIRECCION_, :NUMERO_, :FALLOS, :INICIO, :ULTIMO, :AVISADO)"},
           llave,
           {{"NUMERO_", numero},
            {"FALLOS", nuevo.fallos},
            {"INICIO", SqlTimeStamp{nuevo.inicio}},
            {"ULTIMO", SqlTimeStamp{nuevo.ultimo}},
            SqlLetter("AVISADO", nuevo.avisado ? kSi : kNo)});
  // The number is free only while the rows above it are not written: a
  // writer that read the key before others wrote it twice finds their row
  // (the one it would follow was deleted meanwhile) and starts again, as
  // when the number is taken.
  Preparar(q, {"SELECT FIRST 1 NUMERO_ FROM INTENTOS_ACCESO", kDeLaLlave, "AND NUMERO_>:NUMERO_"}, llave,
           {{"NUMERO_", numero}})
      .Open();
  const bool adelantada = !q.Eof();
  q.Close();
  if (adelantada) throw EIBError("Otra escritura de la cuenta de intentos se adelant\xC3\xB3", kClaveRepetida, -803);
  if (antes.numero > 0)
    Ejecutar(sql, {"DELETE FROM INTENTOS_ACCESO", kDeLaLlave, "AND NUMERO_<:NUMERO_"}, llave, {{"NUMERO_", numero}});
}

TDateTime TIntentosAcceso::FinDeVentana(const Llave& llave) const {
  return ahora_.Val - llave.limite.minutos * 60 * kSegundo;
}

TIntentosAcceso::Juicio TIntentosAcceso::Juzgar(const Limite& l, int fallos, int enCurso, double desdeUltimo,
                                                double hastaFin) {
  // Whole seconds, up; a thousandth over one (the clocks' rounding) is none.
  auto segundos = [](double s) { return std::max(1, int(std::ceil(s - 0.001))); };
  const int cuenta = fallos + enCurso;
  // Only the attempts in flight fill the bound: they end in a moment.
  if (cuenta >= l.maximo) return {Turno::Bloqueado, fallos >= l.maximo ? segundos(hastaFin) : 1};
  const int pausa = l.Pausa(cuenta);
  if (enCurso > 0) desdeUltimo = 0;
  if (pausa == 0 || desdeUltimo >= pausa - 0.001) return {};
  return {Turno::Frenado, segundos(pausa - desdeUltimo)};
}

bool TIntentosAcceso::Conocida(const Llave& llave) {
  Leer();
  TIBTransaction tr(db_);
  tr.SetReadsOnAttachment(true);
  TIBQuery q(db_, tr);
  Preparar(q, {"SELECT COUNT(*) FROM ACCESOS_CORRECTOS", kDeLaLlave, "AND ULTIMO>:CONOCIDA"}, llave,
           {{"CONOCIDA", SqlTimeStamp{conocida_}}})
      .Open();
  const bool conocida = q.Fields(0).AsInteger() > 0;
  q.Close();
  tr.Commit();
  return conocida;
}

TIntentosAcceso::Resultado TIntentosAcceso::Decidir(const std::vector<Llave>& llaves,
                                                    const std::vector<Estado>& estados, Paso paso,
                                                    std::vector<Cambio>& cambios) const {
  cambios.assign(llaves.size(), Cambio{});
  // Every key as it stands: one at its bound, or slowed within its pause,
  // refuses the attempt before anything is counted.
  for (std::size_t i = 0; i < llaves.size() && paso != Paso::Contar; ++i) {
    const Estado& e = estados[i];
    const Juicio j =
        Juzgar(llaves[i].limite, e.fallos, llaves[i].enCurso, e.vigente ? (ahora_ - e.ultimo) / kSegundo : 1e9,
               (e.inicio - FinDeVentana(llaves[i])) / kSegundo);
    // A wait of one address's key is reported once in its window too.
    const bool aviso = (j.turno == Turno::Frenado && !llaves[i].direccion.empty()) ||
                       (j.turno == Turno::Bloqueado && e.fallos >= llaves[i].limite.maximo);
    if (aviso && !e.avisado) {
      // Of the callers that find the key at its bound, or first within a
      // wait in its window, the one whose mark wins reports it.
      cambios[i].avisado = true;
      return Resultado{j.turno, i, true, e.fallos, j.espera};
    }
    if (j.turno != Turno::Concedido) return Resultado{j.turno, i, false, e.fallos, j.espera};
  }
  Resultado r;
  if (paso == Paso::Comprobar || llaves.empty()) return r;
  for (std::size_t i = 0; i < llaves.size(); ++i) {
    cambios[i].fallo = true;
    const int fallos = estados[i].fallos + 1;
    if (!r.avisar && llaves[i].limite.EmpiezaFreno(fallos)) r = Resultado{Turno::Concedido, i, true, fallos, 0};
  }
  const Estado tras = Aplicar(estados.back(), cambios.back());
  const Juicio j =
      Juzgar(llaves.back().limite, tras.fallos, 0, 0, (tras.inicio - FinDeVentana(llaves.back())) / kSegundo);
  r.esperaTras = j.turno == Turno::Concedido ? 0 : j.espera;
  return r;
}

// A running window gains the failure, an ended one starts again from it.
TIntentosAcceso::Estado TIntentosAcceso::Aplicar(const Estado& e, const Cambio& c) const {
  Estado nuevo = e;
  if (c.fallo) {
    nuevo.fallos = e.fallos + 1;
    nuevo.inicio = e.vigente ? e.inicio : ahora_;
    nuevo.ultimo = ahora_;
    nuevo.vigente = true;
  }
  if (c.avisado) nuevo.avisado = true;
  return nuevo;
}

TIntentosAcceso::Estado TIntentosAcceso::Sumar(Estado e, const Suma& s, const Llave& llave) const {
  const double ventana = llave.limite.minutos * 60 * kSegundo;
  // A success's row holds a window that ended when it was written.
  if (s.cerrada) e = Estado{.numero = e.numero, .inicio = s.cierre - ventana, .ultimo = s.cierre};
  if (s.nueva && e.vigente) {
    // Another process began the window the sum's failures thought to begin:
    // one window, from the first failure of either.
    e.fallos += s.fallos;
    e.inicio = std::min(e.inicio.Val, s.primero.Val);
    e.ultimo = std::max(e.ultimo.Val, s.ultimo.Val);
    e.vigente = e.inicio > FinDeVentana(llave);
  } else if (s.nueva) {
    e = Estado{.numero = e.numero,
               .vigente = s.primero > FinDeVentana(llave),
               .fallos = s.fallos,
               .inicio = s.primero,
               .ultimo = s.ultimo};
  } else if (s.fallos > 0 && e.vigente) {
    // Failures in a window that has ended meanwhile count no more.
    e.fallos += s.fallos;
    e.ultimo = std::max(e.ultimo.Val, s.ultimo.Val);
  }
  if (!e.vigente) e.fallos = 0;
  if (s.avisado && e.vigente) e.avisado = true;
  return e;
}

void TIntentosAcceso::QuitarViejas(TIBSQL& sql) {
  const TDateTime limite = ahora_.Val - kMinutosMaximo * 60 * kSegundo;
  ExecSQL(sql, {"DELETE FROM INTENTOS_ACCESO WHERE INICIO<=:LIMITE AND COALESCE(ULTIMO, INICIO)<=:LIMITE"},
          {{"LIMITE", SqlTimeStamp{limite}}});
}

TIntentosAcceso::Resultado TIntentosAcceso::DarPaso(const std::vector<Llave>& llaves, Paso paso) {
  return Escribir([&](TIBQuery& q, TIBSQL& sql) {
    std::vector<Estado> estados;
    for (const Llave& llave : llaves) estados.push_back(LeerEstado(q, llave));
    std::vector<Cambio> cambios;
    const Resultado r = Decidir(llaves, estados, paso, cambios);
    bool claveNueva = false;
    for (std::size_t i = 0; i < llaves.size(); ++i) {
      if (!cambios[i].fallo && !cambios[i].avisado) continue;
      Anotar(q, sql, llaves[i], estados[i], Aplicar(estados[i], cambios[i]));
      claveNueva = claveNueva || (cambios[i].fallo && estados[i].numero == 0);
    }
    if (claveNueva) QuitarViejas(sql);
    return r;
  });
}

// The rows are read with no write of the lote committing meanwhile
// (TLoteIntentos::Paso), so that its sums are added to rows that hold none
// of them.
TIntentosAcceso::Resultado TIntentosAcceso::DarPaso(const std::vector<Llave>& llaves, Paso paso, TLoteIntentos& lote) {
  Leer();
  std::vector<Estado> estados;
  Resultado r;
  const bool anotado = lote.Paso(
      db_, Fija(),
      [&] {
        estados.clear();
        TIBTransaction tr(db_);
        tr.SetReadsOnAttachment(true);
        TIBQuery q(db_, tr);
        for (const Llave& llave : llaves) estados.push_back(LeerEstado(q, llave, OtraVez::Igual));
        tr.Commit();
      },
      [&](TLoteIntentos::Sumas& sumas) {
        for (std::size_t i = 0; i < llaves.size(); ++i) estados[i] = Sumar(estados[i], sumas.De(llaves[i]), llaves[i]);
        std::vector<Cambio> cambios;
        r = Decidir(llaves, estados, paso, cambios);
        std::vector<std::pair<Llave, Suma>> nuevas;
        for (std::size_t i = 0; i < llaves.size(); ++i) {
          if (!cambios[i].fallo && !cambios[i].avisado) continue;
          // A failure joins the window it finds running, or begins one (Aplicar).
          Suma s;
          s.avisado = cambios[i].avisado;
          if (cambios[i].fallo) {
            s.nueva = !estados[i].vigente;
            s.fallos = 1;
            s.primero = s.ultimo = ahora_;
          }
          nuevas.emplace_back(llaves[i], s);
        }
        return sumas.Anotar(nuevas);
      });
  return anotado ? r : DarPaso(llaves, paso);
}

TIntentosAcceso::Resultado TIntentosAcceso::Comprobar(const std::vector<Llave>& llaves) {
  return DarPaso(llaves, Paso::Comprobar);
}

TIntentosAcceso::Resultado TIntentosAcceso::Contar(const std::vector<Llave>& llaves) {
  return DarPaso(llaves, Paso::Contar);
}

TIntentosAcceso::Resultado TIntentosAcceso::Tomar(const std::vector<Llave>& llaves) {
  return DarPaso(llaves, Paso::Tomar);
}

TIntentosAcceso::Resultado TIntentosAcceso::Comprobar(const std::vector<Llave>& llaves, TLoteIntentos& lote) {
  return DarPaso(llaves, Paso::Comprobar, lote);
}

TIntentosAcceso::Resultado TIntentosAcceso::Contar(const std::vector<Llave>& llaves, TLoteIntentos& lote) {
  return DarPaso(llaves, Paso::Contar, lote);
}

TIntentosAcceso::Resultado TIntentosAcceso::Tomar(const std::vector<Llave>& llaves, TLoteIntentos& lote) {
  return DarPaso(llaves, Paso::Tomar, lote);
}

// The key's name logged in from its address now. A success within a minute
// of the one its row holds writes nothing: the address stays known as long
// to a minute, and one user's log-ins at once (through several processes
// too) do not all write one row, each waiting on the others' page.
void TIntentosAcceso::Conocer(TIBQuery& q, TIBSQL& sql, const Llave& llave) {
  const bool reciente = Abrir(
      q, {"SELECT 1 FROM ACCESOS_CORRECTOS", kDeLaLlave, "AND ULTIMO>DATEADD(-1 MINUTE TO CAST(:AHORA AS TIMESTAMP))"},
      llave, {{"AHORA", SqlTimeStamp{ahora_}}});
  q.Close();
  if (reciente) return;
  const bool nueva = Ejecutar(sql, {"UPDATE ACCESOS_CORRECTOS SET ULTIMO=:ULTIMO", kDeLaLlave}, llave,
                              {{"ULTIMO", SqlTimeStamp{ahora_}}}) == 0;
  if (!nueva) return;
  Ejecutar(sql,
           {"INSERT INTO ACCESOS_CORRECTOS (TIPO_, CLAVE_, DIRECCION_, ULTIMO)",
            "VALUES (:TIPO_, :CLAVE_, :DIRECCION_, :ULTIMO)"},
           llave, {{"ULTIMO", SqlTimeStamp{ahora_}}});
  ExecSQL(sql, {"DELETE FROM ACCESOS_CORRECTOS WHERE ULTIMO<=:CONOCIDA"}, {{"CONOCIDA", SqlTimeStamp{conocida_}}});
}

void TIntentosAcceso::Exito(const Llave& llave) {
  Escribir([&](TIBQuery& q, TIBSQL& sql) {
    const Estado cerrar = LeerEstado(q, llave);
    if (cerrar.vigente) Anotar(q, sql, llave, cerrar, Sumar(cerrar, Suma{.cerrada = true, .cierre = ahora_}, llave));
    Conocer(q, sql, llave);
    return true;
  });
}

void TIntentosAcceso::Exito(const Llave& llave, TLoteIntentos& lote) {
  Leer();
  Escribir([&](TIBQuery& q, TIBSQL& sql) {
    Conocer(q, sql, llave);
    return true;
  });
  const bool anotado = lote.Paso(
      db_, Fija(), [] {},
      [&](TLoteIntentos::Sumas& sumas) {
        return sumas.Anotar({{llave, Suma{.cerrada = true, .cierre = ahora_}}});
      });
  if (!anotado) Exito(llave);
}

TIntentosAcceso::Suma TIntentosAcceso::Suma::Seguir(const Suma& antes, const Suma& despues) {
  if (despues.cerrada) return despues;
  if (despues.nueva) {
    // The new window follows the success before it, which still closes the row's.
    Suma s = despues;
    s.cerrada = antes.cerrada;
    s.cierre = antes.cierre;
    return s;
  }
  Suma s = antes;
  if (despues.fallos > 0) {
    if (s.fallos == 0) s.primero = despues.primero;
    s.fallos += despues.fallos;
    s.ultimo = despues.ultimo;
  }
  s.avisado = s.avisado || despues.avisado;
  return s;
}

// Each key's latest row read in the writing transaction: another process's
// row written meanwhile is found by the number (Anotar), and the whole batch
// starts again from the rows that won.
void TIntentosAcceso::EscribirSumas(const std::vector<std::pair<Llave, Suma>>& sumas,
                                    const std::function<void(TIBTransaction&)>& confirmar) {
  Escribir(
      [&](TIBQuery& q, TIBSQL& sql) {
        bool claveNueva = false;
        for (const auto& [llave, suma] : sumas) {
          const Estado antes = LeerEstado(q, llave, OtraVez::No);
          const Estado nuevo = Sumar(antes, suma, llave);
          // Nothing to write when the key stands as its row: a success on a
          // key whose window had ended, failures or a mark on one whose
          // window has ended meanwhile.
          if (nuevo.vigente == antes.vigente && nuevo.fallos == antes.fallos && nuevo.avisado == antes.avisado &&
              (!nuevo.vigente || nuevo.inicio.Val == antes.inicio.Val))
            continue;
          Anotar(q, sql, llave, antes, nuevo);
          claveNueva = claveNueva || antes.numero == 0;
        }
        if (claveNueva) QuitarViejas(sql);
        return true;
      },
      confirmar);
}
