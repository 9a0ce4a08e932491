// The rows that hang off a customer, against real embedded databases: the
// hotel seed holds customer 1 with two delivery addresses, a contact, three
// follow-up notes, group AGENCIAS and one set of administrative centres.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "customers/automovil.h"
#include "customers/centrosadministrativos.h"
#include "customers/cliente.h"
#include "customers/direccionenvio.h"
#include "customers/grupocliente.h"
#include "customers/observacionseguimiento.h"
#include "customers/subcuenta.h"
#include "erp/masters/contacto.h"
#include "foundation/departamento.h"
#include "platform/db/statement.h"
#include "support/testdb.h"

namespace {

class Satellites : public ::testing::Test {
 protected:
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();

  // The named columns of every row the SELECT returns, "|" between columns,
  // ";" between rows, NULL spelled out.
  std::string Rows(const std::string& select, const std::vector<std::string>& columns) {
    OpenSQL(*q, {select});
    std::string r;
    for (; !q->Eof(); q->Next()) {
      if (!r.empty()) r += ";";
      for (size_t i = 0; i < columns.size(); ++i) {
        TField& f = q->FieldByName(columns[i]);
        r.append(i ? "|" : "").append(f.IsNull() ? std::string("NULL") : f.AsString());
      }
    }
    q->Close();
    return r;
  }
};

std::unique_ptr<TDireccionEnvio> Direccion(const std::string& calle, int32_t provincia,
                                           const std::string& nombreProvincia, int32_t municipio,
                                           const std::string& nombreMunicipio) {
  auto d = std::make_unique<TDireccionEnvio>();
  d->SetDireccion(calle);
  d->SetNombreProvincia("texto " + nombreProvincia);  // the text is not what is written
  d->GetProvincia().SetCodigo(provincia);
  d->GetProvincia().SetNombre(nombreProvincia);
  d->GetPais().SetCodigo(provincia ? 724 : 0);
  d->GetMunicipio().SetCodigo(municipio);
  d->GetMunicipio().SetNombre(nombreMunicipio);
  return d;
}

// Addresses and contacts are stored whole: the customer's rows go, the list is
// written numbered 1..n, and a municipality code of 0 or less writes code and
// name as NULL (a zero province or country code too).
TEST_F(Satellites, AddressesAndContactsAreRenumberedAndEmptyPlacesStoreNull) {
  EXPECT_EQ(Rows("SELECT NUMERO FROM DIRECCIONENVIO WHERE CLIENTE_=1 ORDER BY NUMERO", {"NUMERO"}), "1;2");

  TDireccionEnvio::Lista direcciones;
  direcciones.push_back(Direccion("Larios 4", 29, "Málaga", 29067, "Málaga"));
  direcciones.push_back(Direccion("Sin municipio", 41, "Sevilla", 0, "ignorado"));
  direcciones.push_back(Direccion("Municipio negativo", 0, "", -5, "ignorado"));
  TDireccionEnvio::EliminarDeCliente(*s, 1);
  EXPECT_EQ(TDireccionEnvio::InsertarLista(*s, 1, direcciones), 3);
  EXPECT_EQ(Rows("SELECT * FROM DIRECCIONENVIO WHERE CLIENTE_=1 ORDER BY NUMERO",
                 {"NUMERO", "ENVIO_DIRECCION", "ENVIO_PROVINCIA", "PROVINCIA_", "PAIS_", "MUNICIPIO_", "MUNICIPIO"}),
            "1|Larios 4|Málaga|29|724|29067|Málaga;"
            "2|Sin municipio|Sevilla|41|724|NULL|NULL;"
            "3|Municipio negativo||NULL|NULL|NULL|NULL");

  // Contacts: their own numbers are not written.
  TContactoCliente::Lista contactos;
  for (int32_t propio : {7, 3}) {
    auto c = std::make_unique<TContactoCliente>();
    c->SetNumero(propio);
    c->SetNombre(std::string("n").append(std::to_string(propio)));
    c->GetMunicipio().SetCodigo(propio == 7 ? 0 : 29067);
    c->GetMunicipio().SetNombre("Málaga");
    contactos.push_back(std::move(c));
  }
  TContactoCliente::EliminarDeCliente(*s, 1);
  TContactoCliente::InsertarLista(*s, 1, contactos);
  EXPECT_EQ(Rows("SELECT * FROM CONTACTOCLI WHERE CLIENTE_=1 ORDER BY NUMEROCONT_",
                 {"NUMEROCONT_", "CONTACTO_NOMBRE", "CONTACTO_PAIS", "PAIS_", "MUNICIPIO_", "MUNICIPIO"}),
            "1|n7|España|724|NULL|NULL;2|n3|España|724|29067|Málaga");

  // Read back, each row into a new object, the way the customer loads them.
  OpenSQL(*q, {"SELECT * FROM DIRECCIONENVIO WHERE CLIENTE_=1 ORDER BY NUMERO"});
  TDireccionEnvio leida;
  leida.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(leida.GetDireccion(), "Larios 4");
  EXPECT_EQ(leida.GetNombreProvincia(), "Málaga");
  EXPECT_EQ(leida.GetProvincia().GetNombre(), "Málaga");
  EXPECT_EQ(leida.GetProvincia().GetPais().GetCodigo(), 724);
  EXPECT_EQ(leida.GetMunicipio().GetCodigo(), 29067);
  EXPECT_EQ(leida.GetCliente(), nullptr);
}

// A reader takes only the columns the row has; PAIS_ is the code of the
// contact's country and of the country its province carries.
TEST_F(Satellites, ContactReaderTakesOnlyThePresentColumns) {
  struct Case {
    const char* name;
    const char* select;
    int32_t numero, provincia, pais, paisProvincia, municipio;
    const char* nombre;
    const char* nombreProvincia;
    const char* nombreMunicipio;
  };
  const Case cases[] = {
      {"no contact column", "SELECT 1 AS OTRA FROM RDB$DATABASE", 9, 8, 724, 724, 5, "antes", "Barcelona", "Sabadell"},
      {"province text without code", "SELECT 'Lugo' AS contacto_provincia FROM RDB$DATABASE", 9, 8, 724, 724, 5,
       "antes", "Lugo", "Sabadell"},
      {"country code for both", "SELECT 34 AS PAIS_ FROM RDB$DATABASE", 9, 8, 34, 34, 5, "antes", "Barcelona",
       "Sabadell"},
      {"municipality name only", "SELECT 'Terrassa' AS MUNICIPIO FROM RDB$DATABASE", 9, 8, 724, 724, 5, "antes",
       "Barcelona", "Terrassa"},
      {"NULL reads as empty and 0",
       "SELECT CAST(NULL AS INTEGER) AS NUMEROCONT_, CAST(NULL AS VARCHAR(10)) AS CONTACTO_NOMBRE FROM RDB$DATABASE", 0,
       8, 724, 724, 5, "", "Barcelona", "Sabadell"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TContactoCliente contacto;
    contacto.SetNumero(9);
    contacto.SetNombre("antes");
    contacto.GetProvincia().SetCodigo(8);
    contacto.GetProvincia().SetNombre("Barcelona");
    contacto.GetMunicipio().SetCodigo(5);
    contacto.GetMunicipio().SetNombre("Sabadell");
    OpenSQL(*q, {c.select});
    static_cast<TContacto&>(contacto).CargarDeDataSet(*q);
    q->Close();
    EXPECT_EQ(contacto.GetNumero(), c.numero);
    EXPECT_EQ(contacto.GetNombre(), c.nombre);
    EXPECT_EQ(contacto.GetProvincia().GetCodigo(), c.provincia);
    EXPECT_EQ(contacto.GetProvincia().GetNombre(), c.nombreProvincia);
    EXPECT_EQ(contacto.GetPais().GetCodigo(), c.pais);
    EXPECT_EQ(contacto.GetProvincia().GetPais().GetCodigo(), c.paisProvincia);
    EXPECT_EQ(contacto.GetMunicipio().GetCodigo(), c.municipio);
    EXPECT_EQ(contacto.GetMunicipio().GetNombre(), c.nombreMunicipio);
  }
}

// Follow-up notes have no key: two notes of one date are both kept; the date
// is stored without its time of day.
TEST_F(Satellites, NotesOfOneDateAreAllStored) {
  TObservacionSeguimiento::Lista notas;
  for (const char* texto : {"primera", "segunda", "tercera"}) {
    notas.push_back(std::make_unique<TObservacionSeguimiento>());
    notas.back()->SetFecha(EncodeDateTime(2026, 5, 4, texto[0] == 't' ? 0 : 18, 30, 0));
    notas.back()->SetTexto(texto);
  }
  notas.back()->SetFecha(EncodeDate(2026, 5, 3));
  TObservacionSeguimiento::EliminarDeCliente(*s, 1);
  EXPECT_EQ(TObservacionSeguimiento::InsertarLista(*s, 1, notas), 3);
  EXPECT_EQ(Rows("SELECT * FROM OBSERVACIONES WHERE CLIENTE_=1 ORDER BY FECHA DESC, OBSERVACIONES",
                 {"FECHA", "OBSERVACIONES"}),
            "04/05/2026|primera;04/05/2026|segunda;03/05/2026|tercera");

  // Loading twice from rows with text keeps only the second; a row without
  // the text column leaves the note without text.
  TObservacionSeguimiento nota;
  OpenSQL(*q, {"SELECT * FROM OBSERVACIONES WHERE CLIENTE_=1 ORDER BY FECHA DESC, OBSERVACIONES"});
  nota.CargarDeDataSet(*q);
  q->Next();
  nota.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(nota.GetTexto(), "segunda");
  EXPECT_EQ(nota.GetFecha(), EncodeDate(2026, 5, 4));

  TObservacionSeguimiento sinTexto;
  OpenSQL(*q, {"SELECT FECHA FROM OBSERVACIONES WHERE CLIENTE_=1"});
  sinTexto.CargarDeDataSet(*q);
  q->Close();
  EXPECT_FALSE(sinTexto.TieneTexto());
}

// Owner of a vehicle: a sub-account gives CLIENTE_ and NUMERO; without one,
// NUMERO is NULL and CLIENTE_ is the customer code when above 0. Loading the
// row back gives the same owner.
TEST_F(Satellites, VehicleOwnerRule) {
  struct Case {
    const char* name;
    bool subcuenta;
    int32_t cliente, numero;  // the sub-account's, or the vehicle's own customer code
    const char* almacenado;   // CLIENTE_|NUMERO
    int32_t clienteLeido;     // the vehicle's own customer code after loading
  };
  const Case cases[] = {
      {"sub-account", true, 15, 2, "15|2", 0},
      {"sub-account without customer", true, 0, 3, "0|3", 0},
      {"customer alone", false, 15, 0, "15|NULL", 15},
      {"no owner", false, 0, 0, "NULL|NULL", 0},
      {"negative customer code", false, -4, 0, "NULL|NULL", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM AUTOMOVIL");
    TAutomovil a;
    a.SetMatricula("1234ABC");
    a.SetModelo("Ibiza");
    if (c.subcuenta) {
      auto sub = std::make_unique<TSubcuenta>();
      sub->GetCliente().SetCliente(c.cliente);
      sub->SetNumero(c.numero);
      a.SetSubcuenta(std::move(sub));
    } else {
      a.GetCliente().SetCliente(c.cliente);
    }
    EXPECT_EQ(a.Insertar(*s), 1);
    EXPECT_EQ(Rows("SELECT CLIENTE_, NUMERO FROM AUTOMOVIL", {"CLIENTE_", "NUMERO"}), c.almacenado);
    // The update writes the same owner.
    t.Exec("UPDATE AUTOMOVIL SET CLIENTE_=99, NUMERO=99");
    EXPECT_EQ(a.Actualizar(*s), 1);
    EXPECT_EQ(Rows("SELECT CLIENTE_, NUMERO FROM AUTOMOVIL", {"CLIENTE_", "NUMERO"}), c.almacenado);

    TAutomovil leido;
    leido.SetMatricula("1234ABC");
    ASSERT_EQ(leido.Consultar(*q), 1);
    EXPECT_EQ(leido.GetDescripcion(), "Ibiza");
    EXPECT_EQ(leido.GetCliente().GetCliente(), c.clienteLeido);
    ASSERT_EQ(leido.GetSubcuenta() != nullptr, c.subcuenta);
    if (c.subcuenta) {
      EXPECT_EQ(leido.GetSubcuenta()->GetCliente().GetCliente(), c.cliente);
      EXPECT_EQ(leido.GetSubcuenta()->GetNumero(), c.numero);
    }
  }
}

TEST_F(Satellites, VehicleReaderDropsTheSubAccountOfThePreviousRow) {
  TAutomovil a;
  OpenSQL(*q, {"SELECT 3 AS NUMERO FROM RDB$DATABASE"});
  a.CargarDeDataSet(*q);
  q->Close();
  ASSERT_NE(a.GetSubcuenta(), nullptr);
  EXPECT_EQ(a.GetSubcuenta()->GetNumero(), 3);
  EXPECT_EQ(a.GetSubcuenta()->GetCliente().GetCliente(), 0);

  OpenSQL(*q, {"SELECT 'X' AS MODELO, 15 AS CLIENTE_ FROM RDB$DATABASE"});
  a.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(a.GetSubcuenta(), nullptr);
  EXPECT_EQ(a.GetCliente().GetCliente(), 15);
}

// An insert stores an empty date (whole-day part 0) as NULL; an update always
// writes a date, so the same empty date becomes 30/12/1899.
TEST_F(Satellites, VehicleEmptyDatesAreNullOnInsertAndDayZeroOnUpdate) {
  struct Case {
    const char* name;
    double fecha;
    const char* insertada;
    const char* actualizada;
  };
  const Case cases[] = {
      {"no date", 0, "NULL", "30/12/1899"},
      {"a time on day zero", 0.75, "NULL", "30/12/1899"},
      {"a real date", EncodeDateTime(2025, 6, 1, 10, 0, 0), "01/06/2025", "01/06/2025"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM AUTOMOVIL");
    TAutomovil a;
    a.SetMatricula("9999ZZZ");
    a.SetFechaCompra(c.fecha);
    a.SetFechaIniGarantia(c.fecha);
    a.SetFechaFinGarantia(c.fecha);
    a.Insertar(*s);
    const std::vector<std::string> fechas = {"FECHACOMPRA", "FECHA_INI_GARANTIA", "FECHA_FIN_GARANTIA"};
    const std::string i = c.insertada, u = c.actualizada;
    EXPECT_EQ(Rows("SELECT * FROM AUTOMOVIL", fechas), i + "|" + i + "|" + i);
    a.Actualizar(*s);
    EXPECT_EQ(Rows("SELECT * FROM AUTOMOVIL", fechas), u + "|" + u + "|" + u);
  }
}

TEST_F(Satellites, VehicleLookupOfAMissingPlateChangesNothing) {
  TAutomovil a;
  a.SetMatricula("NO-EXISTE");
  a.SetModelo("antes");
  a.GetCliente().SetCliente(7);
  EXPECT_EQ(a.Consultar(*q), 0);
  EXPECT_EQ(a.GetModelo(), "antes");
  EXPECT_EQ(a.GetCliente().GetCliente(), 7);
  EXPECT_TRUE(a.GetNuevo());
}

std::unique_ptr<TOrganoProponente> Organo(const std::string& codigo, int32_t provincia, int32_t pais) {
  auto o = std::make_unique<TOrganoProponente>();
  o->SetCodigo(codigo);
  o->SetNombre("Órgano " + codigo);
  o->GetProvincia().SetCodigo(provincia);
  o->GetPais().SetCodigo(pais);
  return o;
}

void Codigos(TCentrosAdministrativos& c, const char* oc, const char* og, const char* ut) {
  c.GetOficinaContable().SetCodigo(oc);
  c.GetOrganoGestor().SetCodigo(og);
  c.GetUnidadTramitadora().SetCodigo(ut);
}

// A set of centres with its proposing bodies: stored, looked up with the
// names of its places, and the bodies' rows across delete, insert and update.
TEST_F(Satellites, AdministrativeCentresWithProposingBodies) {
  const char* kBodies = "SELECT * FROM FACE_ORG_PROPONENTE WHERE OC_CODIGO='OC1' ORDER BY OP_CODIGO";
  const std::vector<std::string> kBodyColumns = {"OP_CODIGO", "OP_PROVINCIA", "OP_PAIS"};

  TCentrosAdministrativos c;
  Codigos(c, "OC1", "OG1", "UT1");
  c.GetOficinaContable().SetNombre("Intervención");
  c.GetOficinaContable().GetProvincia().SetCodigo(29);
  c.GetOrganoGestor().GetProvincia().SetCodigo(0);
  c.GetOrganoGestor().GetPais().SetCodigo(0);
  c.GetUnidadTramitadora().GetProvincia().SetCodigo(41);
  c.GetOrganosProponentes().push_back(Organo("P1", 29, 724));
  c.GetOrganosProponentes().push_back(Organo("P2", 0, 0));
  EXPECT_EQ(c.Insertar(*s), 1);
  EXPECT_EQ(Rows(kBodies, kBodyColumns), "P1|29|724;P2|NULL|NULL");
  EXPECT_EQ(Rows("SELECT * FROM FACE_CENTROS_ADMINISTRATIVOS WHERE OC_CODIGO='OC1'", {"OG_PROVINCIA", "OG_PAIS"}),
            "0|0");

  TCentrosAdministrativos leido;
  Codigos(leido, "OC1", "OG1", "UT1");
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetOficinaContable().GetNombre(), "Intervención");
  EXPECT_EQ(leido.GetOficinaContable().GetProvincia().GetNombre(), "Málaga");
  EXPECT_EQ(leido.GetOficinaContable().GetPais().GetNombre(), "España");
  EXPECT_EQ(leido.GetUnidadTramitadora().GetProvincia().GetNombre(), "Sevilla");
  ASSERT_EQ(leido.GetOrganosProponentes().size(), 2u);
  EXPECT_EQ(leido.GetOrganosProponentes()[0]->GetProvincia().GetNombre(), "Málaga");
  EXPECT_EQ(leido.GetOrganosProponentes()[0]->GetPais().GetNombre(), "España");
  EXPECT_EQ(leido.GetOrganosProponentes()[1]->GetNombre(), "Órgano P2");
  EXPECT_FALSE(leido.GetNuevo());

  // Deleting the set keeps its bodies; inserting it again adds a second copy;
  // an update replaces them by the current ones.
  EXPECT_EQ(c.Eliminar(*s), 1);
  EXPECT_EQ(Rows(kBodies, kBodyColumns), "P1|29|724;P2|NULL|NULL");
  c.Insertar(*s);
  EXPECT_EQ(Rows(kBodies, kBodyColumns), "P1|29|724;P1|29|724;P2|NULL|NULL;P2|NULL|NULL");
  c.GetOrganosProponentes().pop_back();
  EXPECT_EQ(c.Actualizar(*s), 1);
  EXPECT_EQ(Rows(kBodies, kBodyColumns), "P1|29|724");
  EXPECT_TRUE(c.Existe(*q));

  // A set not stored: 0, texts kept, no bodies.
  TCentrosAdministrativos ausente;
  Codigos(ausente, "OC1", "OG1", "OTRA");
  ausente.GetOficinaContable().SetNombre("antes");
  ausente.GetOrganosProponentes().push_back(Organo("X", 0, 0));
  EXPECT_FALSE(ausente.Existe(*q));
  EXPECT_EQ(ausente.Consultar(*q), 0);
  EXPECT_EQ(ausente.GetOficinaContable().GetNombre(), "antes");
  EXPECT_TRUE(ausente.GetOrganosProponentes().empty());

  // A copy holds exactly the source's bodies.
  TCentrosAdministrativos copia;
  for (const char* codigo : {"A", "B", "C"}) copia.GetOrganosProponentes().push_back(Organo(codigo, 0, 0));
  copia.Copiar(leido);
  ASSERT_EQ(copia.GetOrganosProponentes().size(), 2u);
  EXPECT_EQ(copia.GetOrganosProponentes()[0]->GetCodigo(), "P1");
  EXPECT_EQ(copia.GetOrganosProponentes()[1]->GetCodigo(), "P2");
  EXPECT_EQ(copia.GetUnidadTramitadora().GetCodigo(), "UT1");
}

TEST_F(Satellites, TheDemoCustomersCentresAndGroupLoad) {
  TCentrosAdministrativos c;
  Codigos(c, "L01290001", "L01290002", "L01290003");
  ASSERT_EQ(c.Consultar(*q), 1);
  ASSERT_EQ(c.GetOrganosProponentes().size(), 1u);
  EXPECT_EQ(c.GetOrganosProponentes()[0]->GetProvincia().GetNombre(), "Málaga");

  // The customer's row names its group; its lookup joins the group's row.
  TGrupoCliente g;
  OpenSQL(*q, {"SELECT GC.* FROM CLIENTE C LEFT OUTER JOIN GRUPO_CLIENTE GC ON GC.GRUPO_CLIENTE_=C.GRUPO",
               "WHERE C.CLIENTE_=1"});
  g.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(g.GetCodigo(), "AGENCIAS");
  EXPECT_EQ(g.GetDescripcion(), "Agencias de viajes");
}

TEST_F(Satellites, GroupStoreAndLookup) {
  TGrupoCliente g;
  g.SetClave(Variant(12));
  EXPECT_EQ(g.GetCodigo(), "12");
  g.SetDescripcion("Empresas");
  g.SetObservaciones("notas");
  EXPECT_EQ(g.Insertar(*s), 1);
  g.SetDescripcion("Empresas grandes");
  EXPECT_EQ(g.Actualizar(*s), 1);

  TGrupoCliente leido;
  leido.SetCodigo("12");
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetDescripcion(), "Empresas grandes");
  EXPECT_EQ(leido.GetObservaciones(), "notas");

  // A code without a row: nothing found, nothing changed; an update of it
  // affects no row and still clears the flags.
  TGrupoCliente ausente;
  ausente.SetCodigo("NADA");
  ausente.SetDescripcion("antes");
  EXPECT_EQ(ausente.Consultar(*q), 0);
  EXPECT_EQ(ausente.GetDescripcion(), "antes");
  ausente.MarcarModificado();
  EXPECT_EQ(ausente.Actualizar(*s), 0);
  EXPECT_FALSE(ausente.GetNuevo());
  EXPECT_FALSE(ausente.GetModificado());

  EXPECT_EQ(g.Eliminar(*s), 1);
  EXPECT_EQ(leido.Consultar(*q), 0);

  // A customer row whose joined group columns are NULL empties the group.
  OpenSQL(*q, {"SELECT CAST(NULL AS VARCHAR(8)) AS GRUPO_CLIENTE_, CAST(NULL AS VARCHAR(8)) AS DESC_GRUPO_CLIENTE,",
               "CAST(NULL AS VARCHAR(8)) AS OBS_GRUPO_CLIENTE FROM RDB$DATABASE"});
  leido.CargarDeDataSet(*q);
  q->Close();
  EXPECT_EQ(leido.GetCodigo() + leido.GetDescripcion() + leido.GetObservaciones(), "");
}

// A sub-account's lookup reads its row and then its whole customer; a NULL
// reference empties the reference, a NULL note or route keeps the old one.
TEST_F(Satellites, SubAccountLookup) {
  t.Exec("INSERT INTO SUBCUENTA (CLIENTE_, NUMERO, DESCRIPCION, REFERENCIA, OBSERVACIONES, RUTA_, PROVINCIA_, PAIS_) "
         "VALUES (1, 2, 'Almacén', NULL, NULL, NULL, 29, 250)");
  TSubcuenta sub;
  sub.GetCliente().SetCliente(1);
  sub.SetNumero(2);
  sub.SetReferencia("antes");
  sub.SetObservaciones("notas de antes");
  sub.GetRuta().SetCodigo("R1");
  ASSERT_EQ(sub.Consultar(*q), 1);
  EXPECT_EQ(sub.GetDescripcion(), "Almacén");
  EXPECT_EQ(sub.GetReferencia(), "");
  EXPECT_EQ(sub.GetObservaciones(), "notas de antes");
  EXPECT_EQ(sub.GetRuta().GetCodigo(), "R1");
  EXPECT_EQ(sub.GetPais().GetCodigo(), 250);
  EXPECT_EQ(sub.GetProvincia().GetPais().GetCodigo(), 250);
  EXPECT_EQ(sub.GetCliente().GetNombre(), "Viajes Aurora S.L.");
  EXPECT_EQ(sub.GetCliente().GetCtaContable(), "4300000001");

  TSubcuenta ausente;
  ausente.GetCliente().SetCliente(1);
  ausente.SetNumero(3);
  ausente.SetDescripcion("antes");
  EXPECT_EQ(ausente.Consultar(*q), 0);
  EXPECT_EQ(ausente.GetDescripcion(), "antes");
  EXPECT_EQ(ausente.GetCliente().GetNombre(), "");

  // A copy takes the sub-account's own data, not its customer.
  TSubcuenta copia;
  copia.GetCliente().SetCliente(5);
  copia.Copiar(sub);
  EXPECT_EQ(copia.GetDescripcion(), "Almacén");
  EXPECT_EQ(copia.GetNumero(), 2);
  EXPECT_EQ(copia.GetRuta().GetCodigo(), "R1");
  EXPECT_EQ(copia.GetCliente().GetCliente(), 5);
}

}  // namespace
