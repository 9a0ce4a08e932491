// Appointments and appointment states against a real embedded database: the
// row with its services (articles with a selected variant and a duration),
// the state kept as NULL when there is none, the colour of a joined state,
// numbering and navigation of both, the sent mark, and the rewrite of the
// services on update. A state's own row: estadocita_test.cpp. The
// seed holds states 1 to 4 (2 'Confirmada', colour 32768), the T-shirt
// CAMISETA with variants 1 to 4 and CAFE without variants.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "customers/cliente.h"
#include "erp/articles/articulo.h"
#include "erp/articles/conjuntodesgloses.h"
#include "erp/articles/vendedor.h"
#include "erp/filas.h"
#include "erp/pos/cita.h"
#include "erp/pos/estadocita.h"
#include "platform/errors.h"

namespace {

// What a test writes down for one service. NuevoServicio turns it into a TArticulo, with
// `concepto` as the article's name and `minutos` as its factor.
struct Servicio {
  const char* articulo;
  const char* concepto;
  double minutos;
  int variante;  // 0 = none selected
};

// Inserts, updates and deletes go through the base fixture's `s`, and reads through its `q`. The
// helpers build services in memory and read the stored ones back as text.
class Appointments : public PruebaConBase {
 protected:
  // The article read with its variants, as the appointment reads it.
  std::unique_ptr<TArticulo> NuevoServicio(const Servicio& s) {
    auto a = std::make_unique<TArticulo>();
    a->SetCodigo(s.articulo);
    EXPECT_EQ(a->Consultar(*q), 1);
    // Name and minutes are set after the read, so that they replace whatever the article's own row
    // brought in.
    a->SetNombre(s.concepto);
    a->SetFactor(s.minutos);
    // The selection needs the variants that the read has loaded, so it cannot move above
    // Consultar. A 0 leaves none selected.
    a->GetDesgloses().Seleccionar(s.variante);
    return a;
  }
  // Replaces the services held in memory and stores nothing. The order of the list matters, since
  // a service's position, counted from 0, is what ends up in ORDEN.
  void PonerServicios(TCita& c, const std::vector<Servicio>& servicios) {
    c.LiberarServicios();
    for (const Servicio& s : servicios) c.Servicios.push_back(NuevoServicio(s));
  }
  // "orden:articulo:concepto:minutos:variante" of the stored services.
  std::string ServiciosGuardados(int32_t cita) {
    // COALESCE is needed because joining a NULL with || makes the whole text NULL, and a service
    // without a variant would lose its other values too. Filas puts "|" between rows and gives ""
    // when there are none.
    return Filas("SELECT ORDEN||':'||ARTICULO_||':'||CONCEPTO||':'||TIEMPO_MM||':'||COALESCE(DESGLOSE_, 'NULL') "
                 "FROM ARTCITA WHERE CITA_ = " +
                 std::to_string(cita) + " ORDER BY ORDEN");
  }
  // A stored appointment with no services and state `estado`.
  void GuardarCita(int32_t codigo, int32_t estado) {
    // A failed ASSERT_EQ leaves only this helper, so the calling test would go on without the row.
    TCita c;
    c.Codigo = codigo;
    c.GetEstado().SetEstado(estado);
    ASSERT_EQ(c.Insertar(*s), 1);
  }
};

TEST_F(Appointments, EveryColumnAndServiceComesBackAsStored) {
  TCita c;
  // CITA starts empty, so the first free number is 1.
  c.Codigo = c.SiguienteCodigoLibre(*q).AsInteger();
  ASSERT_EQ(c.Codigo, 1);
  c.GetCliente().SetCliente(7);
  c.GetVendedor().SetVendedor("0001");
  c.Contacto = "Ana Pérez";
  c.Telefono = "600111222";
  c.FechaIni = EncodeDateTime(2027, 3, 4, 10, 30, 0);
  c.FechaFin = EncodeDateTime(2027, 3, 4, 11, 45, 0);
  c.EventId = "evt-1";
  c.EventCalendarId = "cal-9";
  c.EventSequence = 3;
  c.Enviada = 1;
  c.Email = "anna@łódź.pl";
  c.Id = "ζ-42";
  c.Observaciones = "Alergia: frutos secos ✓";
  c.MotivoCancelacion = "—";
  c.Fianza = 25.5;
  c.GetEstado().SetEstado(2);
  // The second service has no variant: its row must not take the first's.
  PonerServicios(c, {{"CAMISETA", "Corte y peinado", 45.9, 3}, {"CAFE", "Café", 30, 0}});
  EXPECT_EQ(c.Insertar(*s), 1);
  // The three flags are added up so that one check covers them all: an insert leaves the object
  // neither new, modified nor loaded.
  EXPECT_EQ(c.GetNuevo() + c.GetModificado() + c.GetCargado(), 0);
  // The minutes are cut to a whole number and not rounded: 45.9 is stored as 45. The service
  // without a variant stores NULL, not 0.
  EXPECT_EQ(ServiciosGuardados(1), "0:CAMISETA:Corte y peinado:45:3|1:CAFE:Café:30:NULL");

  TCita r;
  r.Codigo = 1;
  ASSERT_EQ(r.Consultar(*q), 1);
  // Consultar closes the query it was lent, so the caller can use it again at once.
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(r.GetNuevo(), 0);
  EXPECT_EQ(r.GetCargado(), 1);
  EXPECT_EQ(r.GetCliente().GetCliente(), 7);
  EXPECT_EQ(r.GetVendedor().GetVendedor(), "0001");
  EXPECT_EQ(r.Contacto, c.Contacto);
  EXPECT_EQ(r.Telefono, c.Telefono);
  // The dates are compared with a tolerance because they are floating-point values that have been
  // through a database timestamp.
  EXPECT_NEAR(r.FechaIni.Val, c.FechaIni.Val, 1e-6);
  EXPECT_NEAR(r.FechaFin.Val, c.FechaFin.Val, 1e-6);
  EXPECT_EQ(r.EventId, c.EventId);
  EXPECT_EQ(r.EventCalendarId, c.EventCalendarId);
  EXPECT_EQ(r.EventSequence, 3);
  EXPECT_EQ(r.Enviada, 1);
  EXPECT_EQ(r.Email, c.Email);
  EXPECT_EQ(r.Id, c.Id);
  EXPECT_EQ(r.Observaciones, c.Observaciones);
  EXPECT_EQ(r.MotivoCancelacion, c.MotivoCancelacion);
  EXPECT_DOUBLE_EQ(r.Fianza, 25.5);
  EXPECT_EQ(r.GetEstado().Estado, 2);
  // The description stays empty although the contact and the notes are filled in.
  EXPECT_EQ(r.GetDescripcion(), "");
  ASSERT_EQ(r.Servicios.size(), 2u);
  const struct {
    const char* articulo;
    const char* concepto;
    double minutos;
    int variante;
  } servicios[] = {{"CAMISETA", "Corte y peinado", 45, 3}, {"CAFE", "Café", 30, 0}};
  // The expected values differ from those written in one place: the first service comes back with
  // 45 minutes, since the fraction was lost when it was stored. The NULL variant comes back as 0.
  for (size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(servicios[i].articulo);
    const TArticulo& a = *r.Servicios[i];
    EXPECT_EQ(a.GetCodigo(), servicios[i].articulo);
    EXPECT_EQ(a.GetNombre(), servicios[i].concepto);
    EXPECT_DOUBLE_EQ(a.factor, servicios[i].minutos);
    EXPECT_EQ(a.GetDesgloses().GetNumeroSeleccionado(), servicios[i].variante);
  }
}

// The two cases take the state from 0 to 3 and from 2 to 0, so that both the insert and the update
// have to write a NULL and a real code.
TEST_F(Appointments, NoStateIsStoredAsNullAndReadAsZero) {
  struct Case {
    const char* name;
    int32_t alInsertar, alActualizar;
    const char* guardado;  // after the insert and after the update
  } cases[] = {
      {"none, then a state", 0, 3, "<null>|3"},
      {"a state, then none", 2, 0, "2|<null>"},
  };
  int32_t codigo = 10;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TCita cita;
    // Each case has an appointment of its own, 11 and then 12, so the second never meets the row
    // of the first.
    cita.Codigo = ++codigo;
    cita.GetEstado().SetEstado(c.alInsertar);
    ASSERT_EQ(cita.Insertar(*s), 1);
    const std::string select = "SELECT ESTADO_ FROM CITA WHERE CITA_ = " + std::to_string(codigo);
    std::string guardado = Filas(select);
    cita.GetEstado().SetEstado(c.alActualizar);
    ASSERT_EQ(cita.Actualizar(*s), 1);
    guardado += "|" + Filas(select);
    EXPECT_EQ(guardado, c.guardado);

    TCita leida;
    leida.Codigo = codigo;
    // The 9 is there to be overwritten. In the second case the stored state is NULL, and the read
    // has to turn the 9 into 0 instead of leaving it.
    leida.GetEstado().SetEstado(9);
    ASSERT_EQ(leida.Consultar(*q), 1);
    EXPECT_EQ(leida.GetEstado().Estado, c.alActualizar);
  }
}

