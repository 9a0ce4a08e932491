// The point-of-sale invoice's lines: reading them back from LINEAFACTURA
// (set menus, kits, variants, extras) and the stock they move.
#include <cmath>
#include <memory>
#include <string>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/bono.h"
#include "erp/articles/combinado.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/grupo.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/pack.h"
#include "erp/articles/proveedor.h"
#include "erp/documents/lineaventa.h"
#include "erp/documents/vendedor.h"
#include "erp/invoices/facturatpv.h"
#include "erp/pos/caja.h"
#include "erp/pos/menutpv.h"
#include "foundation/dbfields.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace {

std::string Texto(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).AsString(); }
int32_t Entero(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).AsInteger(); }
double Real(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).AsFloat(); }
bool Nulo(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).IsNull(); }

// The property-value rows of one stored line (of one dish of it, when
// `plato`) make one variant of `articulo`: an equal variant it has is
// selected, else the new one is added with its stock rows. Leaves the row
// before the next one.
void LeerVariante(TIBQuery& fila, TIBQuery& consulta, TArticulo& articulo, bool plato) {
  if (Nulo(fila, "PROPIEDAD_")) return;  // stored without property values
  auto v = std::make_unique<TDesglose>();
  v->Desglose = Entero(fila, "DESGLOSE_");
  const int32_t linea = Entero(fila, "NUM_LIN");
  const std::string codigo = Texto(fila, "ARTICULO_");
  while (!fila.Eof() && Entero(fila, "NUM_LIN") == linea && (!plato || Texto(fila, "ARTICULO_") == codigo)) {
    TValorPropiedad& valor = v->Valores.emplace_back();
    TPropiedad& p = valor.PropiedadPropia();
    p.SetCodigo(Texto(fila, "PROPIEDAD_"));
    const int32_t i = articulo.Propiedades.BuscarPropiedad(p);
    if (i >= 0) valor.NombrarPropiedad(*articulo.Propiedades.GetPropiedad(i));
    valor.Valor = Texto(fila, "VALOR_");
    valor.Descripcion = Texto(fila, "VALOR_LIN");
    valor.Desglose = v.get();
    fila.Next();
  }
  articulo.GetDesgloses().SeleccionarOAgregar(consulta, std::move(v));
  if (!fila.Eof()) fila.Prior();
}

// The extra rows that follow, referring to the same row (NUM_LIN_REF), for
// `portador`. Moves past them; at least past the current row.
void LeerExtras(TIBQuery& fila, TLineaVenta& linea, TArticulo* portador) {
  if (Nulo(fila, "NUM_LIN_REF")) {
    fila.Next();
    return;
  }
  const int32_t referencia = Entero(fila, "NUM_LIN_REF");
  while (!fila.Eof() && !Nulo(fila, "NUM_LIN_REF") && Entero(fila, "NUM_LIN_REF") == referencia) {
    if (portador) linea.CargarExtra(fila, *portador);
    fila.Next();
  }
}

void LeerPlato(TIBQuery& fila, TIBQuery& consulta, TArticulo& plato) {
  plato.SetCodigo(Texto(fila, "ARTICULO_"));
  plato.SetNombre(Texto(fila, "CONCEPTO"));
  plato.GetMagnitud().SetCodigo(Texto(fila, "MAGNITUD_"));
  plato.GetIvaVenta().SetCodigo(Entero(fila, "IVA_"));
  plato.GetSubFamilia().SetCodigo(Texto(fila, "SUBFAMILIA_"));
  plato.GetFamilia().SetCodigo(Texto(fila, "FAMILIA_"));
  plato.GetProveedor().SetCodigo(Texto(fila, "PROVEEDOR_"));
  plato.SetPrecioCoste(Real(fila, "PRECIOCOSTE"));
  plato.SetComentario(Texto(fila, "COMENTARIO"));
  plato.SetOrdArt(int16_t(Entero(fila, "LORDART")));
  plato.SetPosComensal(Entero(fila, "POSCOMENSAL"));
  plato.IncPrecio = Real(fila, "INCEXTRA");
  plato.SetFactor(Real(fila, "FACTORV"));
  const double cantidad = Real(fila, "CANTIDAD");
  plato.CantidadElegida = cantidad == 0 ? 1 : cantidad;
  plato.SetAfectaStock(Texto(fila, "AFECTA_STOCK") == "S");
  plato.CargarPropiedades(consulta);
  if (!plato.Propiedades.Vacio()) LeerVariante(fila, consulta, plato, true);
}

