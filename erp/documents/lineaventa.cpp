/*
 * Computes a sale line's amounts and writes the line to the five sale line tables or to the
 * kitchen table LINEACOMANDA, with its variant values, set-menu dishes, extras and vouchers. Each
 * writer fills a Fila with columns and values, which becomes one INSERT on the caller's single
 * statement object, prepared anew for each row. Insertar writes the line's row first and the
 * dependent rows after it, all numbered from the owner document's line counter. The kitchen path
 * keys its rows by the line's position instead, so a line sent again updates them, and it hands
 * the row's id to the extras through idLinComanda_. The writers need an owner that is a sale
 * document and throw without one.
 */
#include "erp/documents/lineaventa.h"

#include <cmath>
#include <variant>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "erp/articles/bono.h"
#include "erp/articles/combinado.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/grupo.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/kit.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/menutpv.h"
#include "erp/articles/oferta.h"
#include "erp/articles/proveedor.h"
#include "erp/articles/vendedor.h"
#include "erp/documents/documentoventa.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"

// Article and seller exist from construction on, which is why the methods below dereference them
// without a check.
TLineaVenta::TLineaVenta() : articulo_(std::make_unique<TArticulo>()), vendedor_(std::make_unique<TVendedor>()) {}

TLineaVenta::~TLineaVenta() = default;

// Works from BASE as it stands, so the amounts must be current: BASE 200 at PORCOMISION 5 gives
// 10. Both row writers call it while filling COMISION, so the stored commission follows the base
// at that moment.
double TLineaVenta::CalcularComision() {
  COMISION = BASE * PORCOMISION / 100;
  return COMISION;
}

// Without an article code nothing changes. Example without variant or boxes: CANTIDAD 2, PRECIO 10
// and IMPDTO 1 give 20 less 2, so BASE is 18; at 21 percent CUANTIAIVA is 3.78. The rates are
// taken from the article each time, so values set on the line before are overwritten. Without an
// owner the tax amounts are 0 and IMPORTETOTAL keeps its former value.
void TLineaVenta::CalcularImportes() {
  TArticulo& art = *articulo_;
  if (art.GetCodigo().empty()) return;
  IVA = art.GetIvaVenta().GetIva();
  PorRecargo = art.GetIvaVenta().GetRecargo();
  const TDesglose* desglose = art.GetDesgloses().GetSeleccionado();
  const double factor = desglose ? desglose->GetFactorUnidades() : 1;
  double unidades = CANTIDAD;
  // An article sold by boxes turns boxes into units, with the variant's factor ahead of the
  // article's: 3 boxes at factor 12 are 36 units. IMPDTO is an amount per unit, so the discount
  // grows with this figure too.
  if (art.GetMagnitud().GetPorCajas()) unidades = desglose ? desglose->Factor * CANTIDAD : CANTIDAD * art.factor;
  BASE = factor * unidades * PRECIO;
  CUANTIADTO = unidades * IMPDTO;
  BASE = BASE - CUANTIADTO;
  CUANTIAIVA = 0;
  RECARGO = 0;
  if (!Propietario) return;
  const TCliente* cliente = Propietario->GetClienteLineas();
  // An exempt customer gets the rates cleared as well as the amounts, because the row stores IVA
  // next to CUANTIAIVA and the two have to agree.
  if (cliente && cliente->EXENTOIVA) {
    IVA = 0;
    PorRecargo = 0;
  } else {
    CUANTIAIVA = BASE * IVA / 100;
    // The surcharge applies when either the customer or the till's series asks for it; a line
    // without a customer can still get it through the series. Otherwise its rate is cleared to
    // match the zero amount.
    if ((cliente && cliente->CONRECARGO) || Propietario->GetRecargoSerieCaja()) RECARGO = BASE * PorRecargo / 100;
    else PorRecargo = 0;
  }
  // The total is the discounted base alone; VAT and surcharge stay in CUANTIAIVA and RECARGO.
  IMPORTETOTAL = BASE;
}

namespace {

// The five line tables, as bits of the masks that say where a column goes.
enum : unsigned {
  kVenta = 1u,
  kFactura = 2u,
  kTemp = 4u,
  kAparcado = 8u,
  kReservado = 16u,
  // The sum of the five bits, 1+2+4+8+16. Another table needs a free bit, this sum raised and an
  // entry in kTablas, or the columns meant for every table would miss it.
  kTodas = 31u,
  kConSerie = 15u,  // every table but the reserved one
  kVentaFactura = kVenta | kFactura,
  kTempAparcado = kTemp | kAparcado,
};

struct TablaLineas {
  const char* nombre;
  unsigned bit;
};
// The names also go into the SQL text, as the table itself and after VAL_PROP_ for its variant
// values, so they must match the database exactly.
constexpr TablaLineas kTablas[] = {{"LINEAVENTA", kVenta},
                                   {"LINEAFACTURA", kFactura},
                                   {"LINEAVENTA_TEMP", kTemp},
                                   {"LINEAVENTA_APARCADO", kAparcado},
                                   {"LINEAVENTA_RESERVADO", kReservado}};

// The comparison is exact, case included. Insertar calls this before it takes a line number, so an
// unknown table throws with the counter unmoved and nothing written.
unsigned BitTabla(const std::string& tabla) {
  for (const TablaLineas& t : kTablas)
    if (tabla == t.nombre) return t.bit;
  throw Exception("Tabla de l\xC3\xADneas de venta desconocida: " + tabla);
}

// An SQL expression written in place of a parameter.
struct SqlExpr {
  // Goes into the statement as it is and gets no parameter of its own. The pointer is not owned,
  // so the text must outlive the Fila; literals do.
  const char* texto;
};
using Valor = std::variant<std::string, int32_t, double, SqlTimeStamp, SqlNullValue, SqlExpr>;

// Lets a conditional expression have Valor on both branches, where the other one is a null.
Valor Texto(const std::string& s) { return s; }
Valor SN(bool v) { return std::string(v ? "S" : "N"); }
Valor NuloSiVacio(const std::string& s) { return s.empty() ? Valor(SqlNull) : Valor(s); }
// Only the test trims: a text of blanks becomes null, while " A" is stored with its leading blank.
// NuloSiVacio, by contrast, keeps a text of blanks.
Valor NuloSiBlanco(const std::string& s) { return Trim(s).empty() ? Valor(SqlNull) : Valor(s); }
Valor Hora(TDateTime t) { return SqlTimeStamp{t}; }

// The columns and values of one statement, in order; a column joins only
// when the statement's table is in its mask. Column names are the
// parameter names.
class Fila {
 public:
  // The default mask takes every column, which suits the kitchen and variant-value rows, whose
  // tables have no bit.
  explicit Fila(unsigned tabla = kTodas) : tabla_(tabla) {}
  // A row for the temporary table (4) takes a column marked kTempAparcado (12), since 4 and 12
  // share a bit, and drops one marked kVentaFactura (3). The value is worked out by the caller
  // even when the column is dropped, so a side effect in an argument happens for every table.
  Fila& operator()(unsigned tablas, const char* columna, Valor v) {
    if (tablas & tabla_) campos_.push_back({columna, std::move(v)});
    return *this;
  }
  Fila& operator()(const char* columna, Valor v) { return (*this)(kTodas, columna, std::move(v)); }