TEST_F(Appointments, StateColourIsTakenOnlyFromAJoinedRowWithAState) {
  GuardarCita(1, 2);
  GuardarCita(2, 0);
  // The LEFT JOIN keeps appointment 2 in the result although it has no state; its COLORESTADO is
  // then NULL.
  const std::string unida = "SELECT c.*, e.COLOR AS COLORESTADO FROM CITA c LEFT JOIN ESTADOCITA e "
                            "ON e.ESTADO_ = c.ESTADO_ WHERE c.CITA_ = ";
  struct Case {
    const char* name;
    std::string select;
    int32_t color;
  } cases[] = {
      {"joined row with a state", unida + "1", 32768},
      {"joined row without a state", unida + "2", 77},
      {"plain row", "SELECT * FROM CITA WHERE CITA_ = 1", 77},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    q->SQL.Clear();
    q->SQL.Add(c.select);
    q->Open();
    TCita cita;
    // 77 stands for a colour set beforehand. It must survive unless the row brings one, as the
    // joined row of appointment 1 does with 32768.
    cita.GetEstado().SetColor(77);
    // Loads from the query's current row, so the query must stay open until this returns.
    cita.CargarDeDataSet(*q);
    q->Close();
    EXPECT_EQ(cita.GetEstado().Color, c.color);
  }
}