// The set menu of the line on its row, with its groups and dishes from the
// rows that follow. Leaves the row after the menu's last one.
void LeerMenu(TIBQuery& fila, TIBQuery& consulta, TLineaVenta& linea) {
  auto menu = std::make_unique<TMenuTPV>();
  menu->SetCodigo(Texto(fila, "CODIGOMENU"));
  menu->SetNombre(Texto(fila, "CONCEPTO"));
  menu->SetPrecio(Real(fila, "PRECIO"));
  TMenuTPV& m = *menu;
  linea.Menu = std::move(menu);
  linea.EsMenu = true;
  if (!fila.Eof()) fila.Next();
  for (int32_t g = 0; !fila.Eof(); ++g) {
    if (Texto(fila, "CODIGOMENU") != m.GetCodigo() || Nulo(fila, "GRUPO")) break;
    TGrupo& grupo = m.NuevoGrupo();
    grupo.SetOrdGrupo(g);
    grupo.SetDescripcion(Texto(fila, "GRUPO"));
    TArticulo* plato = nullptr;
    while (!fila.Eof() && Texto(fila, "GRUPO") == grupo.Descripcion) {
      if (Entero(fila, "ESEXTRA") == 0) {
        plato = &grupo.NuevoArticulo();
        LeerPlato(fila, consulta, *plato);
      }
      if (fila.Eof() || Entero(fila, "ESEXTRA") == 0)
        fila.Next();
      else
        LeerExtras(fila, linea, plato);
    }
  }
}

// The combination, else pack, else voucher the line stands for, if any.
void LeerKit(TIBQuery& fila, TIBQuery& consulta, TLineaVenta& linea) {
  std::unique_ptr<TKit> candidatos[] = {std::make_unique<TCombinado>(), std::make_unique<TPack>(),
                                        std::make_unique<TBono>()};
  candidatos[0]->SetCodigo(Texto(fila, "COMBINADO_"));
  candidatos[1]->SetCodigo(Texto(fila, "ARTICULO_"));
  candidatos[2]->SetCodigo(Texto(fila, "ARTICULO_"));
  for (auto& kit : candidatos) {
    if (!kit->Existe(consulta)) continue;
    kit->Consultar(consulta);
    linea.Kit = std::move(kit);
    linea.EsKit = true;
    return;
  }
}

// The line's own columns of its row.
void LeerColumnasLinea(TIBQuery& fila, TIBQuery& consulta, TLineaVenta& l) {
  TArticulo& art = l.GetArticulo();
  ReadIfPresent(fila, "ID_TERMINAL_LIN", l.ID_TERMINAL_LIN);
  l.SetConcepto(Texto(fila, "CONCEPTO"));
  art.SetFactor(Real(fila, "FACTORV"));
  art.GetIvaVenta().SetCodigo(Entero(fila, "IVA_"));
  art.GetIvaVenta().Consultar(consulta);
  l.GetVendedor().SetVendedor(Texto(fila, "VENDEDOR_"));
  l.GetVendedor().SetNombre(Texto(fila, "NOMVENDEDOR"));
  l.SetComentario(Texto(fila, "COMENTARIO"));
  l.SetDto(Real(fila, "DTO"));
  l.SetCuantiaDto(Real(fila, "CUANTIADTO"));
  l.SetCantidad(Real(fila, "CANTIDAD"));
  l.SetInvitacion(Texto(fila, "INVITACION") == "S");
  l.SetPrecio(Real(fila, "PRECIO"));
  l.SetEnOferta(Texto(fila, "ENOFERTA") == "S");
  art.SetPrecioCoste(Real(fila, "PRECIOCOSTE"));
  l.SetBase(Real(fila, "BASE"));
  l.SetPorIva(Real(fila, "IVA"));
  l.SetCuantiaIva(Real(fila, "CUANTIAIVA"));
  l.SetHora(fila.FieldByName("HORA").AsDateTime());
  l.SetCuantiaRecargo(Real(fila, "RECARGO"));
  if (l.BASE != 0) l.SetPorRecargo(std::fabs(l.RECARGO / l.BASE) * 100);
  l.SetPorComision(Real(fila, "PORCOMISION"));
  if (!Nulo(fila, "CODBARRAS")) l.SetCodBarras(Texto(fila, "CODBARRAS"));
  l.SetCajas(Real(fila, "CAJAS"));
  art.SetOrdArt(int16_t(Entero(fila, "LORDART")));
  art.SetPosComensal(Entero(fila, "POSCOMENSAL"));
  l.ESTADO_ART = Entero(fila, "ESTADO_ART");
  ReadIfPresent(fila, "RAPEL_GENERADO", l.RAPEL_GENERADO);
  ReadIfPresent(fila, "RAPEL_CODIGO", l.RAPEL_CODIGO);
  l.SetLinAnulada(Entero(fila, "LIN_ANULADA") != 0);
}

