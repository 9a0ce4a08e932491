// Sale lines against a real embedded database: the amounts of a line, the
// rows a line writes into each of the five line tables (its own, its
// set-menu dishes and its extras, numbered from the document's counter),
// the customer vouchers a voucher line issues on a new ticket and the
// kitchen-order rows of a parked line. Seeds: schema/hotel/seed/611_kits.sql
// (voucher BONOSPA: SPA ×5, 90 days).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "erp/articles/bono.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/familia.h"
#include "erp/articles/grupo.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/menutpv.h"
#include "erp/documents/albaranventa.h"
#include "erp/documents/lineaventa.h"
#include "erp/filas.h"
#include "erp/invoices/facturatpv.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/errors.h"

namespace {

// A new ticket 153 of till 1, series 2.
std::unique_ptr<TTicket> Ticket() {
  auto t = std::make_unique<TTicket>();
  t->SetNumero(153);
  t->GetTurno().GetCaja().SetCodigo(1);
  t->GetTurno().GetCaja().GetSerie().SetSerie(2);
  return t;
}

TEST(LineaVentaImportes, ComputesBaseDiscountVatAndSurcharge) {
  struct Caso {
    const char* nombre;
    bool conArticulo, conDueno, exento, recargoCliente, porCajas;
    double cantidad, precio, impDto;
    double base, cuantiaDto, iva, cuantiaIva, porRecargo, recargo, total;
  };
  const std::vector<Caso> casos = {
      {"plain", true, true, false, false, false, 3, 2.5, 0.5, 6, 1.5, 10, 0.6, 0, 0, 6},
      {"exempt", true, true, true, false, false, 3, 2.5, 0.5, 6, 1.5, 0, 0, 0, 0, 6},
      {"surcharge", true, true, false, true, false, 3, 2.5, 0.5, 6, 1.5, 10, 0.6, 1.4, 0.084, 6},
      {"boxes of 12", true, true, false, false, true, 2, 1, 0.1, 21.6, 2.4, 10, 2.16, 0, 0, 21.6},
      {"no owner", true, false, false, false, false, 3, 2.5, 0.5, 6, 1.5, 10, 0, 1.4, 0, 99},
      {"no article", false, true, false, false, false, 3, 2.5, 0.5, 7, 8, 5, 9, 4, 3, 99},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto ticket = Ticket();
    ticket->GetClienteDocumento().EXENTOIVA = c.exento;
    ticket->GetClienteDocumento().CONRECARGO = c.recargoCliente;
    TLineaVenta l;
    if (c.conArticulo) l.GetArticulo().SetCodigo("REFRESCO");
    l.GetArticulo().GetIvaVenta().SetIva(10);
    l.GetArticulo().GetIvaVenta().SetRecargo(1.4);
    l.GetArticulo().GetMagnitud().SetPorCajas(c.porCajas);
    l.GetArticulo().SetFactor(12);
    if (c.conDueno) l.Propietario = ticket.get();
    l.SetCantidad(c.cantidad);
    l.SetPrecio(c.precio);
    l.SetImpDto(c.impDto);
    l.SetDto(50);  // takes no part
    // What an empty article must leave as it was.
    l.SetBase(7), l.SetCuantiaDto(8), l.SetPorIva(5), l.SetCuantiaIva(9), l.SetPorRecargo(4);
    l.SetCuantiaRecargo(3), l.SetImporteTotal(99);
    l.CalcularImportes();
    EXPECT_DOUBLE_EQ(l.BASE, c.base);
    EXPECT_DOUBLE_EQ(l.CUANTIADTO, c.cuantiaDto);
    EXPECT_DOUBLE_EQ(l.IVA, c.iva);
    EXPECT_DOUBLE_EQ(l.CUANTIAIVA, c.cuantiaIva);
    EXPECT_DOUBLE_EQ(l.PorRecargo, c.porRecargo);
    EXPECT_DOUBLE_EQ(l.RECARGO, c.recargo);
    EXPECT_DOUBLE_EQ(l.IMPORTETOTAL, c.total);
  }
}

TEST(LineaVentaImportes, SurchargeOfTheTillSeriesAndCommission) {
  auto ticket = Ticket();
  ticket->GetTurno().GetCaja().GetSerie().SetConRecargo(true);
  TLineaVenta l;
  l.GetArticulo().SetCodigo("REFRESCO");
  l.GetArticulo().GetIvaVenta().SetIva(21);
  l.GetArticulo().GetIvaVenta().SetRecargo(5.2);
  l.Propietario = ticket.get();
  l.SetCantidad(1), l.SetPrecio(200), l.SetPorComision(2.5);
  l.CalcularImportes();
  EXPECT_DOUBLE_EQ(l.RECARGO, 10.4);
  EXPECT_DOUBLE_EQ(l.CalcularComision(), 5);
  EXPECT_DOUBLE_EQ(l.COMISION, 5);
}

class LineasVenta : public PruebaConBase {
 protected:
  void SetUp() override {
    ticket->GetClienteDocumento().SetCliente(7);
    menu.Propietario = ticket.get();
    plana.Propietario = ticket.get();
  }