TEST_F(Appointments, NextFreeCodeOfStatesAndAppointments) {
  struct Tabla {
    const char* nombre;
    const char* clave;
    // Creates the object as its base class, so that one loop can test the numbering of both
    // tables.
    std::function<std::unique_ptr<TObjetoGestion>()> crear;
  } tablas[] = {
      {"ESTADOCITA", "ESTADO_", [] { return std::make_unique<TEstadoCita>(); }},
      {"CITA", "CITA_", [] { return std::make_unique<TCita>(); }},
  };
  struct Case {
    const char* name;
    std::vector<int> codigos;
    int siguiente;
  } cases[] = {
      {"empty", {}, 1},
      {"a gap", {0, 1, 2, 4}, 3},
      {"no gap", {1, 2, 3}, 4},
      {"1 free", {2, 3}, 1},
  };
  for (const auto& tabla : tablas) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(tabla.nombre) + ": " + c.name);
      // Empties the table before each case, which also removes the seeded states 1 to 4; otherwise
      // they would fill the gaps under test.
      t.Exec(std::string("DELETE FROM ") + tabla.nombre);
      for (int codigo : c.codigos)
        t.Exec(std::string("INSERT INTO ") + tabla.nombre + " (" + tabla.clave + ") VALUES (" + std::to_string(codigo) +
               ")");
      EXPECT_EQ(tabla.crear()->SiguienteCodigoLibre(*q).AsInteger(), c.siguiente);
    }
  }
}

