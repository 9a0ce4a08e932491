// Tickets against a real embedded database: every column written and read
// back, the NULL rules, the seller taken from the first line, the update's
// kept columns, the payment split's numbering, rows without the optional
// columns, the delete with its split, the single-column updates, clearing
// for a new sale and the companion record.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/desglose.h"
#include "erp/articles/grupo.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/menutpv.h"
#include "erp/documents/ticketbai.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/turno.h"
#include "platform/db/statement.h"
#include "platform/formats.h"
#include "pos_tickets.h"

namespace {

// Adds three helpers to the base fixture: Completo builds a fully filled ticket, Columna reads one
// stored row back as text, and Campos flattens a ticket held in memory. The tests write through
// the statement s, read through the query q and use the fixture's t for raw SQL. A test that names
// its own ticket t hides that database handle for the rest of its body.
class Tickets : public PruebaTickets {
 protected:
  // A ticket with a distinct value in every column it stores.
  std::unique_ptr<TTicket> Completo(int32_t numero = 15) {
    // Ticket supplies the identity the queries here rely on: series 2, till 1, and 15 as the
    // default number. It also fills the shift, seller, customer and closing time that the column
    // checks expect.
    auto t = Ticket(numero);
    t->GetLocalizador().SetCodigo("B03");
    t->GetLocalizador().SetTipo("MESA");
    t->GetLocalizador().SetNComensales(4);
    t->FECHAAPERTURA = EncodeDateTime(2026, 5, 2, 12, 0, 0);
    t->PORDTO = 5;
    t->IMPORTEDTO = 1.25;
    t->PORCOMI_VENDEDOR = 2;
    // SUBTOTAL is stored in the column BASE. The amounts fit together: 10.5 + 1.05 tax + 0.21
    // surcharge = 11.76 total, 20 in cash less 11.76 gives the change of 8.24, and 11.76 less the
    // 0.76 allowance leaves 11 to pay.
    t->SUBTOTAL = 10.5;
    t->CUANTIAIVA = 1.05;
    t->CUANTIARECARGO = 0.21;
    t->SetTotal(11.76);
    t->CONTADO = 20;
    t->CUENTA = 3;
    t->TARJETA = 4;
    t->VALE = 5;
    // Has more digits than single precision can hold: a float would keep 1234567.875, which the
    // insert test would read as 1234567875 instead of 1234567890.
    t->SetImporteCorvana(1234567.89);
    t->SetHabitacionCorvana("101");
    t->BASE1 = 1, t->BASE2 = 2, t->BASE3 = 3, t->BASEEXENTA = 4;
    t->IMPORTEIVA1 = 0.1, t->IMPORTEIVA2 = 0.2, t->IMPORTEIVA3 = 0.3;
    t->RECARGO1 = 0.01, t->RECARGO2 = 0.02, t->RECARGO3 = 0.03;
    t->CAMBIO = 8.24;
    // The four flags are not all alike, so the insert test can expect NSSS for printed, validated,
    // synchronised and e-mailed.
    t->IMPRESO = false;
    t->MarcarValidado();
    t->BONIFICACION = 0.76;
    t->APAGAR = 11;
    t->SetSincronizado(1);
    t->OBSERVACIONES = "Mesa 4";
    t->SetNumComanda(12);
    t->SetReferencia("REF-1");
    t->SetIdTerminal("T1");
    t->HORAIMPCUENTA = EncodeDateTime(2026, 5, 2, 13, 0, 0);
    t->SetId("GUID-1");
    t->SetNumeroTarjeta("CARD9");
    t->SetMovimientoPuntos(30);
    t->TPVPC_CECABANK = "CECA1";
    t->TPVPC_REDSYS = "RED1";
    t->SetTicketBaiId(777);
    // Series and number of the rectified ticket are both non-zero here, because a 0 in either one
    // makes both columns NULL.
    t->SERIE_TICKET_RECT = 2;
    t->NUMERO_TICKET_RECT = 14;
    t->SetEnviadoEmail(1);
    return t;
  }
  // Evaluates an SQL expression on the one row with series 2 and the given number. Joining with ||
  // gives NULL as soon as one operand is NULL, so a column that may be NULL needs a COALESCE in
  // the expression.
  std::string Columna(const std::string& expresion, int32_t numero = 15) {
    return Filas("SELECT " + expresion + " FROM TICKET WHERE SERIE_ = 2 AND TICKET_ = " + std::to_string(numero));
  }
  // Every field a ticket stores, as one text.
  static std::string Campos(TTicket& t) {
    // Two tickets are compared by comparing these texts, so the order is free but the list must be
    // complete: a field missing here can differ after a reload without failing a test. FACTURADO
    // and the customer's DTO are not in it and are checked on their own.
    std::string r;
    auto d = [&](double v) { r += FloatToStr(v) + "|"; };
    auto x = [&](const std::string& v) { r += v + "|"; };
    auto i = [&](int64_t v) { r += std::to_string(v) + "|"; };
    TCaja& caja = t.GetTurno().GetCaja();
    i(t.GetNumero()), i(caja.GetCodigo()), i(caja.GetSerie().GetSerie()), x(caja.GetAlmacen().GetCodigo());
    i(t.GetTurno().GetCodigo()), d(t.GetTurno().GetFechaApertura().Val), x(t.GetVendedor().GetVendedor());
    x(t.GetVendedor().GetNombre()), i(t.GetClienteDocumento().GetCliente()), x(t.GetClienteDocumento().NOMBRE);
    x(t.GetLocalizador().GetCodigo()), x(t.GetLocalizador().GetTipo()), i(t.GetLocalizador().GetNComensales());
    // Dates join the list through Val, their raw double, so the day and the time of day are
    // compared together.
    for (double v : {t.FECHAAPERTURA.Val,
                     t.FECHACIERRE.Val,
                     t.PORDTO,
                     t.IMPORTEDTO,
                     t.PORCOMI_VENDEDOR,
                     t.SUBTOTAL,
                     t.CUANTIAIVA,
                     t.CUANTIARECARGO,
                     t.GetTotal(),
                     t.CONTADO,
                     t.CUENTA,
                     t.TARJETA,
                     t.VALE,
                     t.CORVANA,
                     t.BASE1,
                     t.BASE2,
                     t.BASE3,
                     t.BASEEXENTA,
                     t.IMPORTEIVA1,
                     t.IMPORTEIVA2,
                     t.IMPORTEIVA3,
                     t.RECARGO1,
                     t.RECARGO2,
                     t.RECARGO3,
                     t.CAMBIO,
                     t.BONIFICACION,
                     t.APAGAR,
                     t.HORAIMPCUENTA.Val})
      d(v);
    x(t.HABITACION_CORVANA), i(t.IMPRESO), i(t.GetValidado()), i(t.GetSincronizado()), x(t.OBSERVACIONES);
    i(t.NUMCOMANDA), x(t.REFERENCIA), x(t.GetIdTerminal()), x(t.ID), x(t.GetNumeroTarjeta());
    i(t.GetMovimientoPuntos()), x(t.TPVPC_CECABANK), x(t.TPVPC_REDSYS), i(t.GetTicketBaiId());
    i(t.SERIE_TICKET_RECT), i(t.NUMERO_TICKET_RECT), i(t.GetEnviadoEmail());
    return r;
  }
};

TEST_F(Tickets, InsertWritesEveryColumnUnderTheNumberHeld) {
  auto t = Completo();
  // The total of the payment split goes to the column OTRASFP. It is set directly, without adding
  // a payment, and shows up as the 7 between VALE and CAMBIO in the expected text.
  t->GetFormasPago()->SetTotal(7);
  EXPECT_EQ(t->Insertar(*s), 1);
  EXPECT_FALSE(t->GetNuevo());
  EXPECT_EQ(t->GetNumero(), 15);
  // Amounts are scaled and cast to integers so that the text does not depend on how the database
  // prints a double: 1.25 becomes 125. The bases, taxes and surcharges are packed one per decimal
  // digit, as in 1 + 10*2 + 100*3 + 1000*4 = 4321. Swapping BASE1 and BASE2 would give 4312, so a
  // value bound to the wrong column is noticed.
  struct Caso {
    const char* expresion;
    const char* valor;
  } casos[] = {
      {"CAJA_ || ':' || TURNO || ':' || VENDEDOR_ || ':' || NOMVENDEDOR || ':' || ALMACEN_", "1:3:0001:Barra:A01"},
      {"FECHA_APERTURA || ' ' || FECHAAPERTURA || ' ' || FECHACIERRE || ' ' || HORAIMPCUENTA",
       "2026-05-02 08:00:00.0000 2026-05-02 12:00:00.0000 2026-05-02 13:30:00.0000 2026-05-02 13:00:00.0000"},
      {"CLIENTE_ || ':' || NOMCLI || ':' || LOCALIZADOR || ':' || TIPOLOCALIZADOR || ':' || NCOMENSALES || ':' || NUMLINEAS",
       "1:Cliente habitual:B03:MESA:4:0"},
      {"CAST(PORDTO * 100 AS INTEGER) || ':' || CAST(IMPORTEDTO * 100 AS INTEGER) || ':' || "
       "CAST(PORCOMI_VENDEDOR * 100 AS INTEGER) || ':' || CAST(BASE * 100 AS INTEGER) || ':' || "
       "CAST(CUANTIAIVA * 100 AS INTEGER) || ':' || CAST(CUANTIARECARGO * 100 AS INTEGER) || ':' || "
       "CAST(IMPORTETOTAL * 100 AS INTEGER)",
       "500:125:200:1050:105:21:1176"},
      {"CAST(CONTADO AS INTEGER) || ':' || CAST(CUENTA AS INTEGER) || ':' || CAST(TARJETA AS INTEGER) || ':' || "
       "CAST(VALE AS INTEGER) || ':' || CAST(OTRASFP AS INTEGER) || ':' || CAST(CAMBIO * 100 AS INTEGER) || ':' || "
       "CAST(BONIFICACION * 100 AS INTEGER) || ':' || CAST(APAGAR AS INTEGER)",
       "20:3:4:5:7:824:76:11"},
      // The room charge keeps every digit of its double column.
      {"CAST(CORVANA * 1000 AS BIGINT) || ':' || HABITACION_CORVANA", "1234567890:101"},
      {"CAST((BASE1 + 10 * BASE2 + 100 * BASE3 + 1000 * BASEEXENTA) AS INTEGER) || ':' || "
       "CAST((IMPORTEIVA1 + 10 * IMPORTEIVA2 + 100 * IMPORTEIVA3) * 10 AS INTEGER) || ':' || "
       "CAST((RECARGO1 + 10 * RECARGO2 + 100 * RECARGO3) * 100 AS INTEGER)",
       "4321:321:321"},
      {"IMPRESO || VALIDADO || SINCRONIZADO || ENVIADO_EMAIL || ':' || OBSERVACIONES", "NSSS:Mesa 4"},
      {"NUMCOMANDA || ':' || REFERENCIA || ':' || ID_TERMINAL || ':' || ID || ':' || TFIDE_NUMERO_ || ':' || "
       "TFIDE_MOV_PUNTOS",
       "12:REF-1:T1:GUID-1:CARD9:30"},
      {"TPVPC_CECABANK || ':' || TPVPC_REDSYS || ':' || TICKETBAI_ID || ':' || SERIE_TICKET_RECT || ':' || "
       "NUMERO_TICKET_RECT",
       "CECA1:RED1:777:2:14"},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.expresion);
    EXPECT_EQ(Columna(c.expresion), c.valor);
  }
  // Inserting draws no number and writes no due date from CUENTA.
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM VENCIMIENTOTPV WHERE SERIE_ = 2 AND TICKET_ = 15"), "0");
  // The number alone does not identify a ticket. With the series changed to 3 the same number 15
  // is no longer found.
  EXPECT_TRUE(t->Existe(*q));
  t->GetTurno().GetCaja().GetSerie().SetSerie(3);
  EXPECT_FALSE(t->Existe(*q));
}

