#include "erp/documents/lineaalmacen.h"

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/grupo.h"
#include "erp/articles/kit.h"
#include "erp/articles/tasa.h"
#include "erp/documents/documento.h"
#include "erp/documents/entradaalmacen.h"
#include "erp/documents/salidaalmacen.h"
#include "erp/articles/vendedor.h"
#include "erp/articles/menutpv.h"
#include "platform/picture.h"
#include "platform/stringlist.h"

TLineaAlmacen::TLineaAlmacen()
    : almacen_(std::make_unique<TAlmacen>()),
      imagen_(std::make_unique<TPicture>()),
      textoAmpliado_(std::make_unique<TStringList>()) {
  CANTIDAD = 1;
  IVA = 0;
  PorRecargo = 0;
}

TLineaAlmacen::~TLineaAlmacen() {
  entrada_ = nullptr;
  salida_ = nullptr;
  LimpiarReferencias();
}

void TLineaAlmacen::CalcularImportes() {}
int TLineaAlmacen::CargarLinea(TIBQuery&, bool) { return 0; }
int TLineaAlmacen::Reservado8() { return 0; }
void TLineaAlmacen::Reservado11() {}

void TLineaAlmacen::SetSalidaAlmacen(TSalidaAlmacen* doc) {
  salida_ = doc;
  entrada_ = nullptr;
  Propietario = doc;
  PropietarioEntrada = nullptr;
}

void TLineaAlmacen::SetEntradaAlmacen(TEntradaAlmacen* doc) {
  entrada_ = doc;
  salida_ = nullptr;
  PropietarioEntrada = doc;
  Propietario = nullptr;
}

void TLineaAlmacen::SetTasa(std::unique_ptr<TTasa> tasa) { tasa_ = std::move(tasa); }

int TLineaAlmacen::LimpiarReferencias() {
  const int n = int(referencias_.size());
  for (auto& ref : referencias_) {
    if (!ref) continue;
    ref->salida_ = nullptr;
    ref->entrada_ = nullptr;
    ref->Documento.reset();
  }
  referencias_.clear();
  return n;
}