// Both take the same free number: once the first has committed, the key
// refuses the second's row and its insert reports it.
TEST_F(Appointments, TwoConnectionsTakingOneNumberStoreOneRow) {
  OtraConexion otra(t.path);
  TCita primera, segunda;
  primera.Codigo = primera.SiguienteCodigoLibre(*q).AsInteger();
  // Asked before the first appointment is inserted, so both connections see the same number free.
  // Asking for a number does not reserve it.
  segunda.Codigo = segunda.SiguienteCodigoLibre(otra.q).AsInteger();
  ASSERT_EQ(segunda.Codigo, primera.Codigo);
  ASSERT_EQ(primera.Insertar(*s), 1);
  t.tr.Commit();
  EXPECT_TRUE(ChocaConLaClave([&] { segunda.Insertar(otra.s); }));
  // Ends the refused transaction before the rows are counted.
  otra.tr.Rollback();
  EXPECT_EQ(t.Valor("SELECT COUNT(*) FROM CITA"), "1");
}

// The cases build on each other: the first starts from the two services inserted here, the second
// from the single one the first case leaves. Rows left over from a longer list would show up in
// the comparison.
TEST_F(Appointments, UpdateRewritesTheServicesAsAWhole) {
  TCita c;
  c.Codigo = 5;
  PonerServicios(c, {{"CAFE", "Café", 10, 0}, {"CAMISETA", "Prueba", 20, 1}});
  ASSERT_EQ(c.Insertar(*s), 1);
  struct Case {
    const char* name;
    std::vector<Servicio> servicios;
    const char* guardados;
  } cases[] = {
      {"reordered and shortened", {{"CAMISETA", "Prueba", 25, 4}}, "0:CAMISETA:Prueba:25:4"},
      {"none left", {}, ""},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    PonerServicios(c, k.servicios);
    EXPECT_EQ(c.Actualizar(*s), 1);
    EXPECT_EQ(c.GetCargado(), 1);
    EXPECT_EQ(ServiciosGuardados(5), k.guardados);
  }

  // An appointment whose row is gone: nothing is written for it.
  TCita sinFila;
  // With no row 99 to update, Actualizar returns 0 and must not insert the service either, or it
  // would belong to no appointment.
  sinFila.Codigo = 99;
  PonerServicios(sinFila, {{"CAFE", "Café", 10, 0}});
  EXPECT_EQ(sinFila.Actualizar(*s), 0);
  EXPECT_EQ(ServiciosGuardados(99), "");
}

TEST_F(Appointments, DeleteRemovesTheServicesAndTheRow) {
  TCita c;
  c.Codigo = 3;
  PonerServicios(c, {{"CAFE", "Café", 10, 0}});
  ASSERT_EQ(c.Insertar(*s), 1);
  EXPECT_EQ(c.Eliminar(*s), 1);
  EXPECT_EQ(Filas("SELECT COUNT(*) FROM CITA") + "|" + Filas("SELECT COUNT(*) FROM ARTCITA"), "0|0");

  // Not found: the fields stay, the services are emptied.
  c.Contacto = "se queda";
  EXPECT_EQ(c.Consultar(*q), 0);
  EXPECT_EQ(c.Contacto, "se queda");
  EXPECT_TRUE(c.Servicios.empty());
}

TEST_F(Appointments, AStoredVariantBeyondTheArticlesRaises) {
  GuardarCita(1, 0);
  struct Case {
    const char* articulo;
    // The first number past the article's last variant: 5 for CAMISETA, which has four, and 1 for
    // CAFE, which has none.
    int variante;
  } cases[] = {{"CAMISETA", 5}, {"CAFE", 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.articulo);
    // Both cases use appointment 1, so the row of the first must go, or it could raise the error
    // in place of the second.
    t.Exec("DELETE FROM ARTCITA");
    // Written with plain SQL to store a variant the article does not have, without going through
    // the selection in NuevoServicio.
    t.Exec(std::string("INSERT INTO ARTCITA (CITA_, ARTICULO_, CONCEPTO, ORDEN, TIEMPO_MM, DESGLOSE_) VALUES (1, '") +
           c.articulo + "', 'x', 0, 5, " + std::to_string(c.variante) + ")");
    TCita cita;
    cita.Codigo = 1;
    EXPECT_THROW(cita.Consultar(*q), EListError);
  }
}

