// Pricing of a reservation line: day prices from a rate, then the rate's
// offers. Runs on the caller's query; never rounds, never writes.
#include "hotel/preciosestancia.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "customers/cliente.h"
#include "foundation/configalmacen.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "hotel/detallereservahotel.h"
#include "hotel/gastoreserva.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiadetalle.h"
#include "hotel/regimen.h"
#include "hotel/reservahotel.h"
#include "hotel/suplemento.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tipohabitacion.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"

namespace {

// What a day price keeps of the rate it was priced with: the code (for
// re-reading), the name and withdrawal date, and the offers (for the listed
// test). The day price and condition lists of the rate are not copied: a day
// entry never reads them, and copying them per night would cost the whole
// loaded interval per night.
void CopiarTarifaAplicada(TTarifaCorvana& destino, const TTarifaCorvana& origen) {
  destino.LimpiarOfertas();
  destino.TARIFAHOTEL_ = origen.TARIFAHOTEL_;
  destino.TARIFAHOTEL = origen.TARIFAHOTEL;
  destino.FECHA_BAJA = origen.FECHA_BAJA;
  destino.Ofertas.reserve(origen.Ofertas.size());
  for (const auto& o : origen.Ofertas) {
    destino.Ofertas.push_back(std::make_unique<TOfertaHotel>());
    destino.Ofertas.back()->Copiar(*o);
    destino.Ofertas.back()->Tarifa = &destino;
  }
}

template <class Entrada>
void PodarFueraDeEstancia(std::vector<std::unique_ptr<Entrada>>& lista, TDateTime llegada, TDateTime salida) {
  std::erase_if(
      lista, [&](const std::unique_ptr<Entrada>& e) { return e->DIA.Val >= salida.Val || e->DIA.Val < llegada.Val; });
}

// A day price created by this pass, appended to its list.
template <class Entrada>
Entrada& NuevaEntrada(std::vector<std::unique_ptr<Entrada>>& lista, TDateTime dia, double precio,
                      const TTarifaCorvana& tarifa, TDetalleReservaHotel* linea) {
  auto e = std::make_unique<Entrada>();
  e->DIA = dia;
  e->PRECIO = precio;
  CopiarTarifaAplicada(e->TarifaAplicada(), tarifa);
  e->Detalle = linea;
  e->MarcarPorInsertar();
  lista.push_back(std::move(e));
  return *lista.back();
}

// Taken by offers: open (created or re-read by a pass, or marked so by the
// caller), priced from a rate, and carrying no offer yet.
template <class Entrada>
bool Abierta(const Entrada& e) {
  return e.GetModificado() && !e.TarifaAplicada().TARIFAHOTEL_.empty() && e.OfertaAplicada().OFERTAHOTEL_ == 0;
}

// A bound counts as set when its whole part is at least 1.
bool Vigente(const TOfertaHotel& o, TDateTime dia) {
  if (o.FECHAVIGENCIA_INI.Val >= 1 && dia.Val < o.FECHAVIGENCIA_INI.Val) return false;
  if (o.FECHAVIGENCIA_FIN.Val >= 1 && dia.Val > o.FECHAVIGENCIA_FIN.Val) return false;
  return true;
}

template <class Entrada>
bool Elegible(const Entrada& e, const TOfertaHotel& o) {
  return Abierta(e) && Vigente(o, e.DIA) && e.TarifaAplicada().BuscarOferta(o.OFERTAHOTEL_) >= 0 &&
         o.AplicableDiaSemana(DayOfWeek(e.DIA));
}

bool ElegibleSuplemento(const TPrecioDiaSuplementoDetalle& e, const TOfertaHotel& o) {
  return Abierta(e) && o.BuscarSuplemento(e.Suplemento().SUPLEMENTO_) >= 0 && Vigente(o, e.DIA) &&
         e.TarifaAplicada().BuscarOferta(o.OFERTAHOTEL_) >= 0 && o.AplicableDiaSemana(DayOfWeek(e.DIA));
}

// Stay X pay Y over the eligible entries: the complete groups of X take the
// offer; `gratis` says which of them (by position and running counters)
// become free.
template <class Entrada, class Gratis>
void AplicarXY(const std::vector<Entrada*>& elegibles, const TOfertaHotel& o, Gratis gratis) {
  const int x = o.DTO_XY_X;
  const int cuenta = int(elegibles.size());
  if (cuenta < x) return;
  const int n = (cuenta / x) * x;
  const int libres = (cuenta / x) * (x - o.DTO_XY_Y);
  int k = 0;
  int l = 0;
  for (int i = 0; i < n; ++i) {
    Entrada& e = *elegibles[size_t(i)];
    e.OfertaAplicada().Copiar(o);
    e.MarcarSinCambios();
    if (gratis(i, k, l, x, libres)) e.PRECIO = 0;
  }
}

// Refreshes the offers of a day entry's rate before the candidates are
// searched: the reservation's rate as it is in memory, or the rate's offers
// as stored. A code read once in the call is copied from the entry that read
// it instead of being read again.
class RefrescoTarifas {
 public:
  RefrescoTarifas(TIBQuery& query, const TTarifaCorvana& deReserva) : query_(query), deReserva_(deReserva) {}