TEST_F(Tickets, ReloadGivesBackEveryFieldSaved) {
  // The row carries the id 777 that Completo puts on the ticket. Loading the ticket has to follow
  // that id to fill GetTicketBai, checked below through IdTBai.
  t.Exec("INSERT INTO TICKETBAI (TICKETBAI_ID, TIPO_DOC, SERIE_, NUMERO_, IDTBAI) VALUES (777, 'TI', 2, 15, 'TBAI-T')");
  auto guardado = Completo();
  guardado->CUENTA = 0;
  ASSERT_EQ(guardado->Insertar(*s), 1);
  // Only number and series are set before loading. The till, shift, seller, customer and amounts
  // compared below must therefore come from the database.
  TTicket leido;
  leido.SetNumero(15);
  leido.GetTurno().GetCaja().GetSerie().SetSerie(2);
  ASSERT_EQ(leido.Cargar(*q), 1);
  EXPECT_EQ(Campos(leido), Campos(*guardado));
  ASSERT_NE(leido.GetTicketBai(), nullptr);
  EXPECT_EQ(leido.GetTicketBai()->IdTBai, "TBAI-T");
  EXPECT_DOUBLE_EQ(leido.GetClienteDocumento().DTO, 5);

  // When there is no such row, Cargar returns 0 and does not blank the object. The marker text
  // shows that the header was left alone, and the payment split stays empty.
  TTicket ausente;
  ausente.SetNumero(16);
  ausente.GetTurno().GetCaja().GetSerie().SetSerie(2);
  ausente.OBSERVACIONES = "sin tocar";
  EXPECT_EQ(ausente.Cargar(*q), 0);
  EXPECT_EQ(ausente.OBSERVACIONES, "sin tocar");
  EXPECT_EQ(ausente.GetFormasPago()->GetNumElementos(), 0);
}

