#include "hotel/tarifaguardada.h"

#include <map>
#include <set>

#include "foundation/configalmacen.h"
#include "foundation/dbsettingsstorage.h"
#include "foundation/iva.h"
#include "hotel/datosguardados.h"
#include "hotel/ofertahotel.h"
#include "hotel/preciodiatarifa.h"
#include "hotel/tarifacorvana.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// The day prices of a rate from a night on, as the loaders' joins give them:
// `select` names the codes, then DIA and PRECIO.
std::vector<TTarifaGuardada::Precio> LeerPrecios(TIBQuery& q, const char* select, const std::string& codigo, int desde,
                                                 bool conSuplemento) {
  OpenSQL(q, {select}, {{"TARIFAHOTEL_", codigo}, {"FECHA_INI", SqlDate{TDateTime(desde)}}});
  std::vector<TTarifaGuardada::Precio> precios;
  for (; !q.Eof(); q.Next()) {
    TTarifaGuardada::Precio p;
    int i = 0;
    p.tipo = q.Fields(i++).AsString();
    p.regimen = q.Fields(i++).AsString();
    if (conSuplemento) p.suplemento = q.Fields(i++).AsString();
    p.dia = q.Fields(i++).AsDateTime();
    p.precio = q.Fields(i).AsFloat();
    precios.push_back(std::move(p));
  }
  q.Close();
  return precios;
}

}  // namespace

TTarifaGuardada::TTarifaGuardada() : tarifa_(std::make_unique<TTarifaCorvana>()) {}
TTarifaGuardada::~TTarifaGuardada() = default;

bool TTarifaGuardada::Cargar(TIBQuery& q, const std::string& codigo, int desde) {
  desde_ = desde;
  tarifa_->SetCodigo(codigo);
  existe_ = tarifa_->Consultar(q) > 0;
  if (!existe_) return false;
  {
    TIBQuery listas(q.Database(), q.Transaction());
    for (const auto& o : tarifa_->Ofertas) {
      o->CargarSuplementos(listas);
      o->CargarTiposHabitacion(listas);
      o->CargarRegimenes(listas);
      o->CargarClientes(listas);
      o->ListasCargadas = true;
    }
  }
  tarifa_->CargarCondicionesDiaIntervalo(q, TDateTime(desde), 0, false, TTarifaCorvana::FechaBaja::ComoSeLeyo);
  condiciones_ = std::move(tarifa_->CondicionesDia);
  tarifa_->CondicionesDia.clear();
  const std::string& codigoLeido = tarifa_->TARIFAHOTEL_;
  estancia_ = LeerPrecios(
      q,
      "SELECT P.TIPOHABITACION_, P.REGIMEN_, P.DIA, P.PRECIO FROM PRECIODIA_ESTANCIA P "
      "JOIN TIPOHABITACION T ON T.TIPOHABITACION_=P.TIPOHABITACION_ JOIN REGIMEN R ON R.REGIMEN_=P.REGIMEN_ "
      "WHERE P.TARIFAHOTEL_=:TARIFAHOTEL_ AND P.DIA>=:FECHA_INI ORDER BY P.TIPOHABITACION_, P.REGIMEN_, P.DIA",
      codigoLeido, desde, false);
  suplementos_ = LeerPrecios(
      q,
      "SELECT P.TIPOHABITACION_, P.REGIMEN_, P.SUPLEMENTO_, P.DIA, P.PRECIO FROM PRECIODIA_SUPLEMENTO P "
      "JOIN TIPOHABITACION T ON T.TIPOHABITACION_=P.TIPOHABITACION_ JOIN REGIMEN R ON R.REGIMEN_=P.REGIMEN_ "
      "JOIN SUPLEMENTO S ON S.SUPLEMENTO_=P.SUPLEMENTO_ WHERE P.TARIFAHOTEL_=:TARIFAHOTEL_ AND P.DIA>=:FECHA_INI "
      "ORDER BY P.TIPOHABITACION_, P.REGIMEN_, P.SUPLEMENTO_, P.DIA",
      codigoLeido, desde, true);
  return true;
}

namespace {

// The codes of every rate, as the database compares them.
struct CodigosTarifas {
  std::set<std::string, std::less<>> codigos;
};

// The VAT types by code.
struct Ivas {
  std::map<int32_t, std::unique_ptr<TIva>> porCodigo;
};

// The settings the booking site reads on every call, as the settings store
// gave them.
struct AjustesWeb {
  int ivaEstancia = 10;
  bool asignarHabitaciones = true;
};

// Whether the store reads CONFIG of q's database, whose change counter then
// says when the settings may have changed.
bool LeeLaBaseDe(const TConfigAlmacen& config, TIBQuery& q) {
  const TDBSettingsStorage* storage = config.GetStorageHotel();
  return storage && storage->Database().DatabaseName == q.Database().DatabaseName;
}

// What a kept rate is made from: its row with the channel board, its barred
// sellers, its offers with their four lists, its day conditions and prices
// with the types, boards and supplements they join. The customers count only
// for a rate with offers (an offer's list joins the customers that exist).
TablasVigiladas TablasDeTarifa(const TTarifaGuardada& t) {
  static const TablasVigiladas sinOfertas =
      Tablas({"TARIFA_HOTEL", "REGIMEN", "USR_BLOQ_TARIFA", "VENDEDOR", "TARIFAHOTEL_OFERTAS", "OFERTA_HOTEL",
              "CONDICIONESDIA_TARIFA", "TIPOHABITACION", "PRECIODIA_ESTANCIA", "PRECIODIA_SUPLEMENTO", "SUPLEMENTO"});
  static const TablasVigiladas ofertas = Tablas(
      {"OFERTAHOTEL_SUPLEMENTOS", "OFERTAHOTEL_TIPOSHAB", "OFERTAHOTEL_REGIMENES", "OFERTAHOTEL_CLIENTES", "CLIENTE"});
  return t.Existe() && t.Tarifa().Ofertas.empty() ? sinOfertas : sinOfertas | ofertas;
}

}  // namespace