  // "<cabecera> (cols) VALUES (:cols)<cola>", bound.
  void Preparar(TIBSQL& sql, const std::string& cabecera, const std::string& cola = "") const {
    // The text is built first and the values bound in a second pass, since the parameters belong
    // to the text set in between. CAJA_ with 2 and GRUPO with the expression '' give "(CAJA_,
    // GRUPO) VALUES (:CAJA_, '')" and one bound value. Adding a column twice would list it twice.
    std::string cols, vals;
    for (const Campo& c : campos_) {
      if (!cols.empty()) cols += ", ", vals += ", ";
      cols += c.columna;
      if (auto* e = std::get_if<SqlExpr>(&c.valor)) vals += e->texto;
      else vals += std::string(":") + c.columna;
    }
    const std::string texto = cabecera + " (" + cols + ") VALUES (" + vals + ")" + cola;
    SetSQL(sql, {texto});
    for (const Campo& c : campos_) {
      std::visit(
          [&](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            // An expression already stands in the text, so there is no parameter of that column to
            // bind.
            if constexpr (!std::is_same_v<T, SqlExpr>) SqlParam(c.columna, v).ApplyTo(sql);
          },
          c.valor);
    }
  }
  // Prepared as above, executed: the rows affected.
  int Ejecutar(TIBSQL& sql, const std::string& cabecera) const {
    Preparar(sql, cabecera);
    return ExecSQL(sql);
  }

 private:
  struct Campo {
    const char* columna;
    Valor valor;
  };
  unsigned tabla_;
  std::vector<Campo> campos_;
};

// Covers both a line without an owner and an owner that is no sale document. The writers call it
// before their first statement, so the exception leaves the database as it was.
TDocumentoVenta& DocumentoVenta(TDocumento* p) {
  TDocumentoVenta* doc = p ? p->GetDocumentoVenta() : nullptr;
  if (!doc) throw Exception("La l\xC3\xADnea de venta no pertenece a un documento de venta");
  return *doc;
}

// What names a line's rows: the document number written, till and series.
struct Claves {
  const char* columnaDoc;  // TICKET_ or FACTURA_
  int32_t documento;
  int32_t caja;
  int32_t serie;
};

// The number is read from the document at each call, so the document must have its final number
// before its lines are written. Temporary rows go under the temporary ticket number instead. The
// kitchen methods pass kVenta to get TICKET_ and the document's own number.
Claves ClavesDe(TDocumentoVenta& doc, unsigned tabla) {
  Claves c{tabla == kFactura ? "FACTURA_" : "TICKET_", doc.GetNumero(), doc.CodigoCaja(), doc.SerieCaja()};
  if (tabla == kTemp) c.documento = doc.GetTicketTemporal();
  return c;
}

// For the reserved table 16 and 15 share no bit, so its rows go without SERIE_.
void AnadirClaves(Fila& f, const Claves& c) {
  f(c.columnaDoc, c.documento)("CAJA_", c.caja)(kConSerie, "SERIE_", c.serie);
}

// Takes the owner's line counter for a row and moves it on.
int32_t SiguienteNumLin(TDocumentoVenta& doc) {
  // A counter at 7 gives 7 and stands at 8 afterwards, so the last number given out is the counter
  // less one, which the kitchen methods rely on. The counter moves before the row is written; a
  // failed insert does not give the number back.
  const int32_t n = doc.GetContadorLineas();
  doc.SetContadorLineas(n + 1);
  return n;
}

Valor IdOferta(const std::unique_ptr<TOferta>& o) { return o ? Valor(o->Codigo) : Valor(SqlNull); }

// The selected variant's factor replaces the article's, the same precedence CalcularImportes uses
// for boxes.
double FactorVenta(const TArticulo& art) {
  const TDesglose* d = art.GetDesgloses().GetSeleccionado();
  return d ? d->Factor : art.factor;
}

// The property values of the article's selected variant (stored first when
// new), one row each: "<cabecera> (CAJA_, SERIE_, <doc>, NUM_LIN, ...)".
void GuardarValores(TIBSQL& sql, const TArticulo& valoresDe, const std::string& articulo, const Claves& c,
                    int32_t numLin, const std::string& cabecera, const std::string& cola = "") {
  // Without a selected variant there is nothing to store. The values come from one article but are
  // filed under the code in `articulo`, which differs for kitchen dishes: there it is the set
  // menu's code.
  TDesglose* d = valoresDe.GetDesgloses().GetSeleccionado();
  if (!d) return;
  if (d->GetNuevo()) d->Insertar(sql);
  // Read only after a new variant has been stored. DESGLOSE_ names the variant only when it has no
  // variable values; otherwise it is 0.
  const int32_t desglose = d->SinValoresVariables() ? d->Desglose : 0;
  for (const TValorPropiedad& v : d->Valores) {
    Fila f;
    f("CAJA_", c.caja)("SERIE_", c.serie)(c.columnaDoc, c.documento)("NUM_LIN", numLin);
    f("PROPIEDAD_", v.CodigoPropiedad())("DESGLOSE_", desglose)("ARTICULO_", articulo);
    f("VALOR_", v.Valor)("VALOR_LIN", v.Descripcion);
    f.Preparar(sql, cabecera, cola);
    ExecSQL(sql);
  }
}

// The parked ticket a kitchen order belongs to.
using Aparcado = TDocumentoVenta::TComandaAparcada;

void AnadirAparcado(Fila& f, const Aparcado& a, int32_t idEnvio) {
  f("IDCOMANDA", a.idComanda)("IDENVIO_COMANDA", idEnvio);
}

// Deletes the earlier extras of a kitchen row (the line's: by NUM_LIN; a
// dish's: by NUM_LIN_COMANDA), then writes the row and returns the id it
// was given. The delete comes first so that the row's MATCHING finds the row
// alone and its RETURNING gives one id.
int32_t EscribirFilaComanda(TIBSQL& sql, const Fila& f, const char* matching, const Aparcado& a,
                            const std::string& monitor, const char* columnaExtras, int32_t numero, int& filas) {
  // The delete covers this order and monitor only, so the same line on another monitor keeps its
  // extras. The caller inserts the current extras afterwards, which is how an extra taken off the
  // line disappears from an order sent again.
  const std::string borrar =
      std::string("DELETE FROM LINEACOMANDA WHERE IDCOMANDA=:IDCOMANDA AND CODMON_=:CODMON AND ") + columnaExtras +
      "=:NUM_LIN AND ESEXTRA=1";
  ExecSQL(sql, {borrar}, {{"IDCOMANDA", a.idComanda}, {"CODMON", monitor}, {"NUM_LIN", numero}});
  f.Preparar(sql, "UPDATE OR INSERT INTO LINEACOMANDA",
             std::string(" MATCHING ") + matching + " RETURNING IDLIN_COMANDA");
  // RETURNING hands back a row, so the statement is run as a query, and the count and the id are
  // read before it is closed. The id must come from here, as the statement itself draws it from
  // the generator.
  sql.ExecQuery();
  filas = sql.RowsAffected();
  const int32_t id = sql.FieldByName("IDLIN_COMANDA").AsInteger();
  sql.Close();
  return id;
}

}  // namespace

