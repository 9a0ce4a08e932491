#include "erp/documents/documento.h"

#include <cmath>
#include <sstream>

#include "customers/tarjetafidelizacion.h"
#include "erp/articles/articulo.h"
#include "erp/articles/familia.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/ficherosdocumento.h"
#include "erp/documents/lineaalmacen.h"
#include "erp/invoices/facturadirectaentrada.h"
#include "erp/invoices/facturadirectasalida.h"
#include "erp/invoices/facturaentradaalmacen.h"
#include "erp/invoices/facturasalidaalmacen.h"
#include "erp/documents/ticketbai.h"
#include "erp/pos/ticket.h"
#include "platform/errors.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "foundation/vistapaths.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/picture.h"

TDocumento::TDocumento() : Serie(std::make_unique<TSerie>()) {}

TDocumento::~TDocumento() = default;

void TDocumento::NoDisponible(const char* op) const {
  throw Exception(NombreClase + "." + op + ": operaci\xC3\xB3n no disponible");
}

void TDocumento::ExigirCabecera(int filas, const std::string& documento) {
  if (filas == 0) throw Exception(documento + " no est\xC3\xA1 en la base de datos: no se ha guardado nada");
}

void TDocumento::SetFirma(std::unique_ptr<TPicture> p) { Firma = std::move(p); }

void TDocumento::SetTicketBai(std::unique_ptr<TTicketBai> t) { TicketBai = std::move(t); }

TTicketBai& TDocumento::CrearTicketBai(int32_t id) {
  TicketBai = std::make_unique<TTicketBai>();
  TicketBai->SetId(id);
  return *TicketBai;
}

void TDocumento::Guardar(TIBSQL& sql) {
  TIBQuery query(sql.Database(), sql.Transaction());
  CalcularTotales(query);
  if (Nuevo) Insertar(sql);
  else Actualizar(sql);
}

void TDocumento::LimpiarFirma() {
  Firma.reset();
  FechaFirma = 0;
  if (auto* f = dynamic_cast<TFacturaDirecta*>(this)) f->GetFacturaDocumento().LimpiarFirma();
}

void TDocumento::CargarFirma(TDataSet& ds, const std::string& campoImagen, const std::string& campoFecha) {
  if (TField* f = ds.FindField(campoImagen)) {
    if (!f->IsNull()) {
      std::istringstream in(f->AsBytes());
      std::unique_ptr<TPicture> leida = CargarImagenDeStream(in);
      if (!Firma) Firma = std::make_unique<TPicture>();
      *Firma = *leida;
    } else {
      Firma.reset();
    }
  }
  if (TField* f = ds.FindField(campoFecha)) {
    if (!f->IsNull()) FechaFirma = f->AsDateTime();
  }
}

void TDocumento::GuardarFirma(TIBSQL& sql, const std::string& paramImagen, const std::string& paramFecha) {
  if (Firma) sql.ParamByName(paramImagen).SetBlob(Firma->Bytes());
  else sql.ParamByName(paramImagen).Clear();
  if (std::trunc(FechaFirma.Val) <= 0) sql.ParamByName(paramFecha).Clear();
  else sql.ParamByName(paramFecha).SetDateTime(FechaFirma);
}

int TDocumento::GuardarTicketBaiId(TIBSQL& sql) {
  const bool venta = dynamic_cast<TFacturaSalidaAlmacen*>(this) || dynamic_cast<TFacturaDirectaSalida*>(this);
  const bool compra = dynamic_cast<TFacturaEntradaAlmacen*>(this) || dynamic_cast<TFacturaDirectaEntrada*>(this);
  if (!venta && !compra) return 0;
  if (venta) {
    SetSQL(sql, {"UPDATE FACTURA SET TICKETBAI_ID = :TICKETBAI_ID WHERE FACTURA_ = :FACTURA_ AND SERIE_ = :SERIE_"});
    sql.ParamByName("SERIE_").SetInteger(Serie->GetSerie());
  } else {
    SetSQL(sql, {"UPDATE FACTURACOMPRA SET TICKETBAI_ID = :TICKETBAI_ID WHERE FACTURA_ = :FACTURA_ AND "
                 "SERIEFAC_ = :SERIEFAC_"});
    sql.ParamByName("SERIEFAC_").SetInteger(Serie->GetSerie());
  }
  BindParams(sql, {{"TICKETBAI_ID", TicketBaiId}, {"FACTURA_", Numero}});
  return ExecSQL(sql);
}

namespace {

// Whole steps of `porPaso` in `importe` times the points of a step. A card
// type or rule without an amount per step earns nothing (there is no step to
// count).
int32_t Puntos(double importe, double porPaso, int32_t puntosPorPaso) {
  if (porPaso == 0) return 0;
  return int32_t(std::trunc(importe / porPaso)) * puntosPorPaso;
}

// A line's amount for the loyalty points: line amount, VAT, VAT of its fees,
// surcharge and surcharge of its fees.
double ImporteLinea(const TLineaAlmacen& l) {
  return l.IMPORTETOTAL + l.CUANTIAIVA + l.IMPIVA_TASAS + l.RECARGO + l.IMPRECARGO_TASAS;
}

// Lines of the loyalty article itself never earn points.
bool Cuenta(const TLineaAlmacen& l) { return l.GetArticulo().GetCodigo() != "^FIDE"; }

}  // namespace

int TDocumento::CalcularPuntosFidelizacion(TIBQuery& query, TTarjetaFidelizacion& tarjeta) {
  const TTipoTarjetaFidelizacion& tipo = tarjeta.GetTipoTarjeta();
  auto R = [](double x) { return Redondear(2, x); };

  auto* albaran = dynamic_cast<TAlbaranVenta*>(this);
  if (!albaran) {
    // Tickets and point-of-sale invoices take no amount from their lines, so
    // they earn nothing; other documents earn nothing either.
    return 0;
  }
  if (R(Total) < tipo.FIDE_TT_IMP_MIN_VENTA) return 0;

  int32_t puntos = 0;
  if (tipo.FIDE_TT_TODOS_ART) {
    double suma = 0;
    for (int32_t i = 0; i < albaran->GetNumLineas(); ++i) {
      const TLineaAlmacen& l = albaran->GetLinea(i);
      if (Cuenta(l)) suma += ImporteLinea(l);
    }
    puntos = Puntos(R(suma), tipo.FIDE_TT_IMPORTE_ACUM, tipo.FIDE_TT_PUNTOS_ACUM);
  } else {
    for (int32_t i = 0; i < albaran->GetNumLineas(); ++i) {
      const TLineaAlmacen& l = albaran->GetLinea(i);
      if (!Cuenta(l)) continue;
      const TArticulo& art = l.GetArticulo();
      std::unique_ptr<TDetalleTjtaFidelizacion> regla = tipo.BuscarDetalleAplicable(
          query, art.GetCodigo(), art.GetSubFamilia().GetCodigo(), art.GetCodigoMarca(), Fecha);
      if (!regla) continue;
      const double importe = R(ImporteLinea(l));
      if (regla->FIDE_TT_PTOS_ACUM != 0 && regla->FIDE_TT_IMP_ACUM != 0)
        puntos += Puntos(importe, regla->FIDE_TT_IMP_ACUM, regla->FIDE_TT_PTOS_ACUM);
      else
        puntos += Puntos(importe, tipo.FIDE_TT_IMPORTE_ACUM, tipo.FIDE_TT_PUNTOS_ACUM);
    }
  }
  MovimientoPuntos += puntos;
  return 0;
}