TEST_F(Tickets, ReadsTheSeededTicketOfTill9) {
  // This ticket comes from the test database's seed data, so the figures must change along with
  // it. Cargar brings the lines and the payment split as well as the header: one line with a base
  // of 5, and two payments that add up to the total of 5.5.
  TTicket seeded;
  seeded.SetNumero(1);
  seeded.GetTurno().GetCaja().GetSerie().SetSerie(9);
  ASSERT_EQ(seeded.Cargar(*q), 1);
  EXPECT_EQ(seeded.GetTurno().GetCaja().GetCodigo(), 9);
  EXPECT_DOUBLE_EQ(seeded.GetTotal(), 5.5);
  ASSERT_EQ(seeded.GetNumLineas(), 1);
  EXPECT_DOUBLE_EQ(seeded.GetLinea(0)->BASE, 5);
  ASSERT_EQ(seeded.GetFormasPago()->GetNumElementos(), 2);
  EXPECT_DOUBLE_EQ(seeded.GetFormasPago()->GetTotal(), 5.5);
  EXPECT_FALSE(seeded.FACTURADO);
}

TEST_F(Tickets, ALineOutsideTheListIsAnError) {
  auto t = Ticket();
  TLineaVenta& l = Linea(*t, 1, 2.5);
  // Compares addresses, not values: GetLinea hands out the line kept in the list, so changes made
  // through it reach the ticket.
  EXPECT_EQ(t->GetLinea(0), &l);
  // With one line in the list only index 0 is valid. The cases cover the index just before it, the
  // one just after the end and one far beyond.
  for (int32_t indice : {-1, 1, 100}) {
    SCOPED_TRACE(indice);
    EXPECT_THROW(t->GetLinea(indice), EListError);
  }
}