// A set-menu line gets no kitchen row of its own, only rows for its dishes; other lines get one
// row, then their extras. The result counts the line's row or, for a menu, the last dish written,
// never the extras.
int TLineaVenta::GuardarLineaComanda(TIBSQL& sql, const std::string& monitor, int32_t idEnvio) {
  TDocumentoVenta& doc = DocumentoVenta(Propietario);
  const Aparcado a = doc.GetComandaAparcada();
  const TArticulo& art = *articulo_;
  // Forgets the id of an earlier call, so that extras cannot be attached to a row written then.
  idLinComanda_ = 0;
  int filas = 0;
  if (Menu) {
    filas = GuardarComandaPartesMenu(sql, monitor, idEnvio);
  } else {
    // Null both for a line without a kit and for a kit of another kind; COMBINADO_ is then null.
    auto* combinado = dynamic_cast<TCombinado*>(Kit.get());
    Fila f;
    AnadirAparcado(f, a, idEnvio);
    // NUM_LIN holds the line's position, not a number from the counter. It stays the same when the
    // line is sent again, so MATCHING finds the earlier row instead of adding a second one.
    f("IDLIN_COMANDA", SqlExpr{"gen_id(IDLIN_COMANDA,1)"})("NUM_LIN_COMANDA", NUM_LIN_ART)("TICKET_APARCADO", a.ticket);
    f("SERIE_APARCADO", a.serie)("CAJA_APARCADO", a.caja)("NUM_LIN", NUM_LIN_ART)("HORA", Hora(HORA));
    f("ARTICULO_", art.GetCodigo())("CONCEPTO", CONCEPTO)("CANTIDAD", CANTIDAD)("FACTORV", FactorVenta(art));
    f("MAGNITUD_", art.GetMagnitud().GetCodigo())("IVA_", art.GetIvaVenta().GetCodigo());
    f("SUBFAMILIA_", art.GetSubFamilia().GetCodigo())("FAMILIA_", art.GetFamilia().GetCodigo());
    f("VENDEDOR_", vendedor_->GetVendedor())("PARTEDEMENU", SN(ParteDeMenu))("GRUPO", SqlExpr{"''"});
    f("CODIGOMENU", Texto("0"))("COMBINADO_", combinado ? Texto(combinado->GetCodigo()) : Valor(SqlNull));
    f("COMENTARIO", COMENTARIO)("INVITACION", SN(INVITACION))("ENOFERTA", SN(ENOFERTA))("DTO", DTO);
    f("CUANTIADTO", CUANTIADTO)("PRECIO", PRECIO)("PRECIOCOSTE", art.preciocoste)("BASE", BASE)("IVA", IVA);
    f("CUANTIAIVA", CUANTIAIVA)("RECARGO", RECARGO)("COMISION", CalcularComision())("PORCOMISION", PORCOMISION);
    f("CODBARRAS", NuloSiVacio(CODBARRAS))("CAJAS", CAJAS)("LORDART", int32_t(art.ordart));
    f("POSCOMENSAL", art.PosComensal)("LIN_ANULADA", int32_t(LIN_ANULADA))("NUM_LIN_REF", SqlNull);
    f("NUM_LIN_ANULADA", LineaAnulada ? Valor(LineaAnulada->NUM_LIN_ART) : Valor(SqlNull));
    f("NUM_LIN_ART", NUM_LIN_ART)("ID_TERMINAL_LIN", NuloSiBlanco(ID_TERMINAL_LIN))("CODMON_", monitor);
    f("CODIMPRE_", SqlNull)("OFERTA_", IdOferta(Oferta))("NUMEXTRAS", art.GetNumExtras());
    f("TIEMPOPREPLATO", art.TIEMPOPREPARACION);
    idLinComanda_ =
        EscribirFilaComanda(sql, f, "(IDCOMANDA,CODMON_,NUM_LIN)", a, monitor, "NUM_LIN", NUM_LIN_ART, filas);
    const Claves c = ClavesDe(doc, kVenta);
    // The values are filed under the last number given out, so a counter at 8 means 7. MATCHING
    // lets a repeated send overwrite the value of the same property.
    GuardarValores(sql, art, art.GetCodigo(), c, doc.GetContadorLineas() - 1,
                   "UPDATE OR INSERT INTO VAL_PROP_LINEACOMANDA",
                   " MATCHING (CAJA_,SERIE_,TICKET_,NUM_LIN,PROPIEDAD_)");
  }
  // The reference equals the NUM_LIN_COMANDA of the row above, which lets the extras find its
  // FINALIZADO. Position -1 means no menu and leaves NUM_LIN_MENU null.
  if (art.GetNumExtras() > 0) GuardarComandaExtras(sql, monitor, idEnvio, *articulo_, NUM_LIN_ART, "", -1);
  sql.Close();
  return filas;
}