TEST_F(Appointments, LimpiarKeepsIdNotesReasonAndDeposit) {
  TCita c;
  c.Codigo = 4;
  c.GetCliente().SetCliente(7);
  c.GetVendedor().SetVendedor("0001");
  c.GetEstado().SetEstado(2);
  c.Contacto = "Ana";
  c.Email = "a@b.es";
  c.Enviada = 1;
  c.FechaIni = EncodeDate(2027, 1, 1);
  c.Id = "id";
  c.Observaciones = "notas";
  c.MotivoCancelacion = "motivo";
  c.Fianza = 12;
  PonerServicios(c, {{"CAFE", "Café", 10, 0}});
  // Called first so that the flags checked at the end are not simply those of an object that was
  // never read.
  c.MarcarLeido();
  c.Limpiar();
  EXPECT_EQ(c.Codigo, 0);
  EXPECT_EQ(c.GetCliente().GetCliente(), 0);
  EXPECT_EQ(c.GetVendedor().GetVendedor(), "");
  EXPECT_EQ(c.GetEstado().Estado, 0);
  EXPECT_EQ(c.Contacto + c.Email, "");
  EXPECT_EQ(c.Enviada, 0);
  EXPECT_EQ(c.FechaIni.Val, 0);
  EXPECT_TRUE(c.Servicios.empty());
  // Limpiar does not touch these three fields or the deposit, so code that reuses the object for
  // another appointment still finds the old values in them.
  EXPECT_EQ(c.Id + "|" + c.Observaciones + "|" + c.MotivoCancelacion, "id|notas|motivo");
  EXPECT_DOUBLE_EQ(c.Fianza, 12);
  EXPECT_EQ(c.GetNuevo(), 1);
  EXPECT_EQ(c.GetCargado(), 0);
}

TEST_F(Appointments, SentMarkWritesOnlyTheColumn) {
  TCita c;
  c.Codigo = 6;
  c.Contacto = "Ana";
  ASSERT_EQ(c.Insertar(*s), 1);
  struct Case {
    // Holds the opposite of the value being saved. This shows that GuardarEnviada writes its
    // argument, not the field, and leaves the field as it was.
    uint8_t enMemoria;
    bool enviada;
    const char* guardado;
  } cases[] = {{0, true, "S|Ana"}, {1, false, "N|Ana"}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.guardado);
    c.Enviada = k.enMemoria;
    // Changed in memory only. The stored contact must still be "Ana" afterwards, which proves that
    // the other columns are not written.
    c.Contacto = "otro";
    EXPECT_EQ(c.GuardarEnviada(*s, k.enviada), 1);
    EXPECT_EQ(c.Enviada, k.enMemoria);
    EXPECT_EQ(Filas("SELECT ENVIADA||'|'||CONTACTO FROM CITA WHERE CITA_ = 6"), k.guardado);
  }
}

TEST_F(Appointments, NavigationTakesTheCodeFromTheRow) {
  GuardarCita(3, 0);
  GuardarCita(8, 0);
  struct Case {
    const char* select;
    std::function<std::unique_ptr<TObjetoGestion>()> crear;
    const char* claves;  // first, next, last, previous
  } cases[] = {
      {"SELECT * FROM ESTADOCITA ORDER BY ESTADO_", [] { return std::make_unique<TEstadoCita>(); }, "1|2|4|3"},
      {"SELECT * FROM CITA ORDER BY CITA_", [] { return std::make_unique<TCita>(); }, "3|8|8|3"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.select);
    q->SQL.Clear();
    q->SQL.Add(c.select);
    q->Open();
    auto o = c.crear();
    // The object moves through this query itself, so the query is opened before the moves and
    // closed after the last one.
    o->SetDataSet(q.get());
    std::string claves;
    for (auto mover :
         {&TObjetoGestion::Primero, &TObjetoGestion::Siguiente, &TObjetoGestion::Ultimo, &TObjetoGestion::Anterior}) {
      // Called through a pointer to the base class member, so the same four moves serve both
      // types.
      EXPECT_TRUE(((*o).*mover)());
      claves += (claves.empty() ? "" : "|") + o->GetClave().AsString();
    }
    q->Close();
    EXPECT_EQ(claves, c.claves);
  }
}

}  // namespace
