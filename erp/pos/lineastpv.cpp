/*
 * Moves the lines of till documents, their stock, their payment split and their due dates between
 * the database and memory. AbrirLineasTPV opens a joined result in which one line may span several
 * rows, and LeerLineasTPV walks it with a TLectorLineas and closes it. The reader's methods share
 * one cursor, so where each of them leaves the row is part of its contract. Stock is moved from
 * the lines in memory. The due-date functions find their rows by till, series and number, and read
 * the stored amounts before deleting, because the customer's balance is corrected from them.
 */
#include "erp/pos/lineastpv.h"

#include <cctype>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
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
#include "erp/articles/menutpv.h"
#include "erp/articles/pack.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documentoventa.h"
#include "erp/documents/lineaventa.h"
#include "erp/masters/formapago.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/documentocaja.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "erp/receivables/vencimientocobro.h"
#include "foundation/dbfields.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "foundation/stringsutils.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"

// ---------------------------------------------------------------- line reader

namespace {

std::string Texto(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).AsString(); }
int32_t Entero(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).AsInteger(); }
double Real(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).AsFloat(); }
bool Nulo(TDataSet& fila, const char* columna) { return fila.FieldByName(columna).IsNull(); }

// One walk over the rows of a document's lines; related objects are read
// with the one private query.
class TLectorLineas {
 public:
  // The cursor, the document and its name are held by reference and must outlive the reader. The
  // private query shares the cursor's transaction and lets related objects be read without moving
  // the cursor.
  TLectorLineas(TIBQuery& fila, TDocumentoVenta& doc, TOrigenLineas origen, const std::string& documento)
      : fila_(fila),
        consulta_(fila.Database(), fila.Transaction()),
        doc_(doc),
        origen_(origen),
        documento_(documento) {}

  void LeerLinea();

 private:
  void LeerVariante(TArticulo& articulo, bool plato);
  void LeerExtras(TLineaVenta& linea, TArticulo* portador);
  void LeerPlato(TArticulo& plato);
  void LeerMenu(TLineaVenta& linea);
  void LeerKit(TLineaVenta& linea);
  void LeerColumnasLinea(TLineaVenta& l);
  void LeerAnulada(TLineaVenta& l, int32_t posicion);
  void LeerColumnasVenta(TLineaVenta& l);
  // False for reserved lines, which are not asked for the columns read under this test, such as
  // POSCOMENSAL, CODBARRAS or UDS_COMANDA; the fields behind them stay as they were.
  bool Completa() const { return origen_ != TOrigenLineas::Reservado; }
  // What the kitchen was sent and printed of a parked line or dish, so that
  // writing the lines back keeps it.
  template <class X>
  void LeerCocina(X& x) {
    x.COMANDAIMPRESA = Texto(fila_, "COMANDAIMPRESA") == "S";
    x.ORDENVIADO = uint8_t(Entero(fila_, "ORDENVIADO"));
    x.ACTCOM = Entero(fila_, "ACTCOM") != 0;
  }

  TIBQuery& fila_;
  TIBQuery consulta_;
  TDocumentoVenta& doc_;
  const TOrigenLineas origen_;
  const std::string& documento_;
};

// The property-value rows of one stored line (of one dish of it, when
// `plato`) make one variant of `articulo`: an equal variant it has is
// selected, else the new one is added with its stock rows. Leaves the row
// before the next one.
void TLectorLineas::LeerVariante(TArticulo& articulo, bool plato) {
  if (Nulo(fila_, "PROPIEDAD_")) return;  // stored without property values
  auto v = std::make_unique<TDesglose>();
  v->Desglose = Entero(fila_, "DESGLOSE_");
  if (origen_ != TOrigenLineas::Factura) v->Factor = Real(fila_, "FACTORV");
  // Line and article are noted before the walk because the cursor moves on. A line with two
  // property values comes as two rows and ends as one variant with two values.
  const int32_t linea = Entero(fila_, "NUM_LIN");
  const std::string codigo = Texto(fila_, "ARTICULO_");
  while (!fila_.Eof() && Entero(fila_, "NUM_LIN") == linea && (!plato || Texto(fila_, "ARTICULO_") == codigo)) {
    TValorPropiedad& valor = v->Valores.emplace_back();
    TPropiedad& p = valor.PropiedadPropia();
    p.SetCodigo(Texto(fila_, "PROPIEDAD_"));
    const int32_t i = articulo.Propiedades.BuscarPropiedad(p);
    // The stored row gives only the property's code; the rest comes from the article's own
    // property list, so that list must be loaded before this method is called. A property the
    // article does not have keeps just its code.
    if (i >= 0) valor.NombrarPropiedad(*articulo.Propiedades.GetPropiedad(i));
    valor.Valor = Texto(fila_, "VALOR_");
    valor.Descripcion = Texto(fila_, "VALOR_LIN");
    // The address stays good after the variant is handed over below, since moving a unique_ptr
    // does not move the object it owns.
    valor.Desglose = v.get();
    fila_.Next();
  }
  articulo.GetDesgloses().SeleccionarOAgregar(consulta_, std::move(v));
  // The loop stopped on the first row that is not this variant's, so one step back lets the
  // caller's Next land on it. With the rows used up there is no step back, which keeps the end
  // visible to the callers' Eof tests.
  if (!fila_.Eof()) fila_.Prior();
}