TEST_F(Tickets, EmptyValuesAreStoredAsNull) {
  // Turns a NULL into '-' column by column, since a single NULL would otherwise make the whole
  // text NULL.
  const std::string columnas =
      "COALESCE(LOCALIZADOR, '-') || ':' || COALESCE(TIPOLOCALIZADOR, '-') || ':' || COALESCE(NCOMENSALES, '-') || ':' "
      "|| COALESCE(CAST(HORAIMPCUENTA AS DATE), '-') || ':' || COALESCE(TFIDE_NUMERO_, '-') || ':' || "
      "COALESCE(TFIDE_MOV_PUNTOS, '-') || ':' || COALESCE(SERIE_TICKET_RECT, '-') || ':' || "
      "COALESCE(NUMERO_TICKET_RECT, '-') || ':' || COALESCE(ID_TERMINAL, '-') || ':' || COALESCE(ID, '-')";
  // Starts from a full ticket and empties one thing per case, which shows the columns that fall
  // together. No position code also drops its type and the number of diners, a blank card also
  // drops its points, and a 0 in either half of the rectified reference drops both halves. The
  // time 0.55 is 13:12 with no day part, and a bill time without a day is stored as NULL.
  struct Caso {
    const char* nombre;
    void (*cambio)(TTicket&);
    const char* valor;
  } casos[] = {
      {"everything set", [](TTicket&) {}, "B03:MESA:4:2026-05-02:CARD9:30:2:14:T1:GUID-1"},
      {"no table position", [](TTicket& t) { t.GetLocalizador().SetCodigo(""); },
       "-:-:-:2026-05-02:CARD9:30:2:14:T1:GUID-1"},
      {"bill printed at a time of day only", [](TTicket& t) { t.HORAIMPCUENTA = TDateTime(0.55); },
       "B03:MESA:4:-:CARD9:30:2:14:T1:GUID-1"},
      {"blank card", [](TTicket& t) { t.SetNumeroTarjeta("  "); }, "B03:MESA:4:2026-05-02:-:-:2:14:T1:GUID-1"},
      {"rectified number 0", [](TTicket& t) { t.NUMERO_TICKET_RECT = 0; },
       "B03:MESA:4:2026-05-02:CARD9:30:-:-:T1:GUID-1"},
      {"rectified series 0", [](TTicket& t) { t.SERIE_TICKET_RECT = 0; },
       "B03:MESA:4:2026-05-02:CARD9:30:-:-:T1:GUID-1"},
      {"blank terminal and GUID",
       [](TTicket& t) {
         // Text made only of spaces counts as empty for both fields, so neither column keeps the
         // spaces.
         t.SetIdTerminal(" ");
         t.SetId("  ");
       },
       "B03:MESA:4:2026-05-02:CARD9:30:2:14:-:-"},
  };
  int32_t numero = 20;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    // A new number per case, 21 to 27, avoids reusing a key and lets Columna find the row of this
    // case.
    auto ticket = Completo(++numero);
    c.cambio(*ticket);
    ASSERT_EQ(ticket->Insertar(*s), 1);
    EXPECT_EQ(Columna(columnas, numero), c.valor);
  }
}

TEST_F(Tickets, ABlankSellerIsTakenFromTheFirstLine) {
  // The ticket's own seller wins even when a line has another one. If it is blank, spaces
  // included, the first line decides: with lines by 0002 and 0003 the ticket gets 0002. Without
  // lines there is nobody to take and the seller stays empty.
  struct Caso {
    const char* nombre;
    const char* vendedor;
    std::vector<const char*> lineas;
    const char* guardado;
  } casos[] = {{"own seller", "0001", {"0002"}, "0001"},
               {"blank seller, lines", "  ", {"0002", "0003"}, "0002"},
               {"blank seller, no lines", "", {}, ""}};
  int32_t numero = 30;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto ticket = Ticket(++numero);
    ticket->GetVendedor().SetVendedor(c.vendedor);
    for (const char* v : c.lineas) Linea(*ticket, 1, 2, v);
    ASSERT_EQ(ticket->Insertar(*s), 1);
    // TRIM and COALESCE make padded, empty and NULL sellers compare alike, so the last case
    // accepts either way of storing no seller. NUMLINEAS must match the number of lines added.
    EXPECT_EQ(Columna("TRIM(COALESCE(VENDEDOR_, '')) || ':' || NUMLINEAS", numero),
              std::string(c.guardado) + ":" + std::to_string(c.lineas.size()));
    // Counts the line rows themselves, because NUMLINEAS is only a figure in the header and could
    // be right with no line written.
    EXPECT_EQ(
        Filas("SELECT COUNT(*) FROM LINEAVENTA WHERE SERIE_ = 2 AND CAJA_ = 1 AND TICKET_ = " + std::to_string(numero)),
        std::to_string(c.lineas.size()));
  }
}