// Writes one row for each dish that belongs on this monitor and is due, each followed by its
// extras. The result is that of the last dish written, 0 when none was, so it is no count of
// dishes.
int TLineaVenta::GuardarComandaPartesMenu(TIBSQL& sql, const std::string& monitor, int32_t idEnvio) {
  if (!Menu) return 0;
  TDocumentoVenta& doc = DocumentoVenta(Propietario);
  const Aparcado a = doc.GetComandaAparcada();
  const Claves c = ClavesDe(doc, kVenta);
  int filas = 0;
  for (int32_t g = 0; g < Menu->GetNumGrupos(); ++g) {
    TGrupo& grupo = Menu->GetGrupo(g);
    for (int32_t d = 0; d < grupo.GetNumArticulos(); ++d) {
      TArticulo& plato = grupo.GetArticulo(d);
      if (!plato.EstaEnMonitorCocina(monitor)) continue;
      // A dish already printed is sent again only when ACTCOM is set on the dish or on the line.
      // On the line it brings back every printed dish of this monitor.
      if (plato.COMANDAIMPRESA && !plato.ACTCOM && !ACTCOM) continue;
      // A negative number means none has been given yet. It is kept on the dish, so later sends
      // reach the same row; inserting into the parked table follows the same rule, and whichever
      // runs first assigns it.
      if (plato.NumLinComanda < 0) plato.SetNumLinComanda(grupo.SiguienteNumLinComanda(g));
      // Group and dish in one number, from zero-based indexes: the first dish of the first group
      // is 1000, the fourth of the third group 3003. The numbers stay distinct while a group has
      // at most 1000 dishes.
      const int32_t posicion = g * 1000 + d + 1000;
      Fila f;
      AnadirAparcado(f, a, idEnvio);
      f("IDLIN_COMANDA", SqlExpr{"gen_id(IDLIN_COMANDA,1)"})("NUM_LIN_COMANDA", plato.NumLinComanda);
      f("TICKET_APARCADO", a.ticket)("SERIE_APARCADO", a.serie)("CAJA_APARCADO", a.caja)("NUM_LIN", NUM_LIN_ART);
      f("HORA", Hora(HORA))("ARTICULO_", plato.GetCodigo())("CONCEPTO", plato.GetNombre());
      // The dish takes the sign of the menu line: with CANTIDAD -1, a dish chosen twice goes out
      // as -2. It is not multiplied by the number of menus, which travels in CANTIDADMENU.
      f("CANTIDAD", CANTIDAD < 0 ? -plato.CantidadElegida : plato.CantidadElegida)("FACTORV", plato.factor);
      f("MAGNITUD_", plato.GetMagnitud().GetCodigo())("IVA_", articulo_->GetIvaVenta().GetCodigo());
      f("SUBFAMILIA_", plato.GetSubFamilia().GetCodigo())("FAMILIA_", plato.GetFamilia().GetCodigo());
      f("VENDEDOR_", vendedor_->GetVendedor())("PARTEDEMENU", SN(true))("GRUPO", grupo.Descripcion);
      f("CODIGOMENU", articulo_->GetCodigo())("CONCEPTOMENU", CONCEPTO)("CANTIDADMENU", CANTIDAD);
      f("COMBINADO_", SqlNull)("COMENTARIO", plato.Comentario)("COMENTARIO_MENU", COMENTARIO)("INVITACION", SqlNull);
      // The dish carries no money, since price, discount and tax belong to the menu line; only its
      // cost and its own increment (INCEXTRA) are kept.
      f("ENOFERTA", Texto("0"))("DTO", 0.0)("CUANTIADTO", 0.0)("PRECIO", 0.0)("PRECIOCOSTE", plato.preciocoste);
      f("BASE", 0.0)("IVA", 0.0)("CUANTIAIVA", 0.0)("RECARGO", 0.0)("COMISION", 0.0)("PORCOMISION", 0.0);
      f("CODBARRAS", SqlNull)("CAJAS", CAJAS)("LORDART", int32_t(plato.ordart))("POSCOMENSAL", plato.PosComensal);
      f("INCEXTRA", plato.IncPrecio)("NUM_LIN_ART", NUM_LIN_ART)("ID_TERMINAL_LIN", NuloSiBlanco(ID_TERMINAL_LIN));
      f("CODMON_", monitor)("CODIMPRE_", SqlNull)("OFERTA_", IdOferta(Oferta))("NUMEXTRAS", plato.GetNumExtras());
      f("TIEMPOPREPLATO", plato.TIEMPOPREPARACION)("NUM_LIN_MENU", posicion);
      f("NUM_LIN_ANULADA", LineaAnulada ? Valor(LineaAnulada->NUM_LIN_ART) : Valor(SqlNull));
      f("LIN_ANULADA", int32_t(LIN_ANULADA));
      // All dishes of a menu share the line's NUM_LIN, so the key needs NUM_LIN_COMANDA too;
      // without it a dish would overwrite another one.
      idLinComanda_ = EscribirFilaComanda(sql, f, "(IDCOMANDA,CODMON_,NUM_LIN,NUM_LIN_COMANDA)", a, monitor,
                                          "NUM_LIN_COMANDA", plato.NumLinComanda, filas);
      GuardarValores(sql, plato, articulo_->GetCodigo(), c, doc.GetContadorLineas() - 1,
                     "INSERT INTO VAL_PROP_LINEACOMANDA");
      // Has to follow the dish's row at once, while idLinComanda_ still holds that dish's id.
      if (plato.GetNumExtras() > 0)
        GuardarComandaExtras(sql, monitor, idEnvio, plato, plato.NumLinComanda, grupo.Descripcion, posicion);
    }
  }
  return filas;
}