  void Refrescar(TTarifaCorvana& t) {
    if (t.TARIFAHOTEL_ == deReserva_.TARIFAHOTEL_) {
      CopiarTarifaAplicada(t, deReserva_);
      return;
    }
    if (t.TARIFAHOTEL_.empty()) return;
    for (const TTarifaCorvana* leida : leidas_) {
      if (leida->TARIFAHOTEL_ == t.TARIFAHOTEL_) {
        if (leida != &t) {
          // The offers as stored, with the stored withdrawal date they carry.
          const std::string nombre = t.TARIFAHOTEL;
          CopiarTarifaAplicada(t, *leida);
          t.TARIFAHOTEL = nombre;
        }
        return;
      }
    }
    t.CargarOfertas(query_);
    leidas_.push_back(&t);
  }

 private:
  TIBQuery& query_;
  const TTarifaCorvana& deReserva_;
  std::vector<const TTarifaCorvana*> leidas_;
};

bool ListaVaciaOContiene(bool vacia, int indice) { return vacia || indice >= 0; }

}  // namespace

int CompararOfertas(const TOfertaHotel& a, const TOfertaHotel& b) {
  auto signo = [](auto x, auto y) { return x < y ? -1 : (y < x ? 1 : 0); };
  if (int c = signo(b.ANTELACION_RESERVA, a.ANTELACION_RESERVA)) return c;
  if (int c = signo(b.ESTANCIA_MINIMA, a.ESTANCIA_MINIMA)) return c;
  if (int c = signo(a.ESTANCIA_MAXIMA, b.ESTANCIA_MAXIMA)) return c;
  if (int c = signo(b.DTO_XY_X, a.DTO_XY_X)) return c;
  if (int c = signo(a.DTO_PORCENTAJE, b.DTO_PORCENTAJE)) return c;
  return signo(a.DTO_IMPORTE, b.DTO_IMPORTE);
}