TEST_F(Tickets, UpdateKeepsThePrintedFlagOfADefinitiveTicketAndTheOpeningDateWhenAsked) {
  // The row is inserted as printed with a shift opened at 8. The update then offers not printed
  // and 9. A non-zero definitive number holds back the flag, MantenerFechaApertura holds back the
  // date, and the two work independently: 5 with true leaves S:8.
  struct Caso {
    const char* nombre;
    int32_t ticketDef;
    bool mantenerFecha;
    const char* guardado;  // IMPRESO and the shift's opening hour after the update
  } casos[] = {{"plain update", 0, false, "N:9"},
               {"definitive ticket", 5, false, "S:9"},
               {"opening date kept", 0, true, "N:8"},
               {"both", 5, true, "S:8"}};
  int32_t numero = 40;
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto ticket = Ticket(++numero);
    ASSERT_EQ(ticket->Insertar(*s), 1);
    ticket->IMPRESO = false;
    ticket->GetTurno().SetFechaApertura(EncodeDateTime(2026, 5, 2, 9, 0, 0));
    ticket->SetTicketDef(c.ticketDef);
    ticket->MantenerFechaApertura = c.mantenerFecha;
    // A column with no such exception, changed to prove that the update did reach the row in the
    // cases where the others stay as they were.
    ticket->OBSERVACIONES = "cambiado";
    ticket->GetTurno().GetCaja().SetCodigo(2);  // the till it was stored on stays
    // Still finds its row although the ticket now names till 2, so the update goes by series and
    // number and not by till.
    EXPECT_EQ(ticket->Actualizar(*s), 1);
    EXPECT_EQ(
        Columna("IMPRESO || ':' || EXTRACT(HOUR FROM FECHA_APERTURA) || ':' || OBSERVACIONES || ':' || CAJA_", numero),
        std::string(c.guardado) + ":cambiado:1");
  }
}

TEST_F(Tickets, UpdateWritesVariantMenuAndExtraRowsAgainUnderTheSameNumbers) {
  auto ticket = Ticket();
  // An extra hangs from its line's article but is stored as a row of its own in LINEAVENTA, like
  // the dishes of the menu below.
  TExtraArticulo& extra = Linea(*ticket, 1, 1.5).GetArticulo().NuevoExtraArticulo();
  extra.GetArticulo()->SetCodigo("SOPA");
  extra.Incremento = 0.5;
  TLineaVenta& menu = Linea(*ticket, 1, 12);
  menu.GetArticulo().SetCodigo("MENUDIA");
  menu.Menu = std::make_unique<TMenuTPV>();
  // Each dish gets its own menu group, and both end up as rows beside the menu's line.
  for (const char* plato : {"ENSALADA", "PESCADO"}) menu.Menu->NuevoGrupo().NuevoArticulo().SetCodigo(plato);
  TLineaVenta& camiseta = Linea(*ticket, 1, 15);
  camiseta.GetArticulo().SetCodigo("CAMISETA");
  // Loads the article with its variants, which must happen before one can be selected. The
  // assertion on the count of 4 stops the test before element 2 is dereferenced in a list that did
  // not fill.
  camiseta.GetArticulo().ConsultarPorCodigoONombre(*q, true);
  ASSERT_EQ(camiseta.GetArticulo().GetDesgloses().GetNumElementos(), 4);
  camiseta.GetArticulo().GetDesgloses().GetElemento(2)->Seleccionado = true;
  ASSERT_EQ(ticket->Insertar(*s), 1);
  // RDB$DATABASE is Firebird's system table with a single row, used here to return both counts as
  // one text.
  const std::string filas =
      "SELECT (SELECT COUNT(*) FROM LINEAVENTA WHERE SERIE_ = 2 AND TICKET_ = 15) || ':' || (SELECT COUNT(*) FROM "
      "VAL_PROP_LINEAVENTA WHERE SERIE_ = 2 AND TICKET_ = 15) FROM RDB$DATABASE";
  const std::string escritas = Filas(filas);
  EXPECT_EQ(escritas, "6:2");  // three lines, an extra, two dishes; two property values
  // The update removes the rows and writes them again. Rows left behind would clash with the new
  // ones or push the counts above 6:2.
  EXPECT_EQ(ticket->Actualizar(*s), 1);
  EXPECT_EQ(Filas(filas), escritas);
}

TEST_F(Tickets, PaymentSplitIsNumberedFromZeroAndGoesWithTheTicket) {
  auto ticket = Ticket();
  Linea(*ticket, 2, 2.5);
  for (int32_t fp : {1, 2, 4}) {
    // AnadirImporte takes the payment form from the row the query stands on, so the query must be
    // open during the call and is closed before the next form. The loop value serves as both the
    // form's code and the amount paid with it.
    OpenSQL(*q, {"SELECT FORMAPAGO_, DESCRIPCION, CTACONTABLE FROM FORMAPAGO WHERE FORMAPAGO_ = :F"}, {{"F", fp}});
    ticket->GetFormasPago()->AnadirImporte(*q, fp);
    q->Close();
  }
  ASSERT_EQ(ticket->Insertar(*s), 1);
  // NUMERO counts the payments in the order they were added and is unrelated to the form's code:
  // form 4 gets number 2. Form 2 has no ledger account, hence the '-'.
  EXPECT_EQ(Filas("SELECT NUMERO || ':' || FORMAPAGO_ || ':' || COALESCE(CTACONTABLEFP, '-') FROM TICKET_FP "
                  "WHERE SERIE_ = 2 AND TICKET_ = 15 ORDER BY NUMERO"),
            "0:1:5700000000|1:2:-|2:4:5720000001");
  // Returns 1 for the ticket itself, not for the split and line rows that go with it. The line
  // added at the start gives the LINEAVENTA check something to lose.
  EXPECT_EQ(ticket->Eliminar(*s), 1);
  for (const char* tabla : {"TICKET", "TICKET_FP", "LINEAVENTA"}) {
    SCOPED_TRACE(tabla);
    EXPECT_EQ(Filas(std::string("SELECT COUNT(*) FROM ") + tabla + " WHERE SERIE_ = 2 AND TICKET_ = 15"), "0");
  }
}

