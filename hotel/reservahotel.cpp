#include "hotel/reservahotel.h"

#include <cfenv>
#include <cmath>
#include <cstdlib>

#include "customers/cliente.h"
#include "customers/subcuenta.h"
#include "erp/receivables/formapago.h"
#include "erp/receivables/vtoanticipo.h"
#include "foundation/configalmacen.h"
#include "foundation/dbfields.h"
#include "foundation/ficherosobjeto.h"
#include "foundation/serie.h"
#include "foundation/svccontext.h"
#include "foundation/vendedor.h"
#include "hotel/detallereservahotel.h"
#include "hotel/estadoreserva.h"
#include "hotel/procedenciareserva.h"
#include "hotel/tarifacorvana.h"
#include "hotel/tiporeserva.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/formats.h"

namespace {
constexpr int32_t kTipoReservaHotel = 40;

// Rounds floating-point arithmetic upward while it lives and restores
// round-to-nearest when it goes, whatever mode was in force before and
// however the scope is left.
class RedondeoHaciaArriba {
 public:
  RedondeoHaciaArriba() { std::fesetround(FE_UPWARD); }
  ~RedondeoHaciaArriba() { std::fesetround(FE_TONEAREST); }
  RedondeoHaciaArriba(const RedondeoHaciaArriba&) = delete;
  RedondeoHaciaArriba& operator=(const RedondeoHaciaArriba&) = delete;
};

// Halves away from zero, dividing and multiplying by 10^-n: under upward
// rounding this gives the same bits as the suite's other programs.
double RedondearImporte(double valor, int decimales) {
  const double paso = std::pow(10.0, -decimales);
  double escalado = valor / paso;
  escalado = valor < 0 ? escalado - 0.5 : escalado + 0.5;
  return std::trunc(escalado) * paso;
}

int DecimalesTotales(const ISesionDatos* sesion) {
  const std::string deSesion = sesion ? sesion->GetAjusteSesion("NDecimales") : std::string();
  if (!deSesion.empty()) return std::atoi(deSesion.c_str());
  TConfigAlmacen* global = GetConfigAlmacenGlobal();
  return global ? global->GetNDecimales() : 2;
}
}  // namespace

TReservaHotel::TReservaHotel()
    : Subcuenta(std::make_unique<TSubcuenta>()),
      Procedencia(std::make_unique<TProcedenciaReserva>()),
      TipoReserva(std::make_unique<TTipoReserva>()),
      EstadoReserva(std::make_unique<TEstadoReserva>()),
      Vendedor(std::make_unique<TVendedor>()),
      Tarifa(std::make_unique<TTarifaCorvana>()),
      FormaPago(std::make_unique<TFormaPago>()),
      cliente_(std::make_unique<TCliente>()) {
  NombreClase = "TReservaHotel";
  Tipo = kTipoReservaHotel;
  Cliente = cliente_.get();
  Subcuenta->SetReserva(this);
  Ficheros = std::make_unique<TConjuntoFicherosDocumento>(this, "FICHERO_RESERVA_HOT");
  const TDateTime ahora = Now();
  Fecha = ahora;
  FECHAIN = ahora;
  FECHAOUT = ahora.Val + 1;
}

TReservaHotel::~TReservaHotel() {
  Cliente = nullptr;
  LimpiarDetalles();
  LimpiarDepositos();
}

int TReservaHotel::LimpiarDepositos() {
  const int n = static_cast<int>(Depositos.size());
  Depositos.clear();
  return n;
}

void TReservaHotel::CalcularTotales(TIBQuery& query) {
  {
    const RedondeoHaciaArriba redondeo;
    if (OnAntesCalcular) OnAntesCalcular(*this);
    BASE_ESTANCIA = BASE_GASTOS = 0;
    IMPDTO_ESTANCIA = IMPDTO_GASTOS = 0;
    IMPIVA_ESTANCIA = IMPIVA_GASTOS = 0;
    IMPREC_ESTANCIA = IMPREC_GASTOS = 0;
    TOTAL_OFERTAS = 0;
    const int decimales = DecimalesTotales(DatosSesion);
    for (size_t i = 0; i < Detalles.size(); ++i) {
      TDetalleReservaHotel& linea = *Detalles[i];
      linea.NUMERO_DETALLE_ = static_cast<int32_t>(i);
      // An invoiced line keeps the stay and supplement discounts it was
      // billed with; charges may still be added to it.
      if (!linea.FACTURADA) {
        if (DTO_ESTANCIA != 0 && linea.DTO_ESTANCIA == 0) linea.DTO_ESTANCIA = DTO_ESTANCIA;
        if (DTO_SUPLEMENTOS != 0 && linea.DTO_SUPLEMENTOS == 0) linea.DTO_SUPLEMENTOS = DTO_SUPLEMENTOS;
      }
      if (DTO_GASTOS != 0 && linea.DTO_GASTOS == 0) linea.DTO_GASTOS = DTO_GASTOS;
      linea.CalcularTotales(query);
      BASE_ESTANCIA += RedondearImporte(linea.BASE_ESTANCIA, decimales);
      BASE_GASTOS += RedondearImporte(linea.BASE_GASTOS, decimales);
      IMPDTO_ESTANCIA += linea.IMPDTO_ESTANCIA;
      IMPDTO_GASTOS += linea.IMPDTO_GASTOS;
      IMPIVA_ESTANCIA += linea.IMPIVA_ESTANCIA;
      IMPIVA_GASTOS += linea.IMPIVA_GASTOS;
      IMPREC_ESTANCIA += linea.IMPREC_ESTANCIA;
      IMPREC_GASTOS += linea.IMPREC_GASTOS;
      TOTAL_OFERTAS += linea.TOTAL_OFERTAS;
    }
    TOTALBASE = BASE_ESTANCIA + BASE_GASTOS;
    TOTALDTO = IMPDTO_ESTANCIA + IMPDTO_GASTOS;
    TOTALIVA = IMPIVA_ESTANCIA + IMPIVA_GASTOS;
    TOTALRECARGO = IMPREC_ESTANCIA + IMPREC_GASTOS;
    Total = TOTALBASE + TOTALIVA + TOTALRECARGO;
    TOTALIVA = Total - TOTALBASE - TOTALRECARGO;
    TOTALRECARGO = Total - TOTALBASE - TOTALIVA;
  }
  if (OnCambio) OnCambio(*this);
}