// The extra rows that follow, referring to the same row (NUM_LIN_REF), for
// `portador`. Moves past them; at least past the current row.
void TLectorLineas::LeerExtras(TLineaVenta& linea, TArticulo* portador) {
  // A row without a reference belongs to no group, so only that row is passed. Moving at least
  // once is what keeps the callers' loops from standing still.
  if (Nulo(fila_, "NUM_LIN_REF")) {
    fila_.Next();
    return;
  }
  const int32_t referencia = Entero(fila_, "NUM_LIN_REF");
  while (!fila_.Eof() && !Nulo(fila_, "NUM_LIN_REF") && Entero(fila_, "NUM_LIN_REF") == referencia) {
    // Without a bearer the rows are passed over but not loaded. With references 4, 4 and 5, the
    // first two are taken and the cursor stays on the third.
    if (portador) linea.CargarExtra(fila_, *portador);
    fila_.Next();
  }
}

void TLectorLineas::LeerPlato(TArticulo& plato) {
  plato.SetCodigo(Texto(fila_, "ARTICULO_"));
  plato.SetNombre(Texto(fila_, "CONCEPTO"));
  plato.GetMagnitud().SetCodigo(Texto(fila_, "MAGNITUD_"));
  plato.GetIvaVenta().SetCodigo(Entero(fila_, "IVA_"));
  plato.GetSubFamilia().SetCodigo(Texto(fila_, "SUBFAMILIA_"));
  plato.GetFamilia().SetCodigo(Texto(fila_, "FAMILIA_"));
  plato.GetProveedor().SetCodigo(Texto(fila_, "PROVEEDOR_"));
  plato.SetPrecioCoste(Real(fila_, "PRECIOCOSTE"));
  plato.SetComentario(Texto(fila_, "COMENTARIO"));
  if (Completa()) {
    plato.SetOrdArt(int16_t(Entero(fila_, "LORDART")));
    plato.SetPosComensal(Entero(fila_, "POSCOMENSAL"));
  }
  plato.IncPrecio = Real(fila_, "INCEXTRA");
  plato.SetFactor(Real(fila_, "FACTORV"));
  const double cantidad = Real(fila_, "CANTIDAD");
  // A stored 0 is read as 1, so that the dish still counts when DescontarMenu multiplies by the
  // chosen quantity.
  plato.CantidadElegida = cantidad == 0 ? 1 : cantidad;
  plato.SetAfectaStock(Texto(fila_, "AFECTA_STOCK") == "S");
  if (origen_ == TOrigenLineas::Aparcado) {
    LeerCocina(plato);
    if (!Nulo(fila_, "NUM_LIN_COMANDA")) plato.SetNumLinComanda(Entero(fila_, "NUM_LIN_COMANDA"));
  }
  // The properties come first because LeerVariante looks up their names in them. An article
  // without properties has no variant rows to join, and the cursor stays on the dish's row.
  plato.CargarPropiedades(consulta_);
  if (!plato.Propiedades.Vacio()) LeerVariante(plato, true);
}

// The set menu of the line on its row, with its groups and dishes from the
// rows that follow. Leaves the row after the menu's last one.
void TLectorLineas::LeerMenu(TLineaVenta& linea) {
  auto menu = std::make_unique<TMenuTPV>();
  menu->SetCodigo(Texto(fila_, "CODIGOMENU"));
  menu->SetNombre(Texto(fila_, "CONCEPTO"));
  menu->SetPrecio(Real(fila_, "PRECIO"));
  // The reference outlives the move on the next line, which passes on the pointer and leaves the
  // menu where it is.
  TMenuTPV& m = *menu;
  linea.Menu = std::move(menu);
  linea.EsMenu = true;
  // The first row describes the menu itself; its dishes start on the one after.
  if (!fila_.Eof()) fila_.Next();
  for (int32_t g = 0; !fila_.Eof(); ++g) {
    // A row with another menu code or without a group belongs to whatever follows, so the cursor
    // is left on it.
    if (Texto(fila_, "CODIGOMENU") != m.GetCodigo() || Nulo(fila_, "GRUPO")) break;
    TGrupo& grupo = m.NuevoGrupo();
    grupo.SetOrdGrupo(g);
    grupo.SetDescripcion(Texto(fila_, "GRUPO"));
    TArticulo* plato = nullptr;
    // Neighbouring rows with the same GRUPO form one group. If the name returns after a different
    // one, a second group is made.
    while (!fila_.Eof() && Texto(fila_, "GRUPO") == grupo.Descripcion) {
      if (Entero(fila_, "ESEXTRA") == 0) {
        plato = &grupo.NuevoArticulo();
        LeerPlato(*plato);
      }
      // ESEXTRA is looked at again because LeerPlato may have moved the cursor. A dish is left on
      // its last row and needs one Next; an extra goes to the latest dish of the group, and
      // LeerExtras does its own moving.
      if (fila_.Eof() || Entero(fila_, "ESEXTRA") == 0) fila_.Next();
      else LeerExtras(linea, plato);
    }
  }
}