// Plain inserts are enough because EscribirFilaComanda has just deleted the carrier's earlier
// extras. An extra may be a mere comment without an article; its article columns are then null and
// only its description tells what it is. The result is that of the last insert, 0 without extras.
int TLineaVenta::GuardarComandaExtras(TIBSQL& sql, const std::string& monitor, int32_t idEnvio, TArticulo& portador,
                                      int32_t referencia, const std::string& grupo, int32_t posicionMenu) {
  TDocumentoVenta& doc = DocumentoVenta(Propietario);
  const Aparcado a = doc.GetComandaAparcada();
  int filas = 0;
  for (int32_t i = 0; i < portador.GetNumExtras(); ++i) {
    const TExtraArticulo& extra = portador.GetExtraArticulo(i);
    const TArticulo* x = extra.GetArticulo();
    Fila f;
    AnadirAparcado(f, a, idEnvio);
    // The extras share the id of the row they belong to; a new one is drawn only when no row was
    // written in this call.
    f("IDLIN_COMANDA", idLinComanda_ ? Valor(idLinComanda_) : Valor(SqlExpr{"gen_id(IDLIN_COMANDA,1)"}));
    f("NUM_LIN_COMANDA", referencia)("NUM_LIN_MENU", posicionMenu < 0 ? Valor(SqlNull) : Valor(posicionMenu));
    f("NUM_LIN_ANULADA", LineaAnulada ? Valor(LineaAnulada->NUM_LIN_ART) : Valor(SqlNull));
    f("TICKET_APARCADO", a.ticket)("SERIE_APARCADO", a.serie)("CAJA_APARCADO", a.caja)("NUM_LIN", NUM_LIN_ART);
    f("HORA", Hora(HORA))("ARTICULO_", x ? Texto(x->GetCodigo()) : Valor(SqlNull))("CONCEPTO", extra.GetDescripcion());
    f("CANTIDAD", Menu ? portador.CantidadElegida : CANTIDAD)("FACTORV", extra.Factor);
    f("MAGNITUD_", x ? Texto(x->GetMagnitud().GetCodigo()) : Valor(SqlNull))("IVA_", SqlNull);
    f("SUBFAMILIA_", x ? Texto(x->GetSubFamilia().GetCodigo()) : Valor(SqlNull));
    f("FAMILIA_", x ? Texto(x->GetFamilia().GetCodigo()) : Valor(SqlNull))("VENDEDOR_", vendedor_->GetVendedor());
    f("PARTEDEMENU", SN(false))("GRUPO", grupo)("CODIGOMENU", Menu ? articulo_->GetCodigo() : std::string());
    f("COMBINADO_", SqlNull)("COMENTARIO", SqlNull)("INVITACION", SqlNull)("ENOFERTA", Texto("0"))("DTO", 0.0);
    f("CUANTIADTO", 0.0)("PRECIO", 0.0)("PRECIOCOSTE", x ? Valor(x->preciocoste) : Valor(SqlNull))("BASE", SqlNull);
    f("IVA", 0.0)("CUANTIAIVA", SqlNull)("RECARGO", 0.0)("COMISION", 0.0)("PORCOMISION", SqlNull)("CODBARRAS", SqlNull);
    f("CAJAS", SqlNull)("LORDART", int32_t(portador.ordart))("ESEXTRA", 1)("GRUPOEXTRA_", extra.GrupoExtra);
    f("INCEXTRA", extra.Incremento)("NUM_LIN_ART", referencia)("ID_TERMINAL_LIN", SqlNull)("CODMON_", monitor);
    f("CODIMPRE_", SqlNull)("OFERTA_", IdOferta(Oferta));
    // An extra takes over the finished state of its carrier in the same dispatch, or null when
    // there is none. Both parameters carry the names of columns above and use their bound values,
    // so those columns must stay in the row. FIRST 1 keeps the subquery to one value when several
    // monitors hold the carrier.
    f("FINALIZADO",
      SqlExpr{"(SELECT FIRST 1 L2.FINALIZADO FROM LINEACOMANDA L2 WHERE L2.IDENVIO_COMANDA=:IDENVIO_COMANDA "
              "AND L2.NUM_LIN_COMANDA=:NUM_LIN_COMANDA AND L2.ESEXTRA=0)"});
    filas = f.Ejecutar(sql, "INSERT INTO LINEACOMANDA");
  }
  return filas;
}