// A row may come from a narrower SELECT: the optional columns it lacks
// leave their fields alone, a required one it lacks stops the read.
TEST_F(Tickets, HeaderReaderTakesOptionalColumnsOnlyWhenTheRowHasThem) {
  // Holds the columns the reader insists on, except OBSERVACIONES. That one is left out so that
  // the cases can add it or leave it off and show it is required too.
  const std::string requeridas =
      "TICKET_, TURNO, VENDEDOR_, NOMVENDEDOR, CAJA_, ALMACEN_, SERIE_, FECHA_APERTURA, CLIENTE_, LOCALIZADOR, "
      "TIPOLOCALIZADOR, NCOMENSALES, FECHAAPERTURA, FECHACIERRE, NOMCLI, PORDTO, IMPORTEDTO, PORCOMI_VENDEDOR, BASE, "
      "CUANTIAIVA, CUANTIARECARGO, IMPORTETOTAL, CONTADO, CUENTA, TARJETA, VALE, CORVANA, HABITACION_CORVANA, BASE1, "
      "BASE2, BASE3, BASEEXENTA, IMPORTEIVA1, IMPORTEIVA2, IMPORTEIVA3, RECARGO1, RECARGO2, RECARGO3, CAMBIO, IMPRESO, "
      "VALIDADO, BONIFICACION, APAGAR";
  ASSERT_EQ(Completo()->Insertar(*s), 1);
  // Written straight to the table. The value 2 must read back as true, so the reader cannot be
  // comparing with 1.
  t.Exec("UPDATE TICKET SET FACTURADO = 2 WHERE SERIE_ = 2 AND TICKET_ = 15");
  struct Caso {
    const char* nombre;
    std::string columnas;
    bool falla;
    const char* referencia;
    bool facturado;
  } casos[] = {{"every column", "*", false, "REF-1", true},
               {"required columns only", requeridas + ", OBSERVACIONES", false, "antes", false},
               {"no OBSERVACIONES", requeridas, true, "", false}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    OpenSQL(*q, {"SELECT " + c.columnas + " FROM TICKET WHERE SERIE_ = 2 AND TICKET_ = 15"});
    TTicket leido;
    // A marker set before reading: it survives when the row has no REFERENCIA column and is
    // replaced by REF-1 when it has one.
    leido.SetReferencia("antes");
    if (c.falla) {
      EXPECT_THROW(leido.CargarDeDataSet(*q), EDatabaseError);
      continue;
    }
    leido.CargarDeDataSet(*q);
    EXPECT_EQ(leido.REFERENCIA, c.referencia);
    EXPECT_EQ(leido.FACTURADO, c.facturado);
    EXPECT_EQ(leido.OBSERVACIONES, "Mesa 4");
    EXPECT_EQ(leido.GetClienteDocumento().NOMBRE, "Cliente habitual");
  }
}

// Lines are written again under the same numbers on every update, so their
// property values go with them (and only theirs).
TEST_F(Tickets, DeletingLinesTakesTheirPropertyValues) {
  // The lambdas bring three deletes with different signatures to one shape. EliminarLineas
  // contributes no result, so its lambda returns 0. The false given to EliminarLineasAparcado
  // selects the ticket's own number instead of its parked one.
  struct Caso {
    const char* tabla;
    int (*eliminar)(TTicket&, TIBSQL&);
  } casos[] = {{"LINEAVENTA", [](TTicket& t, TIBSQL& s) { return t.EliminarLineas(s), 0; }},
               {"LINEAVENTA_APARCADO", [](TTicket& t, TIBSQL& s) { return t.EliminarLineasAparcado(s, false); }},
               {"LINEAVENTA_RESERVADO", [](TTicket& t, TIBSQL& s) { return t.EliminarLineasReservado(s); }}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.tabla);
    const std::string tabla = c.tabla, valores = "VAL_PROP_" + tabla;
    // The reserved lines are inserted without a SERIE_ column, while their property values do take
    // a series like the other two tables.
    const bool conSerie = tabla != "LINEAVENTA_RESERVADO";
    // Ticket 16 is the control: it has the same till, line number, article and properties as 15
    // and must come through untouched.
    for (int32_t numero : {15, 16}) {
      const std::string n = std::to_string(numero);
      t.Exec("INSERT INTO " + tabla + " (TICKET_, CAJA_, " + (conSerie ? "SERIE_, " : "") +
             "NUM_LIN, ARTICULO_) VALUES (" + n + ", 1, " + (conSerie ? "2, " : "") + "0, 'CAMISETA')");
      for (const char* propiedad : {"COLOR", "TALLA"})
        t.Exec("INSERT INTO " + valores + " (CAJA_, SERIE_, TICKET_, NUM_LIN, PROPIEDAD_, ARTICULO_) VALUES (1, 2, " +
               n + ", 0, '" + propiedad + "', 'CAMISETA')");
    }
    // This ticket is not stored in TICKET; its identity alone tells the delete which rows to
    // remove. A remaining 15 in the list below means rows were left over, and a missing 16 means
    // the delete reached too far.
    c.eliminar(*Ticket(15), *s);
    for (const std::string& de : {tabla, valores})
      EXPECT_EQ(Filas("SELECT LIST(DISTINCT TICKET_) FROM " + de + " WHERE TICKET_ IN (15, 16)"), "16") << de;
  }
}