void LeerColumnasVenta(TIBQuery& fila, TLineaVenta& l) {
  l.SetUdsComanda(Real(fila, "UDS_COMANDA"));
  l.SetArtCargaAuto(Entero(fila, "ARTCARGAUTO") > 0);
  l.SetCodTarifa(Texto(fila, "CODTARIFA"));
  l.SetPuntosCanjeados(Entero(fila, "TFIDE_PUNTOS_CANJEADOS"));
  l.TieneTicket = !Nulo(fila, "SERIE_TICKET") && !Nulo(fila, "NUM_TICKET");
  l.SERIE_TICKET = l.TieneTicket ? Entero(fila, "SERIE_TICKET") : 0;
  l.NUM_TICKET = l.TieneTicket ? Entero(fila, "NUM_TICKET") : 0;
}

}  // namespace

void TFacturaTPV::CargarLineas(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT DISTINCT L.*, V.*, A.*, M.*, AGE.ARTICULO_ AS TIENEEXTRAS, EMP.NOMBRE AS NOMVENDEDOR, O.TIPO_ AS "
           "TIPO_OFERTA",
           "FROM LINEAFACTURA L ", "LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ ",
           "LEFT OUTER JOIN MAGNITUD M ON M.MAGNITUD_=A.MAGNITUD_ ",
           "LEFT OUTER JOIN ARTGRUPOEXTRA AGE ON AGE.ARTICULO_=A.ARTICULO_ ",
           "LEFT OUTER JOIN VAL_PROP_LINEAFACTURA V ON (L.SERIE_=V.SERIE_ AND L.FACTURA_=V.FACTURA_ AND "
           "L.NUM_LIN=V.NUM_LIN)",
           "LEFT OUTER JOIN VENDEDOR EMP ON L.VENDEDOR_=EMP.VENDEDOR_", "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
           "WHERE L.FACTURA_ = :FACTURA_ AND L.SERIE_ = :SERIE_", "ORDER BY L.NUM_LIN ASC;"},
          {{"FACTURA_", Numero}, {"SERIE_", SerieCaja()}});
  if (query.RecordCount() > 0) {
    TIBQuery consulta(query.Database(), query.Transaction());
    while (!query.Eof()) LeerLinea(query, consulta);
  }
  query.Close();
}

// One line from its first row on; leaves the first row of the next line.
void TFacturaTPV::LeerLinea(TIBQuery& fila, TIBQuery& consulta) {
  auto nueva = std::make_unique<TLineaVenta>();
  TLineaVenta& l = *nueva;
  Lineas->push_back(nueva.release());
  const int32_t posicion = int32_t(Lineas->size()) - 1;
  l.SetNumLin(posicion);
  l.Propietario = this;
  TArticulo& art = l.GetArticulo();
  art.CargarDeDataSet(fila);
  LeerColumnasLinea(fila, consulta, l);
  if (!Nulo(fila, "NUM_LIN_ANULADA")) {
    const int32_t anulada = Entero(fila, "NUM_LIN_ANULADA");
    if (anulada < 0 || anulada >= posicion)
      throw Exception(Format("La l\xC3\xADnea %d de la factura %0.4d/%0.7d anula la l\xC3\xADnea %d, que no est\xC3\xA1"
                             " entre las le\xC3\xAD" "das",
                             posicion, SerieCaja(), Numero, anulada));
    l.LineaAnulada = GetLinea(anulada);
  }
  LeerColumnasVenta(fila, l);
  const bool conExtras = !Nulo(fila, "TIENEEXTRAS");
  const std::string menu = Texto(fila, "CODIGOMENU");
  const bool esMenu = menu != "0" && !menu.empty();
  if (esMenu)
    LeerMenu(fila, consulta, l);
  else
    LeerKit(fila, consulta, l);
  art.CargarPropiedades(consulta);
  if (!art.Propiedades.Vacio()) {
    art.GetDesgloses().Cargar(consulta, false);
    if (!fila.Eof()) LeerVariante(fila, consulta, art, false);
  }
  if (!esMenu) fila.Next();
  if (conExtras) art.CargarGruposExtras(consulta);
  if (!fila.Eof() && Entero(fila, "ESEXTRA") != 0) {
    LeerExtras(fila, l, &art);
    art.SetImporteExtras(art.GetImporteExtras());
  }
}