// The combination, else pack, else voucher the line stands for, if any (a
// reserved line stands for no voucher).
void TLectorLineas::LeerKit(TLineaVenta& linea) {
  std::vector<std::unique_ptr<TKit>> candidatos;
  candidatos.push_back(std::make_unique<TCombinado>());
  candidatos.push_back(std::make_unique<TPack>());
  if (Completa()) candidatos.push_back(std::make_unique<TBono>());
  // The combination has a column of its own, while pack and voucher are looked up by the line's
  // article code. The first candidate that exists wins, so an article that is both a pack and a
  // voucher is read as a pack.
  candidatos[0]->SetCodigo(Texto(fila_, "COMBINADO_"));
  for (size_t i = 1; i < candidatos.size(); ++i) candidatos[i]->SetCodigo(Texto(fila_, "ARTICULO_"));
  for (auto& kit : candidatos) {
    if (!kit->Existe(consulta_)) continue;
    kit->Consultar(consulta_);
    linea.Kit = std::move(kit);
    linea.EsKit = true;
    return;
  }
}

// The line's own columns of its row.
void TLectorLineas::LeerColumnasLinea(TLineaVenta& l) {
  TArticulo& art = l.GetArticulo();
  ReadIfPresent(fila_, "ID_TERMINAL_LIN", l.ID_TERMINAL_LIN);
  l.SetConcepto(Texto(fila_, "CONCEPTO"));
  art.SetFactor(Real(fila_, "FACTORV"));
  art.GetIvaVenta().SetCodigo(Entero(fila_, "IVA_"));
  // Loads the VAT record of the code. The percentage and amounts of the line are set further down
  // from its own row, so they are those the document was stored with.
  art.GetIvaVenta().Consultar(consulta_);
  l.GetVendedor().SetVendedor(Texto(fila_, "VENDEDOR_"));
  if (Completa()) l.GetVendedor().SetNombre(Texto(fila_, "NOMVENDEDOR"));
  l.SetComentario(Texto(fila_, "COMENTARIO"));
  l.SetDto(Real(fila_, "DTO"));
  l.SetCuantiaDto(Real(fila_, "CUANTIADTO"));
  l.SetCantidad(Real(fila_, "CANTIDAD"));
  l.SetInvitacion(Texto(fila_, "INVITACION") == "S");
  l.SetPrecio(Real(fila_, "PRECIO"));
  l.SetEnOferta(Texto(fila_, "ENOFERTA") == "S");
  art.SetPrecioCoste(Real(fila_, "PRECIOCOSTE"));
  l.SetBase(Real(fila_, "BASE"));
  l.SetPorIva(Real(fila_, "IVA"));
  l.SetCuantiaIva(Real(fila_, "CUANTIAIVA"));
  l.SetHora(fila_.FieldByName("HORA").AsDateTime());
  l.SetCuantiaRecargo(Real(fila_, "RECARGO"));
  // The percentage is derived from the base and surcharge set above: 2.60 on a base of 50 gives
  // 5.2. The absolute value keeps it positive when the signs differ, and a base of 0 is skipped to
  // avoid the division.
  if (l.BASE != 0) l.SetPorRecargo(std::fabs(l.RECARGO / l.BASE) * 100);
  l.SetPorComision(Real(fila_, "PORCOMISION"));
  // Quantity 3 at 2.50 with a discount of 0.50 gives 7.00. Invoice lines do not get their total
  // here.
  if (origen_ != TOrigenLineas::Factura) l.SetImporteTotal(l.CANTIDAD * l.PRECIO - l.CUANTIADTO);
  if (Completa()) {
    if (!Nulo(fila_, "CODBARRAS")) l.SetCodBarras(Texto(fila_, "CODBARRAS"));
    l.SetCajas(Real(fila_, "CAJAS"));
  }
  art.SetOrdArt(int16_t(Entero(fila_, "LORDART")));
  if (Completa()) {
    art.SetPosComensal(Entero(fila_, "POSCOMENSAL"));
    l.ESTADO_ART = Entero(fila_, "ESTADO_ART");
    ReadIfPresent(fila_, "RAPEL_GENERADO", l.RAPEL_GENERADO);
    ReadIfPresent(fila_, "RAPEL_CODIGO", l.RAPEL_CODIGO);
  }
  l.SetLinAnulada(Entero(fila_, "LIN_ANULADA") != 0);
}