void TDetalleReservaHotel::CalcularPreciosDia(TIBQuery& query, TTarifaCorvana* tarifa) {
  // 1. The rate: the caller's (its day prices loaded by the caller), else one
  //    of the call's own whose day prices are loaded here.
  std::unique_ptr<TTarifaCorvana> propia;
  if (!tarifa) {
    propia = std::make_unique<TTarifaCorvana>();
    const TTarifaCorvana* deReserva = Reserva ? Reserva->Tarifa.get() : nullptr;
    const bool retiradaAntes =
        deReserva && deReserva->TieneFechaBaja() && deReserva->FECHA_BAJA.Val < Reserva->FECHAOUT.Val;
    if (deReserva && !deReserva->TARIFAHOTEL_.empty() && !retiradaAntes) {
      propia->Copiar(*deReserva);
    } else {
      // Without a session there is no standard rate to fall back to: say so
      // instead of pricing from an unset one.
      if (!DatosSesion)
        throw Exception("No se puede calcular el precio de la estancia: la línea no tiene una tarifa aplicable "
                        "ni datos de sesión con la tarifa estándar.");
      propia->SetCodigo(DatosSesion->GetAjusteSesion("TarifaEstandar"));
      propia->Consultar(query);
    }
    propia->LimpiarPreciosDia();
    // Raises when the rate is withdrawn on or before the departure; nothing
    // of the line has changed yet.
    propia->CargarPreciosDia(query, FECHAIN_DETALLE, FECHAOUT_DETALLE, nullptr, true);
    tarifa = propia.get();
  }

  // 2. Nothing outside [arrival, departure).
  PodarFueraDeEstancia(PreciosDiaEstancia, FECHAIN_DETALLE, FECHAOUT_DETALLE);
  PodarFueraDeEstancia(PreciosDiaSuplemento, FECHAIN_DETALLE, FECHAOUT_DETALLE);

  const std::string& tipo = TipoHabitacion->TIPOHABITACION_;
  const std::string& regimen = Regimen->REGIMEN_;
  auto releer = [this](const auto& e) {
    return !FACTURADA && (!PRECIOS_FIJADOS || e.GetModificado()) && !e.TarifaAplicada().TARIFAHOTEL_.empty();
  };

  // 3. Nights. The day keeps the arrival's time of day.
  for (TDateTime d = FECHAIN_DETALLE; d.Val < FECHAOUT_DETALLE.Val; d = d.Val + 1) {
    auto it = std::find_if(PreciosDiaEstancia.begin(), PreciosDiaEstancia.end(),
                           [d](const auto& e) { return e->DIA.Val == d.Val; });
    if (it == PreciosDiaEstancia.end()) {
      const double precio = tarifa->GetPrecioDiaEstancia(d, tipo, regimen);
      if (precio == 0) continue;  // the rate has no price for the night
      NuevaEntrada(PreciosDiaEstancia, d, precio, *tarifa, this);
    } else if (releer(**it)) {
      TPrecioDiaEstanciaDetalle& e = **it;
      // A night the rate no longer prices reads 0 and stays in the list.
      e.PRECIO = e.TarifaAplicada().ConsultarPrecioDiaEstancia(query, e.DIA, tipo, regimen);
      e.MarcarModificado();
      e.OfertaAplicada().Limpiar();
    }
  }

  // 4. Supplement days, supplement by supplement.
  for (const auto& s : Suplementos) {
    const std::string& codigo = s->SUPLEMENTO_;
    for (TDateTime d = FECHAIN_DETALLE; d.Val < FECHAOUT_DETALLE.Val; d = d.Val + 1) {
      auto it = std::find_if(PreciosDiaSuplemento.begin(), PreciosDiaSuplemento.end(), [&](const auto& e) {
        return e->DIA.Val == d.Val && e->Suplemento().SUPLEMENTO_ == codigo;
      });
      if (it == PreciosDiaSuplemento.end()) {
        const double precio = tarifa->GetPrecioDiaSuplemento(d, tipo, regimen, codigo);
        if (precio == 0) continue;
        TPrecioDiaSuplementoDetalle& e = NuevaEntrada(PreciosDiaSuplemento, d, precio, *tarifa, this);
        e.Suplemento().Copiar(*s);
        e.CANTIDAD_DIA = s->Cantidad;
      } else if (releer(**it)) {
        TPrecioDiaSuplementoDetalle& e = **it;
        e.PRECIO = e.TarifaAplicada().ConsultarPrecioDiaSuplemento(query, e.DIA, tipo, regimen, codigo);
        e.MarcarModificado();
        e.OfertaAplicada().Limpiar();
      }
    }
  }

  // 5. Offers.
  AplicarOfertas(query);
}