// Offers the comments already used in sales, limited to the article's family when it has one. The
// query stays open for the caller to read. The cast gives DISTINCT and ORDER BY a plain varchar to
// compare.
int TLineaVenta::ConsultarComentarios(TIBQuery& query) {
  const std::string& familia = articulo_->GetFamilia().GetCodigo();
  if (familia.empty()) {
    OpenSQL(query, {"SELECT DISTINCT cast(COMENTARIO as varchar(500)) AS COMENTARIO", "FROM LINEAVENTA", "WHERE",
                    "(COMENTARIO <> '') AND COMENTARIO IS NOT NULL", "ORDER BY COMENTARIO ASC;"});
  } else {
    OpenSQL(query,
            {"SELECT DISTINCT cast(COMENTARIO as varchar(500)) AS COMENTARIO", "FROM LINEAVENTA", "WHERE",
             "FAMILIA_=:FAMILIA_ AND", "(COMENTARIO <> '') AND COMENTARIO IS NOT NULL", "ORDER BY COMENTARIO ASC;"},
            {{"FAMILIA_", familia}});
  }
  return query.RecordCount();
}

// Reads the row the data set stands on. An article code makes an article extra, and a concept
// alone a comment extra; with neither nothing is added, though the result is 1 all the same.
int TLineaVenta::CargarExtra(TDataSet& ds, TArticulo& portador) {
  TExtraArticulo* extra = nullptr;
  if (!ds.FieldByName("ARTICULO_").IsNull()) extra = &portador.NuevoExtraArticulo();
  else if (!ds.FieldByName("CONCEPTO").IsNull()) extra = &portador.NuevoExtraComentario();
  if (!extra) return 1;
  extra->Factor = ds.FieldByName("FACTORV").AsFloat();
  extra->Incremento = ds.FieldByName("INCEXTRA").AsFloat();
  extra->GrupoExtra = ds.FieldByName("GRUPOEXTRA_").AsString();
  if (TArticulo* art = extra->GetArticulo()) {
    try {
      art->CargarDeDataSet(ds);
      // Comes after the load so that the text stored with the line wins over the article's name.
      // If the load throws, this step is skipped as well.
      art->SetNombre(ds.FieldByName("concepto").AsString());
    } catch (const std::exception&) {
      // A row that does not describe the whole article leaves what was read.
    }
  } else {
    extra->Comentario = ds.FieldByName("CONCEPTO").AsString();
  }
  return 1;
}

// Writes the line and everything under it, the line's own row first. The result counts that row
// only; a failure in a later one shows as an exception, so the caller's transaction has to cover
// the whole call.
int TLineaVenta::Insertar(TIBSQL& sql, const std::string& tabla) {
  const unsigned t = BitTabla(tabla);
  TDocumentoVenta& doc = DocumentoVenta(Propietario);
  const Claves c = ClavesDe(doc, t);
  const TArticulo& art = *articulo_;
  // Taken before dishes and extras draw theirs. With the counter at 5, a menu whose first of two
  // dishes has one extra gives 5 to the line, 6 to the dish, 7 to its extra and 8 to the second
  // dish.
  const int32_t numLin = SiguienteNumLin(doc);
  auto* combinado = dynamic_cast<TCombinado*>(Kit.get());
  Fila f(t);
  AnadirClaves(f, c);
  f("VENDEDOR_", vendedor_->GetVendedor())("ARTICULO_", art.GetCodigo())("MAGNITUD_", art.GetMagnitud().GetCodigo());
  f("IVA_", art.GetIvaVenta().GetCodigo())("SUBFAMILIA_", art.GetSubFamilia().GetCodigo());
  f("FAMILIA_", art.GetFamilia().GetCodigo())("PROVEEDOR_", art.GetProveedor().GetCodigo());
  f("COMENTARIO", COMENTARIO)("PARTEDEMENU", SN(ParteDeMenu))("GRUPO", SqlNull);
  // A menu line stores its own code here, the same one its dishes store, which ties them together;
  // other lines store "0".
  f("CODIGOMENU", Menu ? art.GetCodigo() : std::string("0"))("CONCEPTO", CONCEPTO)("DTO", DTO);
  f("CANTIDAD", CANTIDAD)("INVITACION", SN(INVITACION))("PRECIO", PRECIO)("BASE", BASE);
  f("PRECIOCOSTE", art.preciocoste)("IVA", IVA)("CUANTIAIVA", CUANTIAIVA)("HORA", Hora(HORA));
  f("RECARGO", RECARGO)("ENOFERTA", SN(ENOFERTA))("CUANTIADTO", CUANTIADTO)("COMISION", CalcularComision());
  f("NUM_LIN", numLin)("PORCOMISION", PORCOMISION);
  // The temporary table holds the article's code in this column instead of the bar code that was
  // read.
  f("CODBARRAS", t == kTemp ? Texto(art.GetCodigo()) : NuloSiVacio(CODBARRAS))("CAJAS", CAJAS);
  f(kFactura, "SERIE_TICKET", TieneTicket ? Valor(SERIE_TICKET) : Valor(SqlNull));
  f(kFactura, "NUM_TICKET", TieneTicket ? Valor(NUM_TICKET) : Valor(SqlNull));
  f("LORDART", int32_t(art.ordart))(kConSerie, "POSCOMENSAL", art.PosComensal)("FACTORV", FactorVenta(art));
  f("LIN_ANULADA", int32_t(LIN_ANULADA));
  f("NUM_LIN_ANULADA", LineaAnulada ? Valor(LineaAnulada->NUM_LIN_ART) : Valor(SqlNull));
  f("COMBINADO_", combinado ? Texto(combinado->GetCodigo()) : Valor(SqlNull));
  f(kConSerie, "UDS_COMANDA", UDS_COMANDA)("NUM_LIN_ART", NUM_LIN_ART)("ID_TERMINAL_LIN",
                                                                       NuloSiBlanco(ID_TERMINAL_LIN));
  f("OFERTA_", IdOferta(Oferta))(kVentaFactura, "TFIDE_PUNTOS_CANJEADOS", TFIDE_PUNTOS_CANJEADOS);
  f(kVentaFactura, "CITA_", CITA_ >= 1 ? Valor(CITA_) : Valor(SqlNull))("ARTCARGAUTO", int32_t(ARTCARGAUTO));
  f(kConSerie, "ESTADO_ART", ESTADO_ART)("CODTARIFA", NuloSiBlanco(CODTARIFA));
  f(kTempAparcado, "COMANDAIMPRESA", SN(COMANDAIMPRESA))(kTempAparcado, "ORDENVIADO", int32_t(ORDENVIADO));
  f(kAparcado, "ACTCOM", int32_t(ACTCOM));
  const int filas = f.Ejecutar(sql, "INSERT INTO " + tabla);

  // Uses the same keys and number as the row just written, in the value table that goes with it.
  GuardarValores(sql, art, art.GetCodigo(), c, numLin, "INSERT INTO VAL_PROP_" + tabla);
  if (Menu) InsertarPartesMenu(sql, tabla);
  if (art.GetNumExtras() > 0) InsertarExtras(sql, tabla, *articulo_, numLin, "");
  // Vouchers are issued only on the first save of a ticket or invoice. Parking the sale, saving an
  // existing document again or a return with negative quantity issues none.
  if (doc.GetNuevo() && CANTIDAD > 0 && (t & kVentaFactura) && dynamic_cast<TBono*>(Kit.get())) {
    // One voucher per unit, with a fraction counting as a whole one: 2 gives two, 2.5 gives three.
    for (int i = 0; i < CANTIDAD; ++i) GenerarBono(sql);
  }
  sql.Close();
  return filas;
}