  // A plain line at position 0, and a set menu at position 1 of two groups
  // (dishes ENSALADA, SOPA; PESCADO), the first dish with one extra
  // article, on a line of quantity -1 whose dishes are chosen 1, 2 and 1.
  void Preparar() {
    plana.GetArticulo().SetCodigo("REFRESCO");
    plana.SetConcepto("Refresco");
    plana.SetCantidad(2);
    plana.SetNumLin(0);
    menu.GetArticulo().SetCodigo("MENUDIA");
    menu.SetConcepto("Men\xC3\xBA");
    menu.SetCantidad(-1);
    menu.SetNumLin(1);
    menu.Menu = std::make_unique<TMenuTPV>();
    const std::vector<std::vector<std::pair<const char*, double>>> grupos = {{{"ENSALADA", 1}, {"SOPA", 2}},
                                                                             {{"PESCADO", 1}}};
    for (size_t g = 0; g < grupos.size(); ++g) {
      TGrupo& grupo = menu.Menu->NuevoGrupo();
      grupo.SetDescripcion(g == 0 ? "Primeros" : "Segundos");
      for (auto [codigo, cantidad] : grupos[g]) {
        TArticulo& plato = grupo.NuevoArticulo();
        plato.SetCodigo(codigo);
        plato.CantidadElegida = cantidad;
        plato.Monitores = {"COCINA"};
      }
    }
    TExtraArticulo& extra = menu.Menu->GetGrupo(0).GetArticulo(0).NuevoExtraArticulo();
    extra.GetArticulo()->SetCodigo("PAN");
    extra.GetArticulo()->SetNombre("Pan");
    extra.Incremento = 0.5;
  }