TLineaAlmacen& TLineaAlmacen::Copiar(const TLineaAlmacen& o) {
  if (&o == this) return *this;
  // The sale-line part: the article with its selected variant and what was
  // chosen with it, the kit and the set menu as copies of their own.
  GetArticulo().Copiar(o.GetArticulo());
  GetArticulo().CopiarEleccion(o.GetArticulo());
  Kit = o.Kit ? o.Kit->Clonar() : nullptr;
  EsKit = o.EsKit;
  Menu.reset();
  if (o.Menu) {
    Menu = std::make_unique<TMenuTPV>();
    Menu->Copiar(*o.Menu);
  }
  EsMenu = o.EsMenu;
  GetVendedor().Asignar(o.GetVendedor());
  ParteDeMenu = o.ParteDeMenu;
  CONCEPTO = o.CONCEPTO;
  TLineaVenta::CANTIDAD = o.TLineaVenta::CANTIDAD;
  PRECIO = o.PRECIO;
  BASE = o.BASE;
  COMENTARIO = o.COMENTARIO;
  IMPORTETOTAL = o.IMPORTETOTAL;
  DTO = o.DTO;
  IMPDTO = o.IMPDTO;
  CUANTIADTO = o.CUANTIADTO;
  HORA = o.HORA;
  IVA = o.IVA;
  CUANTIAIVA = o.CUANTIAIVA;
  PorRecargo = o.PorRecargo;
  RECARGO = o.RECARGO;
  ENOFERTA = o.ENOFERTA;
  INVITACION = o.INVITACION;
  BULTOSLIN = o.BULTOSLIN;
  COMANDAIMPRESA = o.COMANDAIMPRESA;
  UDS_COMANDA = o.UDS_COMANDA;
  ACTCOM = o.ACTCOM;
  NUM_LIN_ART = o.NUM_LIN_ART;
  TLineaVenta::CAJAS = o.TLineaVenta::CAJAS;
  SERIE_TICKET = o.SERIE_TICKET;
  NUM_TICKET = o.NUM_TICKET;
  TieneTicket = o.TieneTicket;
  RAPEL_GENERADO = o.RAPEL_GENERADO;
  RAPEL_CODIGO = o.RAPEL_CODIGO;
  ORDENVIADO = o.ORDENVIADO;
  LIN_ANULADA = o.LIN_ANULADA;
  LineaAnulada = o.LineaAnulada;
  ID_TERMINAL_LIN = o.ID_TERMINAL_LIN;
  OfertaAplicada = o.OfertaAplicada;
  TFIDE_PUNTOS_CANJEADOS = o.TFIDE_PUNTOS_CANJEADOS;
  CITA_ = o.CITA_;
  ARTCARGAUTO = o.ARTCARGAUTO;
  ESTADO_ART = o.ESTADO_ART;
  CODTARIFA = o.CODTARIFA;
  PORCOMISION = o.PORCOMISION;
  COMISION = o.COMISION;
  CODBARRAS = o.CODBARRAS;
  // The stock-line part.
  almacen_->Copiar(*o.almacen_);
  CANT_SERVIDA = o.CANT_SERVIDA;
  CANT_PEDIDA = o.CANT_PEDIDA;
  CANT_COMPRADA = o.CANT_COMPRADA;
  DTO2 = o.DTO2, IMPDTO2 = o.IMPDTO2;
  DTO3 = o.DTO3, IMPDTO3 = o.IMPDTO3;
  DTO4 = o.DTO4, IMPDTO4 = o.IMPDTO4;
  PORRETENCION = o.PORRETENCION, IMPRETENCION = o.IMPRETENCION;
  CAJAS = o.CAJAS;
  num_lin_pedido = o.num_lin_pedido;
  indicar_sernum_alb = o.indicar_sernum_alb, indicar_num_alb = o.indicar_num_alb, indicar_ref_alb = o.indicar_ref_alb;
  IMPORTETASAS = o.IMPORTETASAS;
  IVA_TASAS = o.IVA_TASAS, IMPIVA_TASAS = o.IMPIVA_TASAS;
  RECARGO_TASAS = o.RECARGO_TASAS, IMPRECARGO_TASAS = o.IMPRECARGO_TASAS;
  descripcion_tasa = o.descripcion_tasa;
  porcentaje_tasa = o.porcentaje_tasa, importe_tasa = o.importe_tasa;
  *imagen_ = *o.imagen_;
  Desglosada = o.Desglosada;
  tarifa = o.tarifa;
  RETO_TIPOPER = o.RETO_TIPOPER;
  PERIOD_INI = o.PERIOD_INI, PERIOD_FIN = o.PERIOD_FIN;
  *textoAmpliado_ = *o.textoAmpliado_;
  if (o.tasa_) {
    if (!tasa_) tasa_ = std::make_unique<TTasa>();
    tasa_->Copiar(*o.tasa_);
  } else {
    tasa_.reset();
  }
  SERVIDO = o.SERVIDO, PEDIDO = o.PEDIDO, COMPRADO = o.COMPRADO;
  REF_CONTRATO_EMI = o.REF_CONTRATO_EMI, FECHA_CONTRATO_EMI = o.FECHA_CONTRATO_EMI;
  REF_OPE_EMI = o.REF_OPE_EMI, FECHA_OPE_EMI = o.FECHA_OPE_EMI;
  REF_CONTRATO_REC = o.REF_CONTRATO_REC, FECHA_CONTRATO_REC = o.FECHA_CONTRATO_REC;
  REF_OPE_REC = o.REF_OPE_REC, FECHA_OPE_REC = o.FECHA_OPE_REC;
  REF_EXPEDIENTE = o.REF_EXPEDIENTE, FECHA_EXPEDIENTE = o.FECHA_EXPEDIENTE;
  INFO_ADICIONAL = o.INFO_ADICIONAL;
  return *this;
}