std::vector<std::unique_ptr<TOfertaHotel>> TDetalleReservaHotel::BuscarOfertasAplicables(TIBQuery& query) {
  std::vector<std::unique_ptr<TOfertaHotel>> resultado;
  if (!Reserva) return resultado;

  const std::string& tipo = TipoHabitacion->TIPOHABITACION_;
  const std::string& regimen = Regimen->REGIMEN_;
  const int32_t cliente = Reserva->GetCliente() ? Reserva->GetCliente()->CLIENTE_ : 0;
  const int noches = NDIAS_DETALLE;
  const double antelacion = std::trunc(std::fabs(FECHAIN_DETALLE.Val - Reserva->GetFecha().Val));
  auto enResultado = [&](int32_t id) {
    return std::any_of(resultado.begin(), resultado.end(), [id](const auto& r) { return r->OFERTAHOTEL_ == id; });
  };
  // The tests that depend on the line and the offer only; the lists they
  // read are loaded by the caller.
  auto encajaLinea = [&](const TOfertaHotel& o) {
    return ListaVaciaOContiene(o.TiposHabitacion.empty(), o.BuscarTipoHabitacion(tipo)) &&
           ListaVaciaOContiene(o.Regimenes.empty(), o.BuscarRegimen(regimen)) &&
           ListaVaciaOContiene(o.Clientes.empty(), o.BuscarCliente(cliente));
  };
  auto encajaEstancia = [&](const TOfertaHotel& o) {
    return (o.ESTANCIA_MINIMA == 0 || o.ESTANCIA_MINIMA <= noches) &&
           (o.ESTANCIA_MAXIMA == 0 || o.ESTANCIA_MAXIMA >= noches) &&
           (o.ANTELACION_RESERVA == 0 || double(o.ANTELACION_RESERVA) <= antelacion);
  };
  // One auxiliary query per list on the caller's database and transaction,
  // so that each list's statement is prepared once per call rather than
  // once per offer (the caller's query alternating between them would
  // prepare again at every switch).
  TIBQuery qTipos(query.Database(), query.Transaction());
  TIBQuery qRegimenes(query.Database(), query.Transaction());
  TIBQuery qClientes(query.Database(), query.Transaction());
  TIBQuery qSuplementos(query.Database(), query.Transaction());
  auto anadir = [&](const TOfertaHotel& o) {
    resultado.push_back(std::make_unique<TOfertaHotel>());
    resultado.back()->Copiar(o);
    if (!o.ListasCargadas) resultado.back()->CargarSuplementos(qSuplementos);
  };

  RefrescoTarifas refresco(query, *Reserva->Tarifa);
  // Offers whose room types, boards or customers exclude this line: their
  // lists are the same for every day, so they are read once per call.
  std::vector<int32_t> excluidas;
  auto excluida = [&](int32_t id) { return std::find(excluidas.begin(), excluidas.end(), id) != excluidas.end(); };
  // An offer whose lists came with it (a kept rate) reads none.
  auto cargarYProbarLinea = [&](TOfertaHotel& o) {
    if (!o.ListasCargadas) {
      o.CargarTiposHabitacion(qTipos);
      o.CargarRegimenes(qRegimenes);
      o.CargarClientes(qClientes);
    }
    if (encajaLinea(o)) return true;
    excluidas.push_back(o.OFERTAHOTEL_);
    return false;
  };

  // The cheap tests on fields come before the list loads: an offer already
  // taken, or one that fails on its own fields, needs no database work. The
  // outcome is that of testing in the stated order.
  for (const auto& e : PreciosDiaEstancia) {
    TTarifaCorvana& t = e->TarifaAplicada();
    refresco.Refrescar(t);
    const int diaSemana = DayOfWeek(e->DIA);
    for (const auto& o : t.Ofertas) {
      if (!o->APLICABLE_ESTANCIA || enResultado(o->OFERTAHOTEL_) || excluida(o->OFERTAHOTEL_) || !encajaEstancia(*o) ||
          !o->AplicableDiaSemana(diaSemana))
        continue;
      if (cargarYProbarLinea(*o)) anadir(*o);
    }
  }
  for (const auto& e : PreciosDiaSuplemento) {
    TTarifaCorvana& t = e->TarifaAplicada();
    refresco.Refrescar(t);
    const int diaSemana = DayOfWeek(e->DIA);
    const std::string& suplemento = e->Suplemento().SUPLEMENTO_;
    for (const auto& o : t.Ofertas) {
      if (enResultado(o->OFERTAHOTEL_) || excluida(o->OFERTAHOTEL_) || !encajaEstancia(*o) ||
          !o->AplicableDiaSemana(diaSemana))
        continue;
      if (!cargarYProbarLinea(*o)) continue;
      if (!o->ListasCargadas) o->CargarSuplementos(qSuplementos);
      if (o->BuscarSuplemento(suplemento) >= 0) anadir(*o);
    }
  }
  return resultado;
}

void TDetalleReservaHotel::AplicarOfertas(TIBQuery& query) {
  if (!Reserva) return;
  std::vector<std::unique_ptr<TOfertaHotel>> candidatas = BuscarOfertasAplicables(query);
  if (candidatas.empty()) return;
  std::sort(candidatas.begin(), candidatas.end(),
            [](const auto& a, const auto& b) { return CompararOfertas(*a, *b) < 0; });

  // Reused for every offer of the call.
  std::vector<TPrecioDiaEstanciaDetalle*> noches;
  std::vector<TPrecioDiaSuplementoDetalle*> dias;
  noches.reserve(PreciosDiaEstancia.size());
  dias.reserve(PreciosDiaSuplemento.size());

  for (const auto& po : candidatas) {
    TOfertaHotel& o = *po;
    const bool conSuplementos = !o.Suplementos.empty();
    noches.clear();
    dias.clear();
    if (o.APLICABLE_ESTANCIA)
      for (const auto& e : PreciosDiaEstancia)
        if (Elegible(*e, o)) {
          e->OfertaAplicada().Limpiar();
          noches.push_back(e.get());
        }
    if (conSuplementos)
      for (const auto& e : PreciosDiaSuplemento)
        if (ElegibleSuplemento(*e, o)) {
          e->OfertaAplicada().Limpiar();
          dias.push_back(e.get());
        }

    if (o.DTO_XY_X != 0 && o.DTO_XY_Y != 0) {
      // Every X-th night of a complete group is free, one per group even
      // when X - Y is above 1.
      AplicarXY(noches, o, [](int, int& k, int& l, int x, int libres) {
        if (++k < x) return false;
        k = 0;
        if (l >= libres) return false;
        ++l;
        return true;
      });
      // Supplement days are made free from the front of the list.
      AplicarXY(dias, o, [](int i, int&, int&, int, int libres) { return i < libres; });
    } else if (o.DTO_IMPORTE != 0 || o.DTO_PORCENTAJE != 0) {
      // No lower bound on purpose: an amount above the price leaves the night
      // with a negative price, which the totals then subtract. Callers rely on
      // the amount being taken off in full.
      for (TPrecioDiaEstanciaDetalle* e : noches) o.AplicarDescuento(e, nullptr);
      for (TPrecioDiaSuplementoDetalle* e : dias) o.AplicarDescuento(nullptr, e);
    }
  }
}