// The line it cancels, which must be one read before it.
void TLectorLineas::LeerAnulada(TLineaVenta& l, int32_t posicion) {
  if (Nulo(fila_, "NUM_LIN_ANULADA")) return;
  const int32_t anulada = Entero(fila_, "NUM_LIN_ANULADA");
  if (anulada < 0 || anulada >= posicion)
    throw Exception(Format("La l\xC3\xADnea %d %s anula la l\xC3\xADnea %d, que no est\xC3\xA1 entre las le\xC3\xAD"
                           "das",
                           posicion, documento_.c_str(), anulada));
  l.LineaAnulada = doc_.GetLineas()[size_t(anulada)].get();
}

void TLectorLineas::LeerColumnasVenta(TLineaVenta& l) {
  if (Completa()) l.SetUdsComanda(Real(fila_, "UDS_COMANDA"));
  // The kitchen columns are read for parked lines only, and the redeemed points for the other
  // origins except reserved ones.
  if (origen_ == TOrigenLineas::Aparcado) {
    LeerCocina(l);
  } else if (Completa()) {
    l.SetPuntosCanjeados(Entero(fila_, "TFIDE_PUNTOS_CANJEADOS"));
  }
  l.SetArtCargaAuto(Entero(fila_, "ARTCARGAUTO") > 0);
  l.SetCodTarifa(Texto(fila_, "CODTARIFA"));
  if (origen_ != TOrigenLineas::Factura) return;
  // Series and number count only as a pair: when either is NULL, the line has no ticket and both
  // are set to 0.
  l.TieneTicket = !Nulo(fila_, "SERIE_TICKET") && !Nulo(fila_, "NUM_TICKET");
  l.SERIE_TICKET = l.TieneTicket ? Entero(fila_, "SERIE_TICKET") : 0;
  l.NUM_TICKET = l.TieneTicket ? Entero(fila_, "NUM_TICKET") : 0;
}

// One line from its first row on; leaves the first row of the next line.
void TLectorLineas::LeerLinea() {
  TLineaVenta& l = doc_.AgregarLinea(std::make_unique<TLineaVenta>());
  // The line is already in the document, so its position is the size less one; the first line gets
  // 0.
  const int32_t posicion = int32_t(doc_.GetLineas().size()) - 1;
  l.SetNumLin(posicion);
  l.Propietario = &doc_;
  TArticulo& art = l.GetArticulo();
  // The article is filled first, so that the factor, cost and VAT code stored with the line
  // replace its own in the next step.
  art.CargarDeDataSet(fila_);
  LeerColumnasLinea(l);
  LeerAnulada(l, posicion);
  LeerColumnasVenta(l);
  // Both values are taken now because reading a menu or a variant moves the cursor away from the
  // line's first row.
  const bool conExtras = !Nulo(fila_, "TIENEEXTRAS");
  const std::string menu = Texto(fila_, "CODIGOMENU");
  // Either "0" or an empty text means the line is no menu.
  const bool esMenu = menu != "0" && !menu.empty();
  if (esMenu) LeerMenu(l);
  else LeerKit(l);
  art.CargarPropiedades(consulta_);
  if (!art.Propiedades.Vacio()) {
    // The article's variants are loaded before the stored one is read, so that LeerVariante can
    // select an equal one instead of adding it again.
    art.GetDesgloses().Cargar(consulta_, false);
    if (!fila_.Eof()) LeerVariante(art, false);
  }
  // A plain line is still on its last row here, whereas LeerMenu has already gone past the menu.
  if (!esMenu) fila_.Next();
  if (conExtras) art.CargarGruposExtras(consulta_);
  // Rows marked as extras directly after the line belong to it, so they are consumed here and do
  // not become lines of their own.
  if (!fila_.Eof() && Entero(fila_, "ESEXTRA") != 0) {
    LeerExtras(l, &art);
    art.SetImporteExtras(art.GetImporteExtras());
  }
}

}  // namespace