TEST_F(Tickets, SingleColumnUpdatesFindTheirRow) {
  ASSERT_EQ(Ticket()->Insertar(*s), 1);
  // Two groups of updates are told apart. The printed flag and the TicketBAI id also match on the
  // till, so a ticket naming till 2 changes 0 rows. Cash, change and the e-mail flag go by series
  // and number and change 1 row from either till.
  struct Caso {
    const char* nombre;
    int32_t caja;
    int filasConCaja, filasSinCaja;
  } casos[] = {{"own till", 1, 1, 1}, {"another till", 2, 0, 1}};
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    auto ticket = Ticket();
    ticket->GetTurno().GetCaja().SetCodigo(c.caja);
    ticket->MarcarValidado();
    ticket->IMPRESO = false;
    // Differs per till: 41 on the first pass and 42 on the second. The final 41 proves that the
    // call from the other till wrote nothing.
    ticket->SetTicketBaiId(40 + c.caja);
    ticket->CONTADO = 7.5;
    ticket->CAMBIO = 2.5;
    ticket->OBSERVACIONES = "Mesa 4";
    ticket->SetEnviadoEmail(1);
    ticket->SetValidado(*s);
    EXPECT_EQ(ticket->GuardarImpreso(*s), c.filasConCaja);
    EXPECT_EQ(ticket->GuardarTicketBaiId(*s), c.filasConCaja);
    EXPECT_EQ(ticket->GuardarContado(*s), c.filasSinCaja);
    EXPECT_EQ(ticket->GuardarCambio(*s), c.filasSinCaja);
    EXPECT_EQ(ticket->GuardarEnviadoEmail(*s), c.filasSinCaja);
  }
  EXPECT_EQ(Columna("VALIDADO || IMPRESO || ':' || TICKETBAI_ID || ':' || CAST(CONTADO * 10 AS INTEGER) || ':' || "
                    "CAST(CAMBIO * 10 AS INTEGER) || ':' || OBSERVACIONES || ':' || ENVIADO_EMAIL"),
            "SN:41:75:25:Mesa 4:S");
}

TEST_F(Tickets, ClearingStartsANewSaleKeepingTheTillsIdentityFields) {
  auto ticket = Completo();
  Linea(*ticket, 1, 2);
  OpenSQL(*q, {"SELECT FORMAPAGO_, DESCRIPCION, CTACONTABLE FROM FORMAPAGO WHERE FORMAPAGO_ = 1"});
  ticket->GetFormasPago()->AnadirImporte(*q, 20);
  q->Close();
  // Completo leaves these fields out, so they get non-default values here; otherwise a field that
  // Limpiar skipped would look cleared.
  ticket->SetTicketDef(5);
  ticket->SetSerieDef(2);
  ticket->SetNumeroAparcado(8);
  ticket->SetSerieAparcado(2);
  ticket->SetCajaAparcado(1);
  ticket->SetValidadoAparcado(true);
  ticket->SetAparcadoGuardado(true);
  ticket->IMPRESOBORRADOR = true;
  ticket->MAXORDENVIADO = 3;
  ticket->ESTADO_PREP = "3";
  ticket->MantenerFechaApertura = true;
  ticket->FACTURADO = true;
  ticket->Limpiar();

  EXPECT_EQ(ticket->GetNumero(), 0);
  EXPECT_EQ(ticket->GetLineas().size(), 0u);
  EXPECT_EQ(ticket->GetTurno().GetCodigo(), 0);
  EXPECT_EQ(ticket->GetVendedor().GetVendedor(), "");
  EXPECT_EQ(ticket->GetClienteDocumento().GetCliente(), 0);
  // The table position is only partly cleared: the code B03 stays while the number of diners
  // returns to 0.
  EXPECT_EQ(ticket->GetLocalizador().GetCodigo(), "B03");
  EXPECT_EQ(ticket->GetLocalizador().GetNComensales(), 0);
  for (double v :
       {ticket->FECHAAPERTURA.Val, ticket->FECHACIERRE.Val, ticket->PORDTO, ticket->SUBTOTAL, ticket->GetTotal(),
        ticket->CONTADO, ticket->CUENTA, ticket->TARJETA, ticket->VALE, ticket->CORVANA, ticket->BASE1,
        ticket->IMPORTEIVA3, ticket->RECARGO2, ticket->CAMBIO, ticket->BONIFICACION, ticket->APAGAR,
        ticket->HORAIMPCUENTA.Val, ticket->HORAENVORDEN.Val, ticket->GetFormasPago()->GetTotal()})
    EXPECT_EQ(v, 0);
  // The last sale's payments are not the next one's.
  EXPECT_EQ(ticket->GetFormasPago()->GetNumElementos(), 0);
  EXPECT_EQ(ticket->HABITACION_CORVANA, "");
  EXPECT_EQ(ticket->OBSERVACIONES, "");
  // Printed is the resting state. Completo had set the flag to false, so true here comes from
  // Limpiar and not from a field left alone.
  EXPECT_TRUE(ticket->IMPRESO);
  EXPECT_FALSE(ticket->IMPRESOBORRADOR);
  EXPECT_FALSE(ticket->GetValidado());
  EXPECT_FALSE(ticket->GetSincronizado());
  EXPECT_FALSE(ticket->GetAparcadoGuardado());
  EXPECT_FALSE(ticket->GetValidadoAparcado());
  EXPECT_FALSE(ticket->MantenerFechaApertura);
  // One sum covers four identifiers that were 5, 2, 8 and 2 before clearing. As they are not
  // negative, a single one left over makes it differ from 0.
  EXPECT_EQ(ticket->TICKET_DEF + ticket->SERIE_DEF + ticket->TICKET_APARCADO + ticket->SERIE_APARCADO, 0);
  EXPECT_EQ(ticket->MAXORDENVIADO, 0);
  // The cleared state is the text "0", not an empty string.
  EXPECT_EQ(ticket->ESTADO_PREP, "0");
  EXPECT_EQ(ticket->GetTicketTemporal(), 0);
  EXPECT_EQ(ticket->GetContadorLineas(), 0);
  // What stays with the till and the sale's outside references.
  EXPECT_EQ(ticket->CAJA_APARCADO, 1);
  // These fields keep their values through Limpiar, so code that reuses the object carries them
  // into the next sale unless it sets them again.
  EXPECT_EQ(ticket->NUMCOMANDA, 12);
  EXPECT_EQ(ticket->REFERENCIA, "REF-1");
  EXPECT_EQ(ticket->ID, "GUID-1");
  EXPECT_EQ(ticket->TPVPC_REDSYS, "RED1");
  EXPECT_EQ(ticket->NUMERO_TICKET_RECT, 14);
  EXPECT_TRUE(ticket->FACTURADO);
  EXPECT_EQ(ticket->GetNumeroTarjeta(), "CARD9");
  EXPECT_EQ(ticket->GetIdTerminal(), "T1");
  EXPECT_EQ(ticket->GetTicketBaiId(), 777);
}