std::shared_ptr<const TTarifaGuardada> TarifaGuardada(TIBQuery& q, const std::string& codigo) {
  const std::shared_ptr<TDatosGuardados> datos = DatosGuardados(q, Date());
  if (!datos) return nullptr;
  // Only rates that exist are kept, so that the keys stay few whatever
  // codes callers ask for.
  static const TablasVigiladas tablaTarifas = Tablas({"TARIFA_HOTEL"});
  const auto tarifas = datos->Parte<CodigosTarifas>("tarifas", tablaTarifas, q, [](TIBQuery& query) {
    auto t = std::make_shared<CodigosTarifas>();
    for (OpenSQL(query, {"SELECT TARIFAHOTEL_ FROM TARIFA_HOTEL"}); !query.Eof(); query.Next())
      t->codigos.emplace(ClaveBase(query.Fields(0).AsString()));
    query.Close();
    return std::shared_ptr<const CodigosTarifas>(std::move(t));
  });
  const std::string clave(ClaveBase(codigo));
  if (!tarifas->codigos.count(clave)) return nullptr;
  const int desde = datos->Dia() - kNochesGuardadasAtras;
  const auto tarifa = datos->Parte<TTarifaGuardada>("tarifa " + clave, TablasDeTarifa, q, [&](TIBQuery& query) {
    auto t = std::make_shared<TTarifaGuardada>();
    t->Cargar(query, clave, desde);
    return std::shared_ptr<const TTarifaGuardada>(std::move(t));
  });
  // A rate deleted since its code was read: the counter has moved on, and
  // this call reads the tables.
  return tarifa->Existe() ? tarifa : nullptr;
}

int ConsultarIvaGuardado(TIBQuery& q, TIva& iva) {
  const std::shared_ptr<TDatosGuardados> datos = DatosGuardados(q, Date());
  if (!datos) return iva.Consultar(q);
  static const TablasVigiladas tablaIva = Tablas({"IVA"});
  const auto ivas = datos->Parte<Ivas>("iva", tablaIva, q, [](TIBQuery& query) {
    auto todos = std::make_shared<Ivas>();
    for (OpenSQL(query, {"SELECT * FROM IVA"}); !query.Eof(); query.Next()) {
      auto i = std::make_unique<TIva>();
      i->CargarDeDataSet(query);
      todos->porCodigo[i->GetCodigo()] = std::move(i);
    }
    query.Close();
    return std::shared_ptr<const Ivas>(std::move(todos));
  });
  const auto it = ivas->porCodigo.find(iva.GetCodigo());
  if (it == ivas->porCodigo.end()) return 0;
  iva.Copiar(*it->second);
  return 1;
}

namespace {

// The kept settings of `config`, when it reads q's database and that
// database keeps what it reads; null otherwise.
std::shared_ptr<const AjustesWeb> AjustesWebGuardados(TIBQuery& q, TConfigAlmacen& config) {
  const std::shared_ptr<TDatosGuardados> datos = LeeLaBaseDe(config, q) ? DatosGuardados(q, Date()) : nullptr;
  if (!datos) return nullptr;
  // Made after the counter was read, so never from settings older than it.
  static const TablasVigiladas tablaConfig = Tablas({"CONFIG"});
  return datos->Parte<AjustesWeb>("ajustes", tablaConfig, q, [&config](TIBQuery&) {
    return std::make_shared<const AjustesWeb>(
        AjustesWeb{config.GetIVAEstancia(), config.GetAsignarHabReservasHotelWeb()});
  });
}

}  // namespace

int CodigoIvaEstanciaGuardado(TIBQuery& q, TConfigAlmacen* config) {
  if (!config) return 10;
  const std::shared_ptr<const AjustesWeb> ajustes = AjustesWebGuardados(q, *config);
  return ajustes ? ajustes->ivaEstancia : config->GetIVAEstancia();
}

bool AsignarHabReservasWebGuardado(TIBQuery& q, TConfigAlmacen& config) {
  const std::shared_ptr<const AjustesWeb> ajustes = AjustesWebGuardados(q, config);
  return ajustes ? ajustes->asignarHabitaciones : config.GetAsignarHabReservasHotelWeb();
}