// Opens the rows that LeerLineasTPV walks. Table, column and join condition become part of the SQL
// text because parameters can only carry values. DISTINCT undoes the repetition caused by the join
// with ARTGRUPOEXTRA: an article with three extra groups would otherwise give each row three
// times. The order by NUM_LIN keeps the rows of a line together, which the reader depends on.
void AbrirLineasTPV(TIBQuery& query, const std::string& tabla, const std::string& enlace, const TDocumentoTPV& d) {
  const std::string columna = d.columna;
  OpenSQL(
      query,
      {"SELECT DISTINCT L.*, V.*, A.*, M.*, AGE.ARTICULO_ AS TIENEEXTRAS, EMP.NOMBRE AS NOMVENDEDOR, O.TIPO_ AS "
       "TIPO_OFERTA",
       "FROM " + tabla + " L ", "LEFT OUTER JOIN ARTICULO A ON L.ARTICULO_=A.ARTICULO_ ",
       "LEFT OUTER JOIN MAGNITUD M ON M.MAGNITUD_=A.MAGNITUD_ ",
       "LEFT OUTER JOIN ARTGRUPOEXTRA AGE ON AGE.ARTICULO_=A.ARTICULO_ ",
       "LEFT OUTER JOIN VAL_PROP_" + tabla + " V ON (" + enlace + ")",
       "LEFT OUTER JOIN VENDEDOR EMP ON L.VENDEDOR_=EMP.VENDEDOR_", "LEFT OUTER JOIN OFERTA O ON O.OFERTA_=L.OFERTA_",
       "WHERE L." + columna + " = :" + columna + " AND L.SERIE_ = :SERIE_", "ORDER BY L.NUM_LIN ASC;"},
      {{columna, d.numero}, {"SERIE_", d.serie}});
}

int LeerLineasTPV(TIBQuery& filas, TDocumentoVenta& doc, TOrigenLineas origen, const std::string& documento) {
  // Counts joined rows, not lines: a line with two property values counts as two.
  const int leidas = filas.RecordCount();
  if (leidas > 0) {
    TLectorLineas lector(filas, doc, origen, documento);
    while (!filas.Eof()) lector.LeerLinea();
  }
  filas.Close();
  return leidas;
}

// ---------------------------------------------------------------- stock