// Unlike the kitchen version this writes every dish, whatever its monitor or printed state, as the
// rows must rebuild the whole menu. The result is that of the last dish.
int TLineaVenta::InsertarPartesMenu(TIBSQL& sql, const std::string& tabla) {
  if (!Menu) return 0;
  const unsigned t = BitTabla(tabla);
  TDocumentoVenta& doc = DocumentoVenta(Propietario);
  const Claves c = ClavesDe(doc, t);
  int filas = 0;
  int32_t indiceTemp = 0;
  for (int32_t g = 0; g < Menu->GetNumGrupos(); ++g) {
    TGrupo& grupo = Menu->GetGrupo(g);
    for (int32_t d = 0; d < grupo.GetNumArticulos(); ++d) {
      TArticulo& plato = grupo.GetArticulo(d);
      // Only the parked table stores NUM_LIN_COMANDA, so only there must the dish have its kitchen
      // number by now.
      if (t == kAparcado && plato.NumLinComanda < 0) plato.SetNumLinComanda(grupo.SiguienteNumLinComanda(g));
      const int32_t numLin = SiguienteNumLin(doc);
      Fila f(t);
      AnadirClaves(f, c);
      f("VENDEDOR_", vendedor_->GetVendedor())("ARTICULO_", plato.GetCodigo())("MAGNITUD_",
                                                                               plato.GetMagnitud().GetCodigo());
      f("IVA_", 0)("SUBFAMILIA_", plato.GetSubFamilia().GetCodigo())("FAMILIA_", plato.GetFamilia().GetCodigo());
      f("PROVEEDOR_", plato.GetProveedor().GetCodigo())("COMENTARIO", plato.Comentario)("PARTEDEMENU", SN(true));
      f("GRUPO", grupo.Descripcion)("CODIGOMENU", articulo_->GetCodigo())("CONCEPTO", plato.GetNombre());
      f("DTO", 0.0)("CANTIDAD", CANTIDAD < 0 ? -plato.CantidadElegida : plato.CantidadElegida);
      f("INVITACION", SqlNull)("PRECIO", 0.0)("PRECIOCOSTE", plato.preciocoste)("IVA", 0.0)("HORA", Hora(HORA));
      f("RECARGO", 0.0)("ENOFERTA", Texto("0"))("CUANTIADTO", 0.0)("COMISION", 0.0)("NUM_LIN", numLin);
      f("LORDART", int32_t(plato.ordart))(kConSerie, "POSCOMENSAL", plato.PosComensal)("INCEXTRA", plato.IncPrecio);
      // A dish not yet printed stores 0 kitchen units even when the line itself has some.
      f("FACTORV", plato.factor)(kConSerie, "UDS_COMANDA", plato.COMANDAIMPRESA ? UDS_COMANDA : 0.0);
      f("NUM_LIN_ART", NUM_LIN_ART)("OFERTA_", IdOferta(Oferta));
      f(kVentaFactura, "TFIDE_PUNTOS_CANJEADOS", TFIDE_PUNTOS_CANJEADOS);
      f(kTempAparcado, "COMANDAIMPRESA", SN(plato.COMANDAIMPRESA))(kTempAparcado, "ORDENVIADO",
                                                                   int32_t(plato.ORDENVIADO));
      // The index runs on across groups: two dishes in the first and one in the second get 0, 1
      // and 2.
      f(kTemp, "CODBARRAS", plato.GetCodigo())(kTemp, "CAJAS", double(indiceTemp++));
      f(kAparcado, "ACTCOM", int32_t(plato.ACTCOM))(kAparcado, "NUM_LIN_COMANDA", plato.NumLinComanda);
      f(kAparcado, "BASE", 0.0)(kAparcado, "CUANTIAIVA", 0.0);
      filas = f.Ejecutar(sql, "INSERT INTO " + tabla);
      GuardarValores(sql, plato, plato.GetCodigo(), c, numLin, "INSERT INTO VAL_PROP_" + tabla);
      if (plato.GetNumExtras() > 0) InsertarExtras(sql, tabla, plato, numLin, grupo.Descripcion);
    }
  }
  return filas;
}