  std::unique_ptr<TTicket> ticket = Ticket();
  TLineaVenta plana, menu;
};

// The rows of each line table after a plain line and a set-menu line:
// NUM_LIN from the counter (line, dish, its extra, dishes), the menu marks,
// the negated dish quantities and the extra's reference.
TEST_F(LineasVenta, EachTableNumbersLineDishesAndExtrasFromTheCounter) {
  struct Caso {
    const char* tabla;
    const char* numero;        // the document number column
    std::string filas;         // NUM_LIN:ARTICULO_:PARTEDEMENU:CODIGOMENU:CANTIDAD:NUM_LIN_REF:GRUPO
    const char* extraDeTabla;  // a column only that table has, per row
    std::string valoresExtra;
  };
  const std::string comun =
      "0:REFRESCO:N:0:2:<null>:<null>|1:MENUDIA:N:MENUDIA:-1:<null>:<null>|2:ENSALADA:S:MENUDIA:-1:<null>:Primeros|"
      "3:PAN:N:MENUDIA:-1:2:Primeros|4:SOPA:S:MENUDIA:-2:<null>:Primeros|5:PESCADO:S:MENUDIA:-1:<null>:Segundos";
  const std::vector<Caso> casos = {
      {"LINEAVENTA", "TICKET_", comun, "CODBARRAS", "<null>|<null>|<null>|<null>|<null>|<null>"},
      {"LINEAFACTURA", "FACTURA_", comun, "SERIE_TICKET", "<null>|<null>|<null>|<null>|<null>|<null>"},
      {"LINEAVENTA_TEMP", "TICKET_", comun, "CAJAS", "0|0|0|0|1|2"},
      {"LINEAVENTA_APARCADO", "TICKET_", comun, "NUM_LIN_COMANDA", "<null>|<null>|1000|1000|1001|2000"},
      {"LINEAVENTA_RESERVADO", "TICKET_", comun, "ESEXTRA", "0|0|0|1|0|0"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tabla);
    t.Exec("DELETE FROM " + std::string(c.tabla));
    ticket->SetContadorLineas(0);
    Preparar();
    EXPECT_EQ(plana.Insertar(*s, c.tabla), 1);
    EXPECT_EQ(menu.Insertar(*s, c.tabla), 1);
    EXPECT_EQ(ticket->GetContadorLineas(), 6);
    EXPECT_EQ(Filas(std::string("SELECT NUM_LIN || ':' || ARTICULO_ || ':' || PARTEDEMENU || ':' || CODIGOMENU || ':' "
                                "|| CAST(CANTIDAD AS INTEGER) || ':' || COALESCE(NUM_LIN_REF, '<null>') || ':' || "
                                "COALESCE(GRUPO, '<null>') FROM ") +
                    c.tabla + " ORDER BY NUM_LIN"),
              c.filas);
    EXPECT_EQ(Filas(std::string("SELECT ") + c.extraDeTabla + " FROM " + c.tabla + " ORDER BY NUM_LIN"),
              c.valoresExtra);
    const std::string numero = std::string(c.tabla) == "LINEAVENTA_TEMP" ? "0" : "153";
    EXPECT_EQ(Filas(std::string("SELECT DISTINCT ") + c.numero + " || '/' || CAJA_ FROM " + c.tabla), numero + "/1");
    EXPECT_FALSE(s->Open());
  }
}

TEST_F(LineasVenta, AnUnknownTableRaisesNamingIt) {
  Preparar();
  try {
    plana.Insertar(*s, "LINEAVENTAS");
    FAIL() << "no error";
  } catch (const Exception& e) {
    EXPECT_NE(std::string(e.what()).find("LINEAVENTAS"), std::string::npos);
  }
  EXPECT_EQ(ticket->GetContadorLineas(), 0);
}

// A voucher line issues one customer voucher per unit begun, on a new
// ticket, into the two tables that sell, with the ticket's remarks.
TEST_F(LineasVenta, VoucherLineIssuesOneCustomerVoucherPerUnitBegun) {
  struct Caso {
    const char* nombre;
    const char* tabla;
    double cantidad;
    bool nuevo;
    int vales;
  };
  const std::vector<Caso> casos = {
      {"2.5 on a new ticket", "LINEAVENTA", 2.5, true, 3},
      {"stored ticket", "LINEAVENTA", 2, false, 0},
      {"parked", "LINEAVENTA_APARCADO", 2, true, 0},
      {"nothing sold", "LINEAVENTA", 0, true, 0},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM ARTCLIBONO");
    t.Exec("DELETE FROM CLIBONO");
    t.Exec("DELETE FROM " + std::string(c.tabla));
    c.nuevo ? ticket->MarcarLimpio() : ticket->MarcarGuardado();
    ticket->SetContadorLineas(0);
    TLineaVenta l;
    l.Propietario = ticket.get();
    l.GetArticulo().SetCodigo("BONOSPA");
    auto bono = std::make_unique<TBono>();
    bono->SetCodigo("BONOSPA");
    ASSERT_EQ(bono->Consultar(*q), 1);
    l.Kit = std::move(bono);
    l.SetCantidad(c.cantidad);
    l.SetNumLin(0);
    EXPECT_EQ(l.Insertar(*s, c.tabla), 1);
    const std::string vale = "IDCLIBONO_ || ':' || CLIENTE_ || ':' || OBSERVACIONES || ':' || TICKET_ || ':' || "
                             "SERIE_ || ':' || DELEGACION";
    std::string esperado;
    for (int i = 1; i <= c.vales; ++i)
      esperado.append(i > 1 ? "|" : "").append(std::to_string(i) + ":7:Ticket 2/153:153:2:-1");
    EXPECT_EQ(Filas("SELECT " + vale + " FROM CLIBONO ORDER BY IDCLIBONO_"), esperado);
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM ARTCLIBONO"), std::to_string(c.vales));
  }
}

// What each kind of owner makes of a voucher line and of its kitchen rows:
// the ticket and the point-of-sale invoice name the vouchers after
// themselves, only the ticket has kitchen rows, and a document that is no
// sales document takes no sale line at all.
TEST_F(LineasVenta, EachOwnerAnswersForTheVouchersAndKitchenRowsOfItsLines) {
  auto factura = std::make_unique<TFacturaTPV>();
  factura->SetNumero(153);
  factura->GetTurno().GetCaja().SetCodigo(1);
  factura->GetTurno().GetCaja().GetSerie().SetSerie(2);
  factura->GetClienteDocumento().SetCliente(7);
  TAlbaranVenta albaran;
  struct Caso {
    const char* nombre;
    TDocumento* propietario;
    const char* tabla;
    std::string vales;    // OBSERVACIONES:TICKET_:FACTURA_:DELEGACION of each voucher; empty: the insert raises
    const char* comanda;  // what the kitchen row raises; nullptr: it is written
  };
  const std::vector<Caso> casos = {
      {"ticket", ticket.get(), "LINEAVENTA", "Ticket 2/153:153:-:-1", nullptr},
      {"point-of-sale invoice", factura.get(), "LINEAFACTURA", "Factura 2/153:-:153:-1",
       "Las comandas de cocina son de un ticket aparcado"},
      {"delivery note", &albaran, "LINEAVENTA", "", "no pertenece a un documento de venta"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    t.Exec("DELETE FROM ARTCLIBONO");
    t.Exec("DELETE FROM CLIBONO");
    t.Exec("DELETE FROM LINEACOMANDA");
    t.Exec("DELETE FROM " + std::string(c.tabla));
    TLineaVenta l;
    l.Propietario = c.propietario;
    l.GetArticulo().SetCodigo("BONOSPA");
    auto bono = std::make_unique<TBono>();
    bono->SetCodigo("BONOSPA");
    ASSERT_EQ(bono->Consultar(*q), 1);
    l.Kit = std::move(bono);
    l.SetCantidad(1);
    l.SetNumLin(0);
    if (c.vales.empty()) {
      EXPECT_THROW(l.Insertar(*s, c.tabla), Exception);
    } else {
      EXPECT_EQ(l.Insertar(*s, c.tabla), 1);
      EXPECT_EQ(Filas("SELECT OBSERVACIONES || ':' || COALESCE(TICKET_, '-') || ':' || COALESCE(FACTURA_, '-') || ':' "
                      "|| DELEGACION FROM CLIBONO"),
                c.vales);
    }
    try {
      l.GuardarLineaComanda(*s, "COCINA", 1);
      EXPECT_EQ(c.comanda, nullptr);
    } catch (const Exception& e) {
      ASSERT_NE(c.comanda, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.comanda), std::string::npos) << e.what();
    }
  }
}

// Kitchen rows of a parked set-menu line: each dish its place in the menu
// (group 1, dish 0 → 2000; group 0, dish 1 → 1001), its extras share the id
// of their dish's row even when another attachment draws ids in between.
TEST_F(LineasVenta, KitchenRowsNumberDishesAndExtrasKeepTheirCarriersId) {
  t.ExecCommitted("CREATE TRIGGER OTRA_CONEXION FOR LINEACOMANDA AFTER INSERT OR UPDATE AS DECLARE X INTEGER; "
                  "BEGIN IF (NEW.ESEXTRA = 0) THEN X = GEN_ID(IDLIN_COMANDA, 1); END");
  Preparar();
  ticket->IDCOMANDA = ticket->TICKET_APARCADO = 9;
  TGrupo& segundos = menu.Menu->GetGrupo(1);
  TArticulo& postre = segundos.NuevoArticulo();
  postre.SetCodigo("TARTA");
  postre.Monitores = {"COCINA"};
  TArticulo& cafe = segundos.NuevoArticulo();
  cafe.SetCodigo("CAFE");
  cafe.Monitores = {"COCINA"};
  cafe.NuevoExtraComentario().Comentario = "Con leche";
  menu.Menu->GetGrupo(0).GetArticulo(1).Monitores = {"BARRA"};  // SOPA: another monitor
  for (int envio : {1, 2}) {
    SCOPED_TRACE(envio);
    menu.GuardarLineaComanda(*s, "COCINA", envio);
    EXPECT_EQ(
        Filas("SELECT COALESCE(ARTICULO_, '-') || ':' || ESEXTRA || ':' || NUM_LIN_COMANDA || ':' || NUM_LIN_MENU FROM "
              "LINEACOMANDA WHERE IDCOMANDA = 9 ORDER BY NUM_LIN_MENU, ESEXTRA"),
        "ENSALADA:0:1000:1000|PAN:1:1000:1000|PESCADO:0:2000:2000|TARTA:0:2001:2001|CAFE:0:2002:2002|"
        "-:1:2002:2002");
    // Each extra has the id of its dish's row; every row is of this send.
    EXPECT_EQ(Filas("SELECT COUNT(*) FROM LINEACOMANDA E JOIN LINEACOMANDA D ON D.IDCOMANDA = E.IDCOMANDA AND "
                    "D.NUM_LIN_COMANDA = E.NUM_LIN_COMANDA AND D.ESEXTRA = 0 WHERE E.ESEXTRA = 1 AND "
                    "E.IDLIN_COMANDA = D.IDLIN_COMANDA"),
              "2");
    EXPECT_EQ(Filas("SELECT DISTINCT IDENVIO_COMANDA FROM LINEACOMANDA WHERE IDCOMANDA = 9"), std::to_string(envio));
    EXPECT_EQ(Filas("SELECT COUNT(DISTINCT IDLIN_COMANDA) FROM LINEACOMANDA WHERE IDCOMANDA = 9"), "4");
    EXPECT_FALSE(s->Open());
  }
}

// An ordinary parked line: one row keyed by ticket, monitor and line, its
// extras rewritten on each send, and every property value of its variant
// kept for the monitor.
TEST_F(LineasVenta, KitchenRowOfAPlainLineWithExtrasAndPropertyValues) {
  Preparar();
  ticket->IDCOMANDA = 9;
  plana.GetArticulo().NuevoExtraComentario().Comentario = "Sin hielo";
  plana.GetArticulo().NuevoExtraComentario().Comentario = "Con lim\xC3\xB3n";
  auto d = std::make_unique<TDesglose>();
  d->SetDesglose(3);
  d->MarcarGuardado();
  d->Seleccionado = true;
  for (auto [prop, valor] : {std::pair{"TAM", "G"}, std::pair{"SAB", "LIMA"}, std::pair{"HIELO", "SI"}}) {
    TValorPropiedad v;
    v.PropiedadPropia().SetCodigo(prop);
    v.SetValor(valor);
    d->Valores.push_back(std::move(v));
  }
  plana.GetArticulo().GetDesgloses().Agregar(std::move(d));
  ticket->SetContadorLineas(1);
  for (int envio : {1, 2}) {
    SCOPED_TRACE(envio);
    EXPECT_EQ(plana.GuardarLineaComanda(*s, "BARRA", envio), 1);
    EXPECT_EQ(Filas("SELECT ESEXTRA || ':' || COALESCE(CONCEPTO, '') || ':' || CODIGOMENU FROM LINEACOMANDA "
                    "WHERE IDCOMANDA = 9 ORDER BY ESEXTRA, CONCEPTO"),
              "0:Refresco:0|1:Con lim\xC3\xB3n:|1:Sin hielo:");
    EXPECT_EQ(Filas("SELECT COUNT(DISTINCT IDLIN_COMANDA) FROM LINEACOMANDA WHERE IDCOMANDA = 9"), "1");
    EXPECT_EQ(Filas("SELECT PROPIEDAD_ || '=' || VALOR_ || ':' || NUM_LIN FROM VAL_PROP_LINEACOMANDA ORDER BY "
                    "PROPIEDAD_"),
              "HIELO=SI:0|SAB=LIMA:0|TAM=G:0");
  }
}

// Comments used before: distinct, sorted, of the article's family when it
// has one; extras read from rows: an article, a comment or nothing.
TEST_F(LineasVenta, CommentsUsedBeforeAndExtrasReadFromRows) {
  t.Exec("DELETE FROM LINEAVENTA");
  int n = 0;
  for (auto [familia, comentario] :
       {std::pair{"BEB", "Sin hielo"}, std::pair{"BEB", "Sin hielo"}, std::pair{"BEB", "Con lim\xC3\xB3n"},
        std::pair{"COM", "Al punto"}, std::pair{"COM", ""}}) {
    t.Exec("INSERT INTO LINEAVENTA (TICKET_, CAJA_, SERIE_, NUM_LIN, FAMILIA_, COMENTARIO) VALUES (1, 1, 1, " +
           std::to_string(n++) + ", '" + familia + "', '" + comentario + "')");
  }
  struct Caso {
    const char* familia;
    int filas;
    std::string comentarios;
  };
  for (const Caso& c :
       {Caso{"BEB", 2, "Con lim\xC3\xB3n|Sin hielo"}, Caso{"", 3, "Al punto|Con lim\xC3\xB3n|Sin hielo"}}) {
    SCOPED_TRACE(c.familia);
    plana.GetArticulo().GetFamilia().SetCodigo(c.familia);
    EXPECT_EQ(plana.ConsultarComentarios(*q), c.filas);
    std::string leidos;
    for (; !q->Eof(); q->Next()) leidos += (leidos.empty() ? "" : "|") + q->FieldByName("COMENTARIO").AsString();
    EXPECT_EQ(leidos, c.comentarios);
    q->Close();
  }

  TArticulo portador;
  for (const char* fila : {"SELECT 'PAN' AS ARTICULO_, 'Pan' AS CONCEPTO, 2.0 AS FACTORV, 0.5 AS INCEXTRA, "
                           "'G1' AS GRUPOEXTRA_ FROM RDB$DATABASE",
                           "SELECT CAST(NULL AS VARCHAR(20)) AS ARTICULO_, 'Poco hecho' AS CONCEPTO, 1.0 AS FACTORV, "
                           "0.0 AS INCEXTRA, 'G2' AS GRUPOEXTRA_ FROM RDB$DATABASE",
                           "SELECT CAST(NULL AS VARCHAR(20)) AS ARTICULO_, CAST(NULL AS VARCHAR(9)) AS CONCEPTO, "
                           "1.0 AS FACTORV, 0.0 AS INCEXTRA, '' AS GRUPOEXTRA_ FROM RDB$DATABASE"}) {
    SCOPED_TRACE(fila);
    q->SQL.Clear();
    q->SQL.Add(fila);
    q->Open();
    EXPECT_EQ(plana.CargarExtra(*q, portador), 1);
    q->Close();
  }
  ASSERT_EQ(portador.GetNumExtras(), 2);
  const TExtraArticulo& articulo = portador.GetExtraArticulo(0);
  ASSERT_NE(articulo.GetArticulo(), nullptr);
  EXPECT_EQ(articulo.Factor, 2);
  EXPECT_EQ(articulo.Incremento, 0.5);
  EXPECT_EQ(articulo.GrupoExtra, "G1");
  const TExtraArticulo& comentario = portador.GetExtraArticulo(1);
  EXPECT_EQ(comentario.GetArticulo(), nullptr);
  EXPECT_EQ(comentario.GetDescripcion(), "Poco hecho");
  EXPECT_EQ(comentario.GrupoExtra, "G2");
}

}  // namespace