// ---------------------------------------------------------------- stock

void TFacturaTPV::AplicarStock(TIBSQL& sql) { MoverStock(sql, 1); }

void TFacturaTPV::RevertirStock(TIBSQL& sql) { MoverStock(sql, -1); }

namespace {

// Takes `cantidad` of `articulo` out of the warehouse (a negative one puts
// it back).
void Descontar(TIBSQL& sql, TAlmacen& almacen, TArticulo& articulo, double cantidad) {
  almacen.Articulo = &articulo;
  almacen.DescontarStock(sql, cantidad);
}

void DescontarExtras(TIBSQL& sql, TAlmacen& almacen, const TArticulo& portador, double c) {
  for (int32_t i = 0; i < portador.GetNumExtras(); ++i) {
    const TExtraArticulo& extra = portador.GetExtraArticulo(i);
    if (TArticulo* x = extra.GetArticulo()) Descontar(sql, almacen, *x, c * extra.Cantidad);
  }
}

// Every dish of the menu, each by its whole chosen quantity whatever the
// line's (negated when `c` is negative).
void DescontarMenu(TIBSQL& sql, TIBQuery& query, TAlmacen& almacen, const TMenuTPV& menu, double c) {
  for (int32_t g = 0; g < menu.GetNumGrupos(); ++g) {
    TGrupo& grupo = menu.GetGrupo(g);
    for (int32_t d = 0; d < grupo.GetNumArticulos(); ++d) {
      TArticulo& plato = grupo.GetArticulo(d);
      double n = std::trunc(plato.CantidadElegida);
      if (c < 0) n = -n;
      Descontar(sql, almacen, plato, n * plato.factor);
      if (TDesglose* v = plato.GetDesgloses().GetSeleccionado()) v->DescontarStock(sql, almacen, n * plato.factor);
      if (plato.EsCombinado(query)) {
        TCombinado combinado;
        combinado.SetCodigo(plato.GetCodigo());
        combinado.Consultar(query);
        for (int32_t k = 0; k < combinado.GetNumComponentes(); ++k) {
          TArticulo& componente = combinado.GetComponente(k);
          Descontar(sql, almacen, componente, n * componente.factor * plato.factor);
        }
      }
      DescontarExtras(sql, almacen, plato, n);
    }
  }
}

void DescontarLinea(TIBSQL& sql, TIBQuery& query, TAlmacen& almacen, TLineaVenta& l, double c) {
  TArticulo& art = l.GetArticulo();
  almacen.Articulo = &art;
  TDesglose* v = art.GetDesgloses().GetSeleccionado();
  if (!v) {
    almacen.DescontarStock(sql, art.GetMagnitud().GetPorCajas() ? c : c * art.factor);
  } else {
    if (v->SinValoresVariables() && !l.Kit) almacen.DescontarStock(sql, c * v->Factor);
    v->DescontarStock(sql, almacen, c * (v->Factor != 0 ? v->Factor : art.factor));
  }
  DescontarExtras(sql, almacen, art, c);
  if (l.Kit)
    for (int32_t k = 0; k < l.Kit->GetNumComponentes(); ++k) {
      TArticulo& componente = l.Kit->GetComponente(k);
      Descontar(sql, almacen, componente, c * componente.factor);
    }
  if (l.Menu) DescontarMenu(sql, query, almacen, *l.Menu, c);
}

}  // namespace

void TFacturaTPV::MoverStock(TIBSQL& sql, double signo) {
  {
    // A fresh warehouse object: the rows it writes are marked not
    // synchronised.
    TAlmacen almacen;
    almacen.SetCodigo(Turno.GetCaja().GetAlmacen().GetCodigo());
    TIBQuery query(sql.Database(), sql.Transaction());
    for (TLineaVenta* l : *Lineas)
      if (l) DescontarLinea(sql, query, almacen, *l, signo * l->CANTIDAD);
  }
  if (OnCambio) OnCambio(*this);
}