// Each extra is a row with a number of its own that points to its carrier, the line or a dish,
// through NUM_LIN_REF. `numLinRef` must therefore be the number the carrier's row was stored with.
int TLineaVenta::InsertarExtras(TIBSQL& sql, const std::string& tabla, TArticulo& portador, int32_t numLinRef,
                                const std::string& grupo) {
  const unsigned t = BitTabla(tabla);
  TDocumentoVenta& doc = DocumentoVenta(Propietario);
  const Claves c = ClavesDe(doc, t);
  // On a set-menu line the carrier's kitchen state rules, on others the line's.
  const bool impresa = Menu ? bool(portador.COMANDAIMPRESA) : COMANDAIMPRESA;
  const double uds = Menu ? (portador.COMANDAIMPRESA ? UDS_COMANDA : 0.0) : UDS_COMANDA;
  int filas = 0;
  for (int32_t i = 0; i < portador.GetNumExtras(); ++i) {
    const TExtraArticulo& extra = portador.GetExtraArticulo(i);
    const TArticulo* a = extra.GetArticulo();
    // The argument is evaluated before the lambda runs, so each call needs its own check for a
    // missing article; the fallback text is then dropped in favour of null.
    auto DeArticulo = [&](const std::string& v) { return a ? Valor(v) : Valor(SqlNull); };
    const std::string vacio;
    Fila f(t);
    AnadirClaves(f, c);
    f("VENDEDOR_", vendedor_->GetVendedor())("ARTICULO_", DeArticulo(a ? a->GetCodigo() : vacio));
    f("MAGNITUD_", DeArticulo(a ? a->GetMagnitud().GetCodigo() : vacio))("IVA_", 0);
    // Temporary rows are filed under the carrier's family and subfamily, the others under the
    // extra's own, null for a comment.
    if (t == kTemp) {
      f("SUBFAMILIA_", portador.GetSubFamilia().GetCodigo())("FAMILIA_", portador.GetFamilia().GetCodigo());
    } else {
      f("SUBFAMILIA_", DeArticulo(a ? a->GetSubFamilia().GetCodigo() : vacio));
      f("FAMILIA_", DeArticulo(a ? a->GetFamilia().GetCodigo() : vacio));
    }
    f("PROVEEDOR_", DeArticulo(a ? a->GetProveedor().GetCodigo() : vacio))("COMENTARIO", SqlNull);
    f("PARTEDEMENU", SN(false))("GRUPO", grupo)("CODIGOMENU", Menu ? articulo_->GetCodigo() : vacio);
    f("CONCEPTO", extra.GetDescripcion())("DTO", 0.0)("CANTIDAD", CANTIDAD)("INVITACION", SqlNull)("PRECIO", 0.0);
    f("PRECIOCOSTE", a ? Valor(a->preciocoste) : Valor(SqlNull))("IVA", 0.0)("HORA", Hora(HORA))("RECARGO", 0.0);
    f("ENOFERTA", Texto("0"))("CUANTIADTO", 0.0)("COMISION", 0.0)("NUM_LIN", SiguienteNumLin(doc));
    f("LORDART", int32_t(portador.ordart))("NUM_LIN_REF", numLinRef)("ESEXTRA", 1)("FACTORV", extra.Factor);
    f("INCEXTRA", extra.Incremento)(kConSerie, "UDS_COMANDA", uds)("NUM_LIN_ART", NUM_LIN_ART);
    f("GRUPOEXTRA_", extra.GrupoExtra)("OFERTA_", IdOferta(Oferta));
    f(kTempAparcado, "COMANDAIMPRESA", SN(impresa))(kTempAparcado, "ORDENVIADO", int32_t(portador.ORDENVIADO));
    // The index starts at 0 again for each carrier, so it is read together with the carrier's code
    // stored beside it.
    f(kTemp, "CAJAS", double(i))(kTemp, "CODBARRAS", portador.GetCodigo());
    f(kAparcado, "NUM_LIN_COMANDA", portador.NumLinComanda)(kAparcado, "BASE", 0.0)(kAparcado, "CUANTIAIVA", 0.0);
    filas = f.Ejecutar(sql, "INSERT INTO " + tabla);
  }
  return filas;
}

// Fills the line's single voucher object anew and stores it once, so a quantity of 3 means three
// calls, after which the object holds the data of the last. The result is the voucher's number of
// components, not a row count, and 0 when the kit is no voucher.
int TLineaVenta::GenerarBono(TIBSQL& sql) {
  auto* bono = dynamic_cast<TBono*>(Kit.get());
  if (!bono) return 0;
  TDocumentoVenta& doc = DocumentoVenta(Propietario);
  const int32_t serie = doc.SerieCaja();
  const TDocumentoVenta::TOrigenBonos origen = doc.GetOrigenBonos();
  // The days count from today, so 30 gives the date 30 days ahead; 0 or less leaves a zero date.
  const TDateTime caducidad = bono->DiasCaducidad > 0 ? TDateTime(Date().Val + bono->DiasCaducidad) : TDateTime(0);
  // Each voucher asks for its own next number just before it is stored, so those of one line do
  // not share the number set for the previous one.
  bono->SetIdCliBono(bono->SiguienteIdCliBono(sql, origen.bloque, origen.delegacion));
  bono->SetDocVenta(origen.docVenta);
  bono->SetFechaCaducidad(caducidad);
  bono->SetSerie(serie);
  bono->SetNumDoc(doc.GetNumero());
  bono->SetDelegacion(origen.delegacion);
  bono->SetObservaciones(origen.observaciones);
  bono->InsertarBonoCliente(sql, doc.GetClienteDocumento().GetCliente());
  return bono->GetNumComponentes();
}