// What a ticket asks of the record it keeps in step, in order.
struct Companero : TRegistroTicket {
  // Each setter adds a short mark and a space, and each storing call adds its word and a bar. The
  // text between two bars is therefore one operation preceded by the values stamped for it, in
  // calling order.
  std::string registro;
  void SetNumero(int32_t n) override { registro += "n" + std::to_string(n) + " "; }
  void SetSerie(int32_t n) override { registro += "s" + std::to_string(n) + " "; }
  void SetEstado(int32_t n) override { registro += "e" + std::to_string(n) + " "; }
  void SetTexto(const std::string& x) override { registro += x + " "; }
  // The comma operator logs the call and then returns 1, the result of a write that changed one
  // row.
  int Insertar(TIBSQL&) override { return registro += "alta|", 1; }
  int Actualizar(TIBSQL&) override { return registro += "cambio|", 1; }
  int Eliminar(TIBSQL&) override { return registro += "baja|", 1; }
};

TEST_F(Tickets, TheCompanionRecordIsStampedAndStoredWithTheTicket) {
  Companero companero;
  auto ticket = Ticket();
  // The ticket receives only a pointer. The companion is declared before it and so is destroyed
  // after it, which keeps the pointer valid for the ticket's whole life.
  ticket->SetCompanero(&companero);
  ticket->SetNumeroAparcado(8);
  ticket->SetSerieAparcado(2);
  ASSERT_EQ(ticket->Insertar(*s), 1);
  // The parked copy goes first, then the ticket's own.
  EXPECT_EQ(companero.registro, "n8 s2 baja|n15 s2 e0 tasmiro alta|");
  // Each step works on the parked copy and stamps only number and series, without state or text.
  // The flag of EliminarAparcado picks the identity: true gives the parked number 8, false the
  // ticket's own 15. Both are in series 2, so the number is what tells them apart.
  struct Paso {
    const char* nombre;
    int (*guardar)(TTicket&, TIBSQL&);
    const char* registro;
  } pasos[] = {
      {"parked copy written back", [](TTicket& t, TIBSQL& s) { return t.ActualizarAparcado(s); }, "n8 s2 cambio|"},
      {"parked copy deleted by its identity", [](TTicket& t, TIBSQL& s) { return t.EliminarAparcado(s, true); },
       "n8 s2 baja|"},
      {"deleted by the ticket's own number", [](TTicket& t, TIBSQL& s) { return t.EliminarAparcado(s, false); },
       "n15 s2 baja|"},
  };
  for (const Paso& p : pasos) {
    SCOPED_TRACE(p.nombre);
    // Identity and log are set again before each step, so its expected text does not depend on
    // what the previous step left in the ticket.
    ticket->SetNumero(15);
    ticket->SetNumeroAparcado(8);
    ticket->SetSerieAparcado(2);
    companero.registro.clear();
    p.guardar(*ticket, *s);
    EXPECT_EQ(companero.registro, p.registro);
  }
}

}  // namespace