namespace {

// Takes `cantidad` of `articulo` out of the warehouse (a negative one puts
// it back).
void Descontar(TIBSQL& sql, TAlmacen& almacen, TArticulo& articulo, double cantidad) {
  // The warehouse works on the article it currently points to, so this must be set before each
  // movement.
  almacen.Articulo = &articulo;
  almacen.DescontarStock(sql, cantidad);
}

void DescontarExtras(TIBSQL& sql, TAlmacen& almacen, const TArticulo& portador, double c) {
  for (int32_t i = 0; i < portador.GetNumExtras(); ++i) {
    const TExtraArticulo& extra = portador.GetExtraArticulo(i);
    // An extra without an article moves nothing. Otherwise 3 units of the bearer with 2 of the
    // extra each move 6.
    if (TArticulo* x = extra.GetArticulo()) Descontar(sql, almacen, *x, c * extra.Cantidad);
  }
}

// Every dish of the menu, each by its whole chosen quantity truncated toward
// zero whatever the line's quantity `q` (negated when `q` is negative), times
// `signo`.
void DescontarMenu(TIBSQL& sql, TIBQuery& query, TAlmacen& almacen, const TMenuTPV& menu, double q, double signo) {
  for (int32_t g = 0; g < menu.GetNumGrupos(); ++g) {
    TGrupo& grupo = menu.GetGrupo(g);
    for (int32_t d = 0; d < grupo.GetNumArticulos(); ++d) {
      TArticulo& plato = grupo.GetArticulo(d);
      // A chosen quantity of 2.7 counts as 2. It becomes -2 when the line's quantity is negative,
      // and 2 again if signo is -1 as well.
      double n = std::trunc(plato.CantidadElegida);
      if (q < 0) n = -n;
      n *= signo;
      Descontar(sql, almacen, plato, n * plato.factor);
      // The selected variant keeps stock of its own, so it is moved in addition to the article.
      if (TDesglose* v = plato.GetDesgloses().GetSeleccionado()) v->DescontarStock(sql, almacen, n * plato.factor);
      // A dish that is itself a combination also moves its components. Two dishes of factor 1 with
      // a component of factor 0.5 take out 1 of that component.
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

void DescontarLinea(TIBSQL& sql, TIBQuery& query, TAlmacen& almacen, TLineaVenta& l, double signo) {
  const double c = signo * l.CANTIDAD;
  TArticulo& art = l.GetArticulo();
  // The line's own article is dealt with first, because each later call to Descontar points the
  // warehouse at another one.
  almacen.Articulo = &art;
  TDesglose* v = art.GetDesgloses().GetSeleccionado();
  if (!v) {
    // Three units with a factor of 0.5 move 1.5, but articles measured by boxes move the plain 3.
    almacen.DescontarStock(sql, art.GetMagnitud().GetPorCajas() ? c : c * art.factor);
  } else {
    // With a variant selected, the article's own stock moves only if the variant has no variable
    // values and the line stands for no kit. The variant's stock moves in either case, using the
    // article's factor when its own is 0.
    if (v->SinValoresVariables() && !l.Kit) almacen.DescontarStock(sql, c * v->Factor);
    v->DescontarStock(sql, almacen, c * (v->Factor != 0 ? v->Factor : art.factor));
  }
  DescontarExtras(sql, almacen, art, c);
  if (l.Kit)
    for (int32_t k = 0; k < l.Kit->GetNumComponentes(); ++k) {
      TArticulo& componente = l.Kit->GetComponente(k);
      Descontar(sql, almacen, componente, c * componente.factor);
    }
  // Quantity and sign are passed separately because the menu uses only the sign of the line's
  // quantity; how much is moved comes from the dishes.
  if (l.Menu) DescontarMenu(sql, query, almacen, *l.Menu, l.CANTIDAD, signo);
}

}  // namespace

// A signo of 1 takes the lines out of stock and -1 puts them back. A line of 3 with -1 returns 3,
// as does a line of -3 with 1. Empty entries in the line list are skipped.
void MoverStockTPV(TIBSQL& sql, TDocumentoCaja& doc, double signo) {
  // A fresh warehouse object: the rows it writes are marked not
  // synchronised.
  TAlmacen almacen;
  almacen.SetCodigo(doc.GetTurno().GetCaja().GetAlmacen().GetCodigo());
  // Shares the statement's transaction, so its reads belong to the same unit of work as the stock
  // changes.
  TIBQuery query(sql.Database(), sql.Transaction());
  for (const auto& l : doc.GetLineas())
    if (l) DescontarLinea(sql, query, almacen, *l, signo);
}

// ---------------------------------------------------------------- payment split

int CargarFormasPagoTPV(TIBQuery& query, TConjuntoImportesFP& formas, const TDocumentoTPV& d) {
  formas.Limpiar();
  const std::string tabla = std::string(d.tabla) + "_FP";
  const std::string columna = d.columna;
  // The account stored with the payment takes precedence over that of the payment form. The inner
  // join leaves out a payment whose form is no longer in FORMAPAGO.
  OpenSQL(query,
          {"SELECT DFP.FORMAPAGO_,DFP.DESCFORMAPAGO AS DESCRIPCION, DFP.IMPORTE, COALESCE(DFP.CTACONTABLEFP, "
           "FP.CTACONTABLE) AS CTACONTABLE, FP.*",
           "FROM " + tabla + " DFP JOIN FORMAPAGO FP ON DFP.FORMAPAGO_=FP.FORMAPAGO_",
           "WHERE DFP.SERIE_=:SERIE_ AND DFP." + columna + "=:" + columna, "ORDER BY DFP.NUMERO ASC;"},
          {{"SERIE_", d.serie}, {columna, d.numero}});
  for (; !query.Eof(); query.Next()) formas.AnadirImporte(query, query.FieldByName("IMPORTE").AsFloat());
  // Taken before the query is closed.
  const int filas = query.RecordCount();
  query.Close();
  return filas;
}

int InsertarFormasPagoTPV(TIBSQL& sql, const TConjuntoImportesFP& formas, const TDocumentoTPV& d) {
  const std::string columna = d.columna;
  const std::string texto =
      "INSERT INTO " + std::string(d.tabla) + "_FP (SERIE_, " + columna +
      ", NUMERO, FORMAPAGO_, DESCFORMAPAGO, CTACONTABLEFP, IMPORTE) VALUES (:SERIE_, :" + columna +
      ", :NUMERO, :FORMAPAGO_, :DESCFORMAPAGO, :CTACONTABLEFP, :IMPORTE)";
  const int32_t n = formas.GetNumElementos();
  // The position, counted from 0, is stored as NUMERO and gives the order when the split is read
  // again. Each element must have its payment form, since it is used without a test.
  for (int32_t i = 0; i < n; ++i) {
    const TImporteFP& item = formas.GetElemento(i);
    const TFormaPago& fp = *item.FormaPago;
    ExecSQL(sql, {texto},
            {{"SERIE_", d.serie},
             {columna, d.numero},
             {"NUMERO", i},
             {"FORMAPAGO_", int32_t(fp.GetFormaPago())},
             {"DESCFORMAPAGO", fp.GetDescripcionFormaPago()},
             SqlNullIf(Trim(fp.GetCtaContable()).empty(), "CTACONTABLEFP", fp.GetCtaContable()),
             {"IMPORTE", item.Importe}});
  }
  return n;
}

int EliminarFormasPagoTPV(TIBSQL& sql, const TDocumentoTPV& d) {
  const std::string columna = d.columna;
  return ExecSQL(sql,
                 {"DELETE FROM " + std::string(d.tabla) + "_FP WHERE SERIE_=:SERIE_ AND " + columna + "=:" + columna},
                 {{"SERIE_", d.serie}, {columna, d.numero}});
}

// ---------------------------------------------------------------- due date

int CargarVencimientoTPV(TIBQuery& query, TDocumentoVenta& doc, const TDocumentoTPV& d,
                         std::unique_ptr<TVencimientoTPV>& destino) {
  const std::string columna = d.columna;
  OpenSQL(query,
          {"SELECT * FROM VENCIMIENTO V JOIN VENCIMIENTOTPV C ON V.VENCIMIENTO_=C.VENCIMIENTO_",
           "WHERE c.caja_=:CAJA_ and C.SERIE_=:SERIE_ AND C." + columna + "=:" + columna, "ORDER BY NUMERO ASC;"},
          {{"CAJA_", d.caja}, {"SERIE_", d.serie}, {columna, d.numero}});
  const int filas = query.RecordCount();
  // Only the first row in NUMERO order becomes the due date, even if the count returned is higher.
  // When nothing is found, destino keeps what it had.
  if (filas > 0) {
    TVencimientoTPV leido;
    leido.CargarDeDataSet(query);
    leido.GetCliente().SetCliente(query.FieldByName("CLIENTE_").AsInteger());
    doc.NombrarEnVencimiento(leido);
    destino = std::make_unique<TVencimientoTPV>();
    destino->Copiar(leido);
  }
  query.Close();
  return filas;
}

std::unique_ptr<TVencimientoTPV> NuevoVencimientoTPV(TDocumentoVenta& doc, const TDocumentoTPV& d, double importe) {
  TVencimientoTPV nuevo;
  doc.NombrarEnVencimiento(nuevo);
  nuevo.GetCliente().Copiar(doc.GetClienteDocumento());
  nuevo.Importe = importe;
  nuevo.Fecha = doc.FECHACIERRE;
  nuevo.Numero = 1;
  // Till 1, series 2 and number 15 add "001/0002/0000015" to the prefix. The document's closing
  // date, used above as the due date, must be set by then.
  nuevo.Concepto = d.concepto + RellenarConCeros(IntToStr(d.caja), 3) + "/" + RellenarConCeros(IntToStr(d.serie), 4) +
                   "/" + RellenarConCeros(IntToStr(d.numero), 7);
  auto copia = std::make_unique<TVencimientoTPV>();
  copia->Copiar(nuevo);
  return copia;
}

int InsertarVencimientoTPV(TIBSQL& sql, TVencimientoTPV* vencimiento, TCliente& cliente) {
  // No due date means nothing was left on account, so neither a row nor the balance is touched.
  // Otherwise the amount goes to the debit side only.
  if (!vencimiento) return 0;
  const int filas = vencimiento->Insertar(sql);
  // Added to the stored balance, not written over it: another document of
  // the same customer may have moved it since the customer was read.
  if (vencimiento->Importe != 0) cliente.SumarDebeHaber(sql, vencimiento->Importe, 0);
  return filas;
}

namespace {

// The document's due dates in VENCIMIENTOTPV (alias C), with its binds.
std::string EnlaceVencimientos(const TDocumentoTPV& d) {
  const std::string columna = d.columna;
  return "C." + columna + "=:" + columna + " AND C.SERIE_=:SERIE_ AND C.CAJA_=:CAJA_";
}

// "del ticket 0002/0000015", "de la factura 0002/0000015".
std::string DeNombreTPV(const TDocumentoTPV& d) {
  const std::string nombre = NombreTPV(d);
  // The rfind from position 0 matches only at the start of the name, so an "el " further in does
  // not count.
  return nombre.rfind("el ", 0) == 0 ? "d" + nombre : "de " + nombre;
}

}  // namespace

std::string NombreTPV(const TDocumentoTPV& d, bool mayuscula) {
  std::string r = Format("%s %s %0.4d/%0.7d", d.articulo, d.nombre, d.serie, d.numero);
  // The cast is needed because toupper is undefined for negative values, which a plain char can
  // hold.
  if (mayuscula && !r.empty()) r[0] = char(std::toupper(static_cast<unsigned char>(r[0])));
  return r;
}

TVencimientosTPV LeerVencimientosTPV(TIBSQL& sql, const TDocumentoTPV& d) {
  TVencimientosTPV g;
  TIBQuery query(sql.Database(), sql.Transaction());
  // One row per movement of each due date (one without movements too).
  OpenSQL(query,
          {"SELECT C.VENCIMIENTO_, C.CLIENTE_, V.IMPORTE, V.REMESADO, M.NUMERO, M.DEBE, M.HABER",
           "FROM VENCIMIENTOTPV C JOIN VENCIMIENTO V ON V.VENCIMIENTO_=C.VENCIMIENTO_",
           "LEFT JOIN MOVIMIENTOCARTERA M ON M.VENCIMIENTO_=C.VENCIMIENTO_", "WHERE " + EnlaceVencimientos(d),
           "ORDER BY C.VENCIMIENTO_"},
          {{d.columna, d.numero}, {"SERIE_", d.serie}, {"CAJA_", d.caja}});
  if (!query.Eof()) g.cliente = query.FieldByName("CLIENTE_").AsInteger();
  int32_t anterior = 0;
  for (bool primera = true; !query.Eof(); query.Next(), primera = false) {
    const int32_t vencimiento = query.FieldByName("VENCIMIENTO_").AsInteger();
    // The join repeats the amount for each movement, so it is added only when the due date
    // changes. One of 100 with two movements comes as two rows and adds 100, not 200. This needs
    // the order by VENCIMIENTO_; the first row is always added, whatever its code.
    if (primera || vencimiento != anterior) g.importe += query.FieldByName("IMPORTE").AsFloat();
    anterior = vencimiento;
    g.cobrado = g.cobrado || query.FieldByName("REMESADO").AsString() == "S";
    // A NULL here is a due date without movements: its amount has been counted and there is no
    // debit or credit to add.
    if (query.FieldByName("NUMERO").IsNull()) continue;
    // Movement 1 alone does not make a due date collected; a higher number does, and so does being
    // remitted. One such row marks the whole document.
    g.cobrado = g.cobrado || query.FieldByName("NUMERO").AsInteger() > 1;
    g.debe += query.FieldByName("DEBE").AsFloat();
    g.haber += query.FieldByName("HABER").AsFloat();
  }
  query.Close();
  return g;
}

void EliminarVencimientosTPV(TIBSQL& sql, const TDocumentoTPV& d) {
  // The amounts are read before the delete, since they could not be found afterwards.
  EliminarVencimientosTPV(sql, d, LeerVencimientosTPV(sql, d));
}

// Expects the amounts as they were stored before this call. The rows are deleted first, and then
// the balance is corrected.
void EliminarVencimientosTPV(TIBSQL& sql, const TDocumentoTPV& d, const TVencimientosTPV& guardados) {
  ExecSQL(
      sql,
      {"delete from VENCIMIENTO where VENCIMIENTO_ IN (select V.VENCIMIENTO_ FROM VENCIMIENTO V JOIN VENCIMIENTOTPV "
       "C ON C.VENCIMIENTO_=v.VENCIMIENTO_ AND " +
       EnlaceVencimientos(d) + ")"},
      {{d.columna, d.numero}, {"SERIE_", d.serie}, {"CAJA_", d.caja}});
  // Taken off the stored balance, as the insert added it.
  if (guardados.debe == 0 && guardados.haber == 0) return;
  TCliente c;
  c.SetCliente(guardados.cliente);
  // Both sums are added with the sign reversed: a debit of 100 and a credit of 40 go in as -100
  // and -40. The customer object needs only its code for this.
  c.SumarDebeHaber(sql, -guardados.debe, -guardados.haber);
}

TVencimientosTPV ComprobarCuentaTPV(TIBSQL& sql, const TDocumentoTPV& d, double cuenta, int32_t cliente) {
  TVencimientosTPV g = LeerVencimientosTPV(sql, d);
  // Once something is collected, neither the amount nor the customer may change. The half-cent
  // margin absorbs rounding: 50.004 against 50.00 passes and 50.01 raises. While nothing is
  // collected, any change is accepted.
  if (g.cobrado && (std::fabs(cuenta - g.importe) >= 0.005 || cliente != g.cliente))
    throw Exception("No se puede cambiar lo cargado a cuenta " + DeNombreTPV(d) +
                    " ya que tiene vencimientos cobrados y/o remesados");
  return g;
}

// True means the deletion is refused and the user has been told, so the caller has to stop. Unlike
// ComprobarCuentaTPV it does not raise.
bool RehusarEliminarTPV(const TDocumentoTPV& d, const TVencimientosTPV& guardados) {
  if (!guardados.cobrado) return false;
  MessageBox("No se puede eliminar " + NombreTPV(d) + " ya que tiene vencimientos cobrados y/o remesados",
             std::string("Eliminar ") + d.nombre, MsgKind::Warning, mbOK);
  return true;
}