void TDetalleReservaHotel::CalcularTotales(TIBQuery& query) {
  // 1. The stay VAT of the global settings, also inside a mobile call.
  if (!FACTURADA) {
    TConfigAlmacen* config = GetConfigAlmacenGlobal();
    TIva iva;
    iva.SetCodigo(config ? config->GetIVAEstancia() : 10);
    iva.Consultar(query);  // a code without a row leaves both rates at 0
    PORIVA_ESTANCIA = iva.GetIva();
    PORREC_ESTANCIA = iva.GetRecargo();
  }

  // 2-3. Stay base: discounts first, then the offer totals.
  double estancia = 0;
  double suplementos = 0;
  double ofertas = 0;
  for (const auto& e : PreciosDiaEstancia) {
    estancia += e->PRECIO;
    ofertas += e->TOTAL_OFERTA;
  }
  for (const auto& e : PreciosDiaSuplemento) {
    suplementos += e->CANTIDAD_DIA * e->PRECIO;
    ofertas += e->TOTAL_OFERTA;
  }
  IMPDTO_ESTANCIA = estancia * DTO_ESTANCIA / 100 + suplementos * DTO_SUPLEMENTOS / 100;
  TOTAL_OFERTAS = ofertas;
  BASE_ESTANCIA = estancia + suplementos - IMPDTO_ESTANCIA - TOTAL_OFERTAS;

  // 4. Charges; those not billable count for nothing.
  BASE_GASTOS = 0;
  IMPIVA_GASTOS = 0;
  IMPREC_GASTOS = 0;
  IMPDTO_GASTOS = 0;
  for (const auto& g : Gastos) {
    if (g->facturable == 'N') continue;
    if (DTO_GASTOS != 0 && g->dto == 0 && !g->TPV) g->dto = DTO_GASTOS;
    g->CalcularImportes();
    BASE_GASTOS += g->base;
    IMPIVA_GASTOS += g->impiva;
    IMPREC_GASTOS += g->imprec;
    IMPDTO_GASTOS += g->impdto;
  }

  // 5-6. Stay VAT and surcharge, by the customer and the series.
  IMPIVA_ESTANCIA = BASE_ESTANCIA * PORIVA_ESTANCIA / 100;
  IMPREC_ESTANCIA = BASE_ESTANCIA * PORREC_ESTANCIA / 100;
  if (!FACTURADA) {
    const TCliente* cliente = Reserva ? Reserva->GetCliente() : nullptr;
    const TSerie* serie = Reserva ? Reserva->GetSerie() : nullptr;
    const bool clienteDado = cliente && cliente->CLIENTE_ > 0;
    const bool exento = clienteDado && cliente->EXENTOIVA;
    const bool recargo = Reserva && ((serie && serie->GetConRecargo()) || (clienteDado && cliente->CONRECARGO));
    if (exento) {
      PORIVA_ESTANCIA = 0;
      PORREC_ESTANCIA = 0;
      IMPIVA_ESTANCIA = 0;
      IMPREC_ESTANCIA = 0;
    } else if (!recargo) {
      PORREC_ESTANCIA = 0;
      IMPREC_ESTANCIA = 0;
    }
  }

  // 7. Totals.
  BASE_TOTAL = BASE_ESTANCIA + BASE_GASTOS;
  TOTALDTO = IMPDTO_ESTANCIA + IMPDTO_GASTOS;
  IMPIVA_TOTAL = IMPIVA_ESTANCIA + IMPIVA_GASTOS;
  IMPREC_TOTAL = IMPREC_ESTANCIA + IMPREC_GASTOS;
  TOTAL_ESTANCIA = BASE_ESTANCIA + IMPIVA_ESTANCIA + IMPREC_ESTANCIA;
  TOTAL_GASTOS = BASE_GASTOS + IMPIVA_GASTOS + IMPREC_GASTOS;
  TOTAL = BASE_TOTAL + IMPIVA_TOTAL + IMPREC_TOTAL;
}