int TReservaHotel::Eliminar(TIBSQL& sql) {
  const int filas =
      ExecSQL(sql, {"DELETE FROM RESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_"},
              {{"TIPO_", kTipoReservaHotel}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  Nuevo = 0;
  Modificado = 0;
  return filas;
}

int TReservaHotel::Insertar(TIBSQL&) {
  throw Exception("No es posible guardar la reserva: operación no disponible.");
}

int TReservaHotel::Actualizar(TIBSQL&) {
  throw Exception("No es posible guardar la reserva: operación no disponible.");
}

void TReservaHotel::CargarDeDataSet(TDataSet& ds) {
  ReadIfPresent(ds, "fechareserva", Fecha);
  ReadIfPresent(ds, "fechain", FECHAIN);
  ReadIfPresent(ds, "fechaout", FECHAOUT);
  ReadIfPresent(ds, "titular", TITULAR);
  ReadYesNoIfPresent(ds, "anulada", ANULADA);
  ReadYesNoIfPresent(ds, "forzar_cupo", FORZAR_CUPO);
  ReadYesNoIfPresent(ds, "por_cupo", POR_CUPO);
  ReadYesNoIfPresent(ds, "CHECKIN", CHECKIN);
  TField* serieOrigen = ds.FindField("SERIE_ORIGEN_");
  TField* numeroOrigen = ds.FindField("RESERVAHOTEL_ORIGEN_");
  if (serieOrigen && numeroOrigen) {
    if (serieOrigen->IsNull() || numeroOrigen->IsNull()) {
      ReservaOrigen.reset();
    } else {
      if (!ReservaOrigen) ReservaOrigen = std::make_unique<TReservaHotel>();
      TField* tipoOrigen = ds.FindField("TIPO_ORIGEN_");
      ReservaOrigen->SetTipo(tipoOrigen && !tipoOrigen->IsNull() ? tipoOrigen->AsInteger() : kTipoReservaHotel);
      ReservaOrigen->GetSerie()->SetSerie(serieOrigen->AsInteger());
      ReservaOrigen->SetNumero(numeroOrigen->AsInteger());
    }
  }
}

int TReservaHotel::Cargar(TIBQuery& query) {
  // Everything is read through a query of our own on the caller's database
  // and transaction: the caller's query (possibly open on a list of
  // reservations it is walking) is left as it was.
  TIBQuery propia(query.Database(), query.Transaction());
  OpenSQL(propia,
          {"SELECT * FROM RESERVA_HOTEL WHERE TIPO_=:TIPO_ AND SERIE_=:SERIE_ AND RESERVAHOTEL_=:RESERVAHOTEL_"},
          {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  const int filas = propia.RecordCount();
  if (filas > 0) {
    propia.First();
    CargarDeDataSet(propia);
  }
  propia.Close();
  if (filas > 0) {
    CargarDetalles(propia);
    Nuevo = 0;
    Modificado = 0;
  }
  return filas;
}

void TReservaHotel::LimpiarDetalles() { Detalles.clear(); }

int TReservaHotel::CargarDetalles(TIBQuery& query) {
  LimpiarDetalles();
  OpenSQL(query,
          // Outer joins: a line whose room type or board is no longer on
          // file is still loaded (an update would otherwise delete it).
          {"SELECT D.*, T.*, H.*, RG.* FROM DETALLERESERVA_HOTEL D ",
           "LEFT OUTER JOIN TIPOHABITACION T ON T.TIPOHABITACION_=D.TIPOHABITACION_",
           "LEFT OUTER JOIN HABITACION H ON H.HABITACION_=D.HABITACION_",
           "LEFT OUTER JOIN REGIMEN RG ON RG.REGIMEN_=D.REGIMEN_",
           "WHERE D.TIPO_=:TIPO_ AND D.SERIE_=:SERIE_ AND D.RESERVAHOTEL_=:RESERVAHOTEL_",
           "ORDER BY D.NUMERO_DETALLE_ ASC"},
          {{"TIPO_", Tipo}, {"SERIE_", Serie->GetSerie()}, {"RESERVAHOTEL_", Numero}});
  for (query.First(); !query.Eof(); query.Next()) {
    Detalles.push_back(std::make_unique<TDetalleReservaHotel>());
    TDetalleReservaHotel& linea = *Detalles.back();
    linea.CargarDeDataSet(query);
    linea.Reserva = this;
  }
  const int filas = query.RecordCount();
  query.Close();
  return filas;
}

std::string TReservaHotel::GetDescripcion() {
  return Format("Reserva : %0.4d/%0.7d", Serie->GetSerie(), Numero);
}
