// The customer record against an embedded hotel database (the seed holds
// customer 1, "Viajes Aurora S.L.", with payment method 2, bank account
// 2100/1234/200987654321, seller 0001, group AGENCIAS, two delivery
// addresses, one contact, three follow-up notes and an accounting link).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <variant>
#include <vector>

#include "customers/automovil.h"
#include "customers/centrosadministrativos.h"
#include "customers/cliente.h"
#include "customers/direccionenvio.h"
#include "customers/grupocliente.h"
#include "customers/observacionseguimiento.h"
#include "customers/posiblecliente.h"
#include "customers/subcuenta.h"
#include "customers/tarjetafidelizacion.h"
#include "erp/articles/tarifaventa.h"
#include "erp/articles/vendedor.h"
#include "erp/masters/banco.h"
#include "erp/masters/contacto.h"
#include "erp/masters/cuentabancaria.h"
#include "erp/masters/formapago.h"
#include "foundation/departamento.h"
#include "foundation/ficherosobjeto.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/formats.h"
#include "platform/notifier.h"
#include "support/testdb.h"

namespace {

// Fixture for the tests that need the hotel database. gtest builds a new object for each TEST_F,
// so a test starts with its own TestDb, query and statement and with none of the previous test's
// C++ state. Reads go through q and writes through s, and the two helpers look at the stored rows
// directly, so a result is checked without trusting TCliente's own loading. The tests of the
// record alone use plain TEST under the suite name ClienteRecord, because gtest refuses TEST and
// TEST_F under one suite name.
class Cliente : public ::testing::Test {
 protected:
  // Must stay the first member: the initializers of q and s call it, and members are built in
  // order of declaration. Destruction runs in reverse, so the query and the statement go before
  // the database they came from.
  TestDb t;
  std::unique_ptr<TIBQuery> q = t.Query();
  std::unique_ptr<TIBSQL> s = t.Sql();

  // The stored value of a column of customer `codigo` as text, "NULL" for NULL.
  std::string Columna(int32_t codigo, const std::string& columna) {
    // Selects the whole row and picks the column by name afterwards, so the column name is never
    // part of the SQL text. The missing-row check is an EXPECT because gtest's ASSERT macros
    // return without a value and do not compile in a function that returns a string.
    OpenSQL(*q, {"SELECT * FROM CLIENTE WHERE CLIENTE_=:C"}, {{"C", codigo}});
    EXPECT_FALSE(q->Eof()) << "no customer " << codigo;
    TField& f = q->FieldByName(columna);
    // Copied into a string of its own before the query closes, since f is a reference to a field
    // of that open query. NULL becomes the text "NULL", which lets the tables below tell it from
    // an empty text.
    std::string v = f.IsNull() ? std::string("NULL") : f.AsString();
    q->Close();
    return v;
  }

  int Filas(const std::string& tabla, int32_t codigo) {
    // The table name is joined into the text because SQL parameters can stand for values, not for
    // identifiers. The table needs a CLIENTE_ column. COUNT(*) without grouping gives exactly one
    // row, 0 included, so there is no Eof test.
    OpenSQL(*q, {"SELECT COUNT(*) FROM " + tabla + " WHERE CLIENTE_=:C"}, {{"C", codigo}});
    const int n = q->Fields(0).AsInteger();
    q->Close();
    return n;
  }
};

// A customer with a distinct value in every field the row stores.
void Rellenar(TCliente& c, int32_t codigo) {
  // Clears first, so a reused object carries nothing over. The values that follow have to differ
  // from what Limpiar leaves: the round-trip test compares the column table's members with a
  // cleared customer and fails on a match. A new column in that table therefore needs a line here
  // with a value that is not its cleared one.
  c.Limpiar();
  c.CLIENTE_ = codigo;
  c.FECHAALTA = EncodeDate(2025, 3, 4);
  c.CONRECARGO = 1;
  c.EXENTOIVA = 1;
  c.NIF = "X1234567L";
  c.NOMBRE = "Hostal Brisa";
  c.APELLIDO1 = "Ruiz";
  c.APELLIDO2 = "Gil";
  c.DIRECCION = "Paseo del Mar 3";
  c.POBLACION = "Alicante";
  c.CPOSTAL = "03001";
  // The province deliberately disagrees with the town above it: the round-trip test expects the
  // stored PROVINCIA text to be "Barcelona", which can come from nowhere but this object's name.
  c.Provincia.SetCodigo(8);
  c.Provincia.SetNombre("Barcelona");
  c.Pais.SetCodigo(724);
  c.Pais.SetNombre("Reino de España");
  c.DTO = 2.5;
  c.EMAIL = "brisa@example.org";
  c.WWW = "brisa.example.org";
  c.NOMCOMERCIAL = "Brisa";
  c.TARIFA = "2";
  c.DIAPAGO1 = 5;
  c.DIAPAGO2 = 15;
  c.DIAPAGO3 = 25;
  c.GetFormaPago().SetFormaPago(3);
  c.GetRuta().SetCodigo("R1");
  c.ORDENRUTA = "7";
  c.TLFFIJO = "965000000";
  c.TLFMOVIL = "611000000";
  c.FAX = "965000001";
  c.FECHAULTFACTURA = EncodeDate(2025, 6, 30);
  c.GetGrupoCliente().SetCodigo("AGENCIAS");
  c.ACTIVO = 'N';
  c.CEE = 'S';
  c.TIPOOPER = "02";
  c.IMPRIESGO = 1500;
  c.OBSERVACIONES = "Paga tarde";
  c.CTACONTABLE = "4300000042";
  c.GetBanco().SetEntidad(2100);
  c.GetBanco().SetSucursal(1234);
  // This account and the collection account further down are those of seeded customer 1 the other
  // way round: there 200987654321 is the main account and 20012345678 the collection one. The
  // update test on a missing code also reads the IBAN stored for this number.
  c.GetCuentaBancaria().SetCuenta(20012345678);
  c.SALDO = 10.5;
  c.DEBE = 100.25;
  c.HABER = 89.75;
  c.RECFINANCIERO = 1.5;
  c.GetVendedor().SetVendedor("0001");
  c.OBS_ESTADO = "Revisar";
  c.GetTarifaVenta().SetCodigo(4);
  c.NCOPIASDOCS = 3;
  c.PORRETENCION = 15;
  c.CLIVALIDADO = 1;
  c.INCREMENTO = 0.75;
  c.EAN13 = "8412345678905";
  c.CTACONANTICIPOS = "4380000042";
  c.ANTICIPOS = 50;
  c.EFACTURABLE = 1;
  c.TIPOEFACTURA = 2;
  c.FECHA_NAC = EncodeDate(1980, 2, 29);
  c.AVISO_CUMPLE = 1;
  c.AGRUPAR_SCTA = 1;
  c.ROMPER_ALB = 1;
  c.PATH_CARPETA_DOCUMENTACION = "/docs/brisa";
  c.CODIGO_HEINEKEN = "H1";
  c.TIPOCLIENTE_HEINEKEN = "H2";
  c.TIPOESTABLECIMIENTO_HEINEKEN = "H3";
  c.CODIGO_ESTRELLAGALICIA = "E1";
  c.TIPOCLIENTE_ESTRELLAGALICIA = "E2";
  c.CATEGORIA_ESTRELLAGALICIA = "E3";
  c.CODIGO_CLAS = "C1";
  c.DTO_MAT = 1;
  c.DTO_MO = 2;
  c.DTO_MAQ = 3;
  c.DTO_ITEMS = 4;
  c.SINCRONIZADO = 1;
  // The half day gives the value a time, 12:00, so a column that kept the date alone would come
  // back different. The consent date below uses 0.25, 06:00, for the same purpose.
  c.TIMEUPDATE = EncodeDate(2025, 7, 1) + 0.5;
  c.Municipio.SetCodigo(3014);
  c.Municipio.SetNombre("Alicante");
  c.INTST_CONDICIONES_ = "FOB";
  c.INTST_NATURALEZA_ = 11;
  c.INTST_TRANSPORTE_ = 3;
  c.INTST_PUERTO_ = 4;
  c.INTST_REG_ = 1;
  c.CONTROL_RIESGO = 'S';
  c.CONTROL_RIESGO_EN = 'A';
  c.TARIFA_REP = 3;
  c.ROMPER_POR_ORDEN = 1;
  c.AGRUPAR_POR_MATRICULA = 1;
  c.LONGITUD = -0.48;
  c.LATITUD = 38.34;
  c.GetCentrosAdministrativos().GetOficinaContable().SetCodigo("L01290001");
  c.GetCentrosAdministrativos().GetOrganoGestor().SetCodigo("L01290002");
  c.GetCentrosAdministrativos().GetUnidadTramitadora().SetCodigo("L01290003");
  c.GetBancoCobro().SetEntidad(2100);
  c.GetBancoCobro().SetSucursal(1234);
  c.GetCuentaCobro().SetCuenta(200987654321);
  c.ENVIO_DOCS_EMAIL = 1;
  c.LOPD_FIRMADO = 1;
  c.LOPD_FECFIRMA = EncodeDate(2025, 1, 2) + 0.25;
  c.SEXO = "M";
  // Zero here, and for ENVIO_RECORDCITAS and Adulto, because a cleared customer has 1 in them;
  // ENVIO_PROMOCIONES is 1 because its cleared value is 0.
  c.ENVIO_FELICITACIONES = 0;
  c.ENVIO_PROMOCIONES = 1;
  c.ENVIO_RECORDCITAS = 0;
  c.ULT_FELICITACION = EncodeDate(2025, 2, 28);
  // The insert stores this value but the round trip does not expect it back from Consultar, and
  // Actualizar leaves the stored one alone; the tests look for 77 in the row itself.
  c.IDSINQRO = 77;
  c.TIPODOCUMENTO = "NIE";
  c.NOMBREPILA = "Ana";
  c.FECHA_EXPED_DOC = EncodeDate(2020, 5, 6);
  c.LUGAR_NACIMIENTO = "Elche";
  c.PaisNacimiento.SetCodigo(250);
  c.NOMBRE_PADRE = "Juan";
  c.NOMBRE_MADRE = "Rosa";
  c.Adulto = 0;
  c.IMG_DOC_A = "imgA";
  c.IMG_DOC_B = "imgB";
  c.IMG_DOC_CARA = "imgC";
  c.IMG_DOC_FIRMA = "imgF";
  c.DTO_ESTANCIA = 5;
  c.DTO_GASTOS = 6;
  c.DTO_SUPLEMENTOS = 7;
  c.TIPO_TJTA_CREDITO = "VISA";
  c.NUM_TJTA_CREDITO = "4111111111111111";
  c.CAD_TJTA_CREDITO = "12/29";
  c.TARIFAHOTEL_ = "BAR";
  c.PASSWEB = "s3cr3t-Pw";
  c.ES_AGENCIA = 1;
  c.ROPO = "ROPO1";
  c.RETO_TIPOPER = "RT";
  c.HUESPED_ = 12;
  c.NSOPORTE = "SOP123";
}

// A member column's value as text, to compare a loaded customer with the saved one.
std::string Texto(const std::string& v) { return v; }
// Needed beside the template: std::to_string has no char form and would turn 'S' into the number
// "83", which makes a failure message hard to read.
std::string Texto(char v) { return std::string(1, v); }
// Compares the day number as text with six decimals, so differences well under a tenth of a second
// do not show.
std::string Texto(TDateTime v) { return std::to_string(v.Val); }
template <class N>
std::string Texto(N v) {
  // Floating-point members print with six decimals, 38.34 as "38.340000", so a difference beyond
  // the sixth decimal passes as equal.
  return std::to_string(v);
}

// ---------------------------------------------------------------- record

TEST(ClienteRecord, NewAndClearedValues) {
  // A newly built customer and a cleared one are checked separately because they are not
  // identical: TIPOOPER is empty after construction and "01" after Limpiar.
  TCliente c;
  EXPECT_EQ(c.CLIENTE_, 0);
  EXPECT_EQ(c.TARIFA, "1");
  EXPECT_EQ(c.NCOPIASDOCS, 1);
  EXPECT_EQ(c.TARIFA_REP, 1);
  EXPECT_EQ(c.CONTROL_RIESGO, 'N');
  EXPECT_EQ(c.CONTROL_RIESGO_EN, 'F');
  EXPECT_EQ(c.ENVIO_FELICITACIONES, 1);
  EXPECT_EQ(c.ENVIO_RECORDCITAS, 1);
  EXPECT_EQ(c.ENVIO_PROMOCIONES, 0);
  EXPECT_EQ(c.Adulto, 1);
  EXPECT_EQ(c.ACTIVO, 'S');
  EXPECT_EQ(c.CEE, 'N');
  EXPECT_EQ(c.SINCRONIZADO, 0);
  EXPECT_EQ(c.Pais.GetCodigo(), 724);
  EXPECT_EQ(c.PaisNacimiento.GetCodigo(), 724);
  EXPECT_EQ(c.TIPOOPER, "");
  EXPECT_EQ(c.GetNuevo(), 1);
  EXPECT_EQ(c.GetModificado(), 0);
  EXPECT_EQ(c.GetTabla(), "CLIENTE");
  EXPECT_EQ(c.GetCampoClave(), "CLIENTE_");
  EXPECT_EQ(c.GetNombreEntidad(), "Cliente");
  ASSERT_NE(c.GetFicheros(), nullptr);
  EXPECT_EQ(c.GetFicheros()->GetTabla(), "FICHERO_CLIENTE");

  Rellenar(c, 5);
  // Set by hand because Rellenar does not touch it; the check that clearing keeps it needs a known
  // value beforehand.
  c.INTST_TIPO = 'E';
  c.MarcarPorActualizar();
  // Limpiar stamps the current time, which no test can know exactly, so the moments just before
  // and just after the call serve as bounds for FECHAALTA.
  const TDateTime antes = Now();
  c.Limpiar();
  const TDateTime despues = Now();
  EXPECT_EQ(c.TIPOOPER, "01");
  EXPECT_EQ(c.CLIENTE_, 0);
  EXPECT_EQ(c.NOMBRE, "");
  EXPECT_EQ(c.PASSWEB, "");
  EXPECT_EQ(c.NUM_TJTA_CREDITO, "");
  EXPECT_EQ(c.HUESPED_, 0);
  EXPECT_EQ(c.GetFormaPago().GetFormaPago(), 0);
  EXPECT_EQ(c.GetCuentaBancaria().GetCuenta(), 0);
  EXPECT_EQ(c.GetGrupoCliente().GetCodigo(), "");
  EXPECT_EQ(c.Provincia.GetCodigo(), 0);
  EXPECT_EQ(c.Pais.GetCodigo(), 724);
  EXPECT_GE(c.FECHAALTA.Val, antes.Val);
  EXPECT_LE(c.FECHAALTA.Val, despues.Val);
  EXPECT_GE(c.TIMEUPDATE.Val, antes.Val);
  // Kept by clearing: the scanned document images and the Intrastat flow.
  EXPECT_EQ(c.IMG_DOC_A, "imgA");
  EXPECT_EQ(c.INTST_TIPO, 'E');
  EXPECT_EQ(c.GetNuevo(), 1);
  EXPECT_EQ(c.GetModificado(), 0);
}

TEST(ClienteRecord, KeyAndDescriptions) {
  TCliente c;
  // The key arrives as a Variant holding text and is converted to the integer code: "15" becomes
  // 15, while "quince" at the end of the test raises EConvertError instead of turning into 0.
  c.SetClave(Variant(std::string("15")));
  EXPECT_EQ(c.CLIENTE_, 15);
  EXPECT_EQ(c.GetClave().AsInteger(), 15);
  c.NOMBRE = "Hotel Sol";
  EXPECT_EQ(c.GetDescripcion(), "Hotel Sol");
  EXPECT_EQ(c.GetDescripcionCorta(), "");
  EXPECT_THROW(c.SetClave(Variant(std::string("quince"))), EConvertError);
}

TEST(ClienteRecord, CopyRebuildsAddressesAndKeepsWhatIsNotCopied) {
  TCliente origen;
  Rellenar(origen, 9);
  // Three different streets, so that the comparison by index further down also proves that the
  // order is kept.
  for (const char* calle : {"A", "B", "C"}) {
    origen.DireccionesEnvio.push_back(std::make_unique<TDireccionEnvio>());
    origen.DireccionesEnvio.back()->SetDireccion(calle);
  }
  origen.Subcuentas.push_back(std::make_unique<TSubcuenta>());
  origen.Subcuentas.back()->SetNumero(2);
  origen.Subcuentas.back()->GetCliente().SetCliente(9);
  origen.Automoviles.push_back(std::make_unique<TAutomovil>());
  origen.Automoviles.back()->SetMatricula("1234ABC");

  TCliente destino;
  // Five addresses against the source's three make the outcomes distinct: appending would give 8,
  // overwriting in place would leave 5, and only a rebuilt list has 3.
  for (int i = 0; i < 5; ++i) destino.DireccionesEnvio.push_back(std::make_unique<TDireccionEnvio>());
  destino.Contactos.push_back(std::make_unique<TContactoCliente>());
  destino.ObservacionesSeguimiento.push_back(std::make_unique<TObservacionSeguimiento>());
  // The values set from here on differ from those Rellenar gave the source, so the checks at the
  // end can tell a field that was left alone from one that was overwritten.
  destino.GetBanco().SetEntidad(3000);
  destino.GetBanco().SetSucursal(7);
  destino.PASSWEB = "propia";
  destino.NUM_TJTA_CREDITO = "5500";
  destino.DTO_ESTANCIA = 1;
  destino.NOMBREPILA = "Eva";
  destino.IMG_DOC_A = "mia";
  destino.HUESPED_ = 3;
  destino.TARIFAHOTEL_ = "OTRA";
  destino.IDSINQRO = 1;
  destino.Adulto = 1;
  destino.ES_AGENCIA = 0;
  destino.PaisNacimiento.SetCodigo(276);

  destino.Copiar(origen);

  ASSERT_EQ(destino.DireccionesEnvio.size(), 3u);
  for (size_t i = 0; i < 3; ++i) {
    // The copy must own new objects. Both lists hold unique_ptr, so one address in both would be
    // deleted twice.
    EXPECT_NE(destino.DireccionesEnvio[i].get(), origen.DireccionesEnvio[i].get());
    EXPECT_EQ(destino.DireccionesEnvio[i]->GetDireccion(), origen.DireccionesEnvio[i]->GetDireccion());
    // The back pointer has to lead to the copy. Left at the source, it would dangle as soon as the
    // source is destroyed before the copy.
    EXPECT_EQ(destino.DireccionesEnvio[i]->GetCliente(), &destino);
  }
  ASSERT_EQ(destino.Subcuentas.size(), 1u);
  EXPECT_EQ(destino.Subcuentas[0]->GetNumero(), 2);
  EXPECT_EQ(destino.Subcuentas[0]->GetCliente().GetCliente(), 9);
  ASSERT_EQ(destino.Automoviles.size(), 1u);
  EXPECT_EQ(destino.Automoviles[0]->GetMatricula(), "1234ABC");
  // Contacts and notes are outside the copy: the source has none, yet the one of each that the
  // target held is still there.
  EXPECT_EQ(destino.Contactos.size(), 1u);
  EXPECT_EQ(destino.ObservacionesSeguimiento.size(), 1u);

  // Copied.
  EXPECT_EQ(destino.CLIENTE_, 9);
  EXPECT_EQ(destino.NOMBRE, "Hostal Brisa");
  EXPECT_EQ(destino.ROPO, "ROPO1");
  EXPECT_EQ(destino.TIPODOCUMENTO, "NIE");
  EXPECT_EQ(destino.GetFormaPago().GetFormaPago(), 3);
  EXPECT_EQ(destino.GetVendedor().GetVendedor(), "0001");
  EXPECT_EQ(destino.GetGrupoCliente().GetCodigo(), "AGENCIAS");
  EXPECT_EQ(destino.GetTarifaVenta().GetCodigo(), 4);
  EXPECT_EQ(destino.GetCentrosAdministrativos().GetOficinaContable().GetCodigo(), "L01290001");
  EXPECT_EQ(destino.GetCuentaBancaria().GetCuenta(), 20012345678);
  EXPECT_EQ(destino.Pais.GetNombre(), "Reino de España");
  // The account's number travels, its bank does not.
  EXPECT_EQ(destino.GetBanco().GetEntidad(), 3000);
  EXPECT_EQ(destino.GetBanco().GetSucursal(), 7);
  // Not copied.
  EXPECT_EQ(destino.PASSWEB, "propia");
  EXPECT_EQ(destino.NUM_TJTA_CREDITO, "5500");
  EXPECT_EQ(destino.DTO_ESTANCIA, 1);
  EXPECT_EQ(destino.NOMBREPILA, "Eva");
  EXPECT_EQ(destino.IMG_DOC_A, "mia");
  EXPECT_EQ(destino.HUESPED_, 3);
  EXPECT_EQ(destino.TARIFAHOTEL_, "OTRA");
  EXPECT_EQ(destino.IDSINQRO, 1);
  EXPECT_EQ(destino.Adulto, 1);
  EXPECT_EQ(destino.ES_AGENCIA, 0);
  EXPECT_EQ(destino.PaisNacimiento.GetCodigo(), 276);
}

// Copying must overwrite with "nothing" too: the source's payment method and seller were never
// asked for, and the target's 2 and "0001" still have to end as 0 and empty.
TEST(ClienteRecord, CopyOfACustomerThatNeverUsedARelatedObjectClearsOurs) {
  TCliente origen;
  TCliente destino;
  destino.GetFormaPago().SetFormaPago(2);
  destino.GetVendedor().SetVendedor("0001");
  destino.Copiar(origen);
  EXPECT_EQ(destino.GetFormaPago().GetFormaPago(), 0);
  EXPECT_EQ(destino.GetVendedor().GetVendedor(), "");
}

TEST(ClienteRecord, GenerarCuentasContables) {
  // The expected text is the customer account and the advances account, joined by a comma. The
  // code is put behind a 430 or 438 stem, filled with zeros to n digits: 125 with n 10 gives
  // 4300000125. The code is never cut, the stem is: 12345678 leaves room for "43" alone, so both
  // accounts come out equal, and 125 with n 2 is returned bare. With n 30 the result is shorter
  // than 30, so the filling has an upper limit.
  struct Case {
    int32_t codigo, n;
    const char* esperado;
  };
  const Case cases[] = {
      {7, 10, "4300000007,4380000007"},
      {125, 10, "4300000125,4380000125"},
      {1234567, 10, "4301234567,4381234567"},
      {12345678, 10, "4312345678,4312345678"},
      {1234567890, 10, "1234567890,1234567890"},
      {125, 2, "125,125"},
      {5, 30,
       "43000000000000000000"
       "5,43800000000000000000"
       "5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.codigo) + " n=" + std::to_string(c.n));
    TCliente cli;
    cli.CLIENTE_ = c.codigo;
    const std::string r = cli.GenerarCuentasContables(c.n);
    EXPECT_EQ(r, c.esperado);
    // The method also stores the two accounts in the customer, so the returned text and the
    // members have to agree.
    EXPECT_EQ(cli.CTACONTABLE + "," + cli.CTACONANTICIPOS, r);
  }
}

TEST(ClienteRecord, FilledFromAProspect) {
  TPosibleCliente p;
  p.NIF = "B1";
  p.NOMBRE = "Prospecto";
  p.TLFMOVIL = "600";
  p.TIPODOCUMENTO = "NIF";
  p.Pais.SetCodigo(620);
  p.GetVendedor().SetVendedor("0001");
  TCliente c;
  // Given a value first to show that the prospect's fields are copied even when empty: the fax
  // ends as "" and not as it was.
  c.FAX = "keep?";
  c.CopiarDePosibleCliente(p);
  EXPECT_EQ(c.CLIENTE_, 0);
  EXPECT_EQ(c.NIF, "B1");
  EXPECT_EQ(c.NOMBRE, "Prospecto");
  EXPECT_EQ(c.TLFMOVIL, "600");
  EXPECT_EQ(c.FAX, "");  // the prospect's fax, empty
  EXPECT_EQ(c.TIPODOCUMENTO, "NIF");
  EXPECT_EQ(c.Pais.GetCodigo(), 620);
  EXPECT_EQ(c.GetVendedor().GetVendedor(), "0001");
  // Equality with Date() means a day without a time, unlike Limpiar, which stamps the current time
  // as well.
  EXPECT_EQ(c.FECHAALTA.Val, Date().Val);
}

// ---------------------------------------------------------------- loading

TEST_F(Cliente, LoaderRows) {
  // One loader case: `before` puts values into a fresh customer, the row is made of exactly the
  // listed columns, and `check` looks at the customer afterwards. RDB$DATABASE is Firebird's
  // system table with a single row, so the select yields one row without touching CLIENTE.
  // `result` is what CargarFila returns, 1 for a loaded row and 0 for a failed one.
  struct Case {
    const char* name;
    std::string select;  // columns of one row from RDB$DATABASE
    int result;
    std::function<void(TCliente&)> before;
    std::function<void(const TCliente&)> check;
  };
  auto nada = [](TCliente&) {};
  const std::vector<Case> cases = {
      {"code, name and guest only", "77 AS CLIENTE_, 'Ana' AS NOMBRE, 5 AS huesped_", 1,
       [](TCliente& c) {
         // None of these three columns is in the row, so their values must survive: a column that
         // is absent is skipped, not cleared.
         c.NIF = "previo";
         c.DTO = 3;
         c.TIPOOPER = "09";
       },
       [](const TCliente& c) {
         EXPECT_EQ(c.CLIENTE_, 77);
         EXPECT_EQ(c.NOMBRE, "Ana");
         EXPECT_EQ(c.HUESPED_, 5);
         EXPECT_EQ(c.NIF, "previo");
         EXPECT_EQ(c.DTO, 3);
         EXPECT_EQ(c.TIPOOPER, "09");
         EXPECT_EQ(c.GetNuevo(), 0);
         EXPECT_EQ(c.INTST_TIPO, 'E');
       }},
      {"no guest column", "'S' AS ES_AGENCIA, 'X' AS NSOPORTE, 'Luis' AS NOMBRE", 0,
       [](TCliente& c) { c.NSOPORTE = "antes"; },
       [](const TCliente& c) {
         // Without huesped_ the load returns 0, but what was read before that point stays.
         // NSOPORTE keeps "antes" although the row offers 'X', so it is read after the guest, and
         // the customer still counts as new.
         EXPECT_EQ(c.NOMBRE, "Luis");
         EXPECT_EQ(c.ES_AGENCIA, 1);
         EXPECT_EQ(c.NSOPORTE, "antes");
         EXPECT_EQ(c.GetNuevo(), 1);
       }},
      {"bad number stops the load", "'Ana' AS NOMBRE, 'mucho' AS DTO, 'Z' AS WWW, 1 AS huesped_", 0, nada,
       [](const TCliente& c) {
         EXPECT_EQ(c.NOMBRE, "Ana");
         EXPECT_EQ(c.WWW, "");
         EXPECT_EQ(c.GetNuevo(), 1);
       }},
      {"flags only for S", "'s' AS conrecargo, 'SI' AS exentoiva, 'S' AS CLIVALIDADO, 1 AS huesped_", 1,
       [](TCliente& c) { c.CONRECARGO = c.EXENTOIVA = 1; },
       [](const TCliente& c) {
         // A flag is 1 for exactly "S": the lower-case 's' and the longer 'SI' both give 0, and
         // they overwrite the 1 set beforehand.
         EXPECT_EQ(c.CONRECARGO, 0);
         EXPECT_EQ(c.EXENTOIVA, 0);
         EXPECT_EQ(c.CLIVALIDADO, 1);
       }},
      {"letters", "'' AS ACTIVO, 'Si' AS CEE, 1 AS huesped_", 1, nada,
       [](const TCliente& c) {
         // Letter columns take the first character, so 'Si' gives 'S', and an empty text gives the
         // zero character and not the default 'S'.
         EXPECT_EQ(c.ACTIVO, '\0');
         EXPECT_EQ(c.CEE, 'S');
       }},
      {"risk control NULL", "CAST(NULL AS CHAR(1)) AS CONTROL_RIESGO, 'A' AS CONTROL_RIESGO_EN, 1 AS huesped_", 1,
       [](TCliente& c) {
         c.CONTROL_RIESGO = 'S';
         c.CONTROL_RIESGO_EN = 'X';
       },
       [](const TCliente& c) {
         // A NULL in CONTROL_RIESGO resets both fields to their defaults, and the 'A' that the row
         // holds for CONTROL_RIESGO_EN is ignored.
         EXPECT_EQ(c.CONTROL_RIESGO, 'N');
         EXPECT_EQ(c.CONTROL_RIESGO_EN, 'F');
       }},
      {"risk control without its point", "'S' AS CONTROL_RIESGO, 1 AS huesped_", 1,
       [](TCliente& c) { c.CONTROL_RIESGO_EN = 'X'; },
       [](const TCliente& c) {
         EXPECT_EQ(c.CONTROL_RIESGO, 'S');
         // With risk control on but no CONTROL_RIESGO_EN column, the load still succeeds and the
         // earlier value stays.
         EXPECT_EQ(c.CONTROL_RIESGO_EN, 'X');
       }},
      {"consent 0", "0 AS LOPD_FIRMADO, 1 AS huesped_", 1, [](TCliente& c) { c.LOPD_FIRMADO = 1; },
       [](const TCliente& c) { EXPECT_EQ(c.LOPD_FIRMADO, 0); }},
      {"consent -1", "-1 AS LOPD_FIRMADO, 1 AS huesped_", 1, [](TCliente& c) { c.LOPD_FIRMADO = 1; },
       [](const TCliente& c) { EXPECT_EQ(c.LOPD_FIRMADO, 0); }},
      {"consent 2", "2 AS LOPD_FIRMADO, 1 AS huesped_", 1, nada,
       [](const TCliente& c) { EXPECT_EQ(c.LOPD_FIRMADO, 1); }},
      {"guest NULL", "CAST(NULL AS INTEGER) AS huesped_", 1, [](TCliente& c) { c.HUESPED_ = 4; },
       [](const TCliente& c) { EXPECT_EQ(c.HUESPED_, 0); }},
      {"operation type trimmed", "' 01 ' AS TIPOOPER, 1 AS huesped_", 1, nada,
       [](const TCliente& c) { EXPECT_EQ(c.TIPOOPER, "01"); }},
      {"first of two names", "'Primero' AS NOMBRE, 'Segundo' AS NOMBRE, 1 AS huesped_", 1, nada,
       [](const TCliente& c) { EXPECT_EQ(c.NOMBRE, "Primero"); }},
      {"hotel rate NULL keeps the code", "CAST(NULL AS VARCHAR(8)) AS TARIFAHOTEL_, 1 AS huesped_", 1,
       [](TCliente& c) { c.TARIFAHOTEL_ = "BAR"; }, [](const TCliente& c) { EXPECT_EQ(c.TARIFAHOTEL_, "BAR"); }},
      {"country code names both countries", "620 AS PAIS_, 1 AS huesped_", 1, nada,
       [](const TCliente& c) {
         EXPECT_EQ(c.Pais.GetCodigo(), 620);
         // One PAIS_ column fills two objects, the customer's country and the country inside its
         // province, so both have to show 620.
         EXPECT_EQ(c.Provincia.GetPais().GetCodigo(), 620);
       }},
      {"group code in GRUPO alone is not read", "'AGENCIAS' AS GRUPO, 1 AS huesped_", 1, nada,
       [](const TCliente& c) { EXPECT_EQ(c.GetGrupoCliente().GetCodigo(), ""); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new customer for each case, so that nothing loaded by one row can satisfy the checks of
    // the next.
    TCliente cli;
    c.before(cli);
    OpenSQL(*q, {"SELECT " + c.select + " FROM RDB$DATABASE"});
    EXPECT_EQ(cli.CargarFila(*q), c.result);
    q->Close();
    c.check(cli);
  }
}

TEST_F(Cliente, ConsultarReadsTheSeededCustomer) {
  TCliente c;
  // Placed before loading to show that Consultar leaves the sub-accounts as they are: the list
  // must still have one element afterwards.
  c.Subcuentas.push_back(std::make_unique<TSubcuenta>());
  c.SetCliente(1);
  ASSERT_EQ(c.Consultar(*q), 1);
  // Consultar closes the query it was lent, so the caller can use it again at once.
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(c.NOMBRE, "Viajes Aurora S.L.");
  EXPECT_EQ(c.NIF, "B12345678");
  EXPECT_EQ(c.GetCID(), "A3-000001");
  EXPECT_EQ(c.GetFormaPago().GetFormaPago(), 2);
  EXPECT_EQ(c.GetFormaPago().GetDescripcionFormaPago(), "Transferencia");
  EXPECT_EQ(c.GetBanco().GetEntidad(), 2100);
  EXPECT_EQ(c.GetBanco().GetSucursal(), 1234);
  EXPECT_EQ(c.GetCuentaBancaria().GetCuenta(), 200987654321);
  EXPECT_EQ(c.GetBancoCobro().GetEntidad(), 2100);
  EXPECT_EQ(c.GetCuentaCobro().GetCuenta(), 20012345678);
  EXPECT_EQ(c.GetVendedor().GetVendedor(), "0001");
  EXPECT_EQ(c.GetGrupoCliente().GetCodigo(), "AGENCIAS");
  EXPECT_EQ(c.GetCentrosAdministrativos().GetOficinaContable().GetCodigo(), "L01290001");
  EXPECT_EQ(c.Provincia.GetCodigo(), 28);
  EXPECT_EQ(c.Provincia.GetNombre(), "Madrid");
  EXPECT_EQ(c.Provincia.GetAutonomia(), 13);
  EXPECT_EQ(c.Pais.GetCodigo(), 724);
  EXPECT_EQ(c.Municipio.GetCodigo(), 28079);
  EXPECT_EQ(c.CONTROL_RIESGO, 'S');
  EXPECT_EQ(c.TIPOOPER, "01");
  EXPECT_EQ(c.EFACTURABLE, 1);
  EXPECT_EQ(c.LOPD_FIRMADO, 1);
  EXPECT_EQ(c.ES_AGENCIA, 1);
  EXPECT_EQ(c.HUESPED_, 0);
  EXPECT_EQ(c.FECHAALTA.Val, EncodeDate(2024, 1, 15).Val);
  EXPECT_EQ(c.DireccionesEnvio.size(), 2u);
  EXPECT_EQ(c.Contactos.size(), 1u);
  ASSERT_EQ(c.ObservacionesSeguimiento.size(), 3u);
  // The notes come newest first; the comparison allows equal dates.
  EXPECT_GE(c.ObservacionesSeguimiento[0]->GetFecha().Val, c.ObservacionesSeguimiento[2]->GetFecha().Val);
  EXPECT_EQ(c.ObservacionesSeguimiento[0]->GetCliente(), &c);
  EXPECT_EQ(c.Subcuentas.size(), 1u);  // not loaded here: what was held stays
  EXPECT_EQ(c.GetNuevo(), 0);
  EXPECT_EQ(c.GetModificado(), 0);
}

TEST_F(Cliente, ConsultarTakesCodesFromTheCustomersOwnColumns) {
  // Payment method, bank and account that no joined row holds: the joined
  // columns are NULL, the customer's own columns of the same names come
  // first in the row and give the codes.
  TCliente a;
  Rellenar(a, 60);
  // Codes chosen because no joined row has them. Inserting succeeds all the same, and the empty
  // payment description further down shows that the join found nothing while the code 9 still came
  // through.
  a.GetFormaPago().SetFormaPago(9);
  a.GetBanco().SetEntidad(3000);
  a.GetBanco().SetSucursal(7);
  a.GetCuentaBancaria().SetCuenta(555);
  ASSERT_EQ(a.Insertar(*s), 1);
  TCliente b;
  b.SetCliente(60);
  ASSERT_EQ(b.Consultar(*q), 1);
  EXPECT_EQ(b.GetFormaPago().GetFormaPago(), 9);
  EXPECT_EQ(b.GetFormaPago().GetDescripcionFormaPago(), "");
  EXPECT_EQ(b.GetBanco().GetEntidad(), 3000);
  EXPECT_EQ(b.GetBanco().GetSucursal(), 7);
  EXPECT_EQ(b.GetCuentaBancaria().GetCuenta(), 555);
  EXPECT_EQ(b.NOMBRE, "Hostal Brisa");
}

TEST_F(Cliente, ConsultarOfAMissingCodeChangesNothing) {
  TCliente c;
  c.SetCliente(999);
  c.NOMBRE = "sin guardar";
  // Marked as changed so that an accidental reset of the flags would show: after the failed search
  // the customer must still be new and still be modified.
  c.MarcarModificado();
  EXPECT_EQ(c.Consultar(*q), 0);
  EXPECT_EQ(c.NOMBRE, "sin guardar");
  EXPECT_EQ(c.GetNuevo(), 1);
  EXPECT_EQ(c.GetModificado(), 1);
  EXPECT_TRUE(c.DireccionesEnvio.empty());
}

TEST_F(Cliente, ConsultarRaisesWhenTheRowDoesNotLoad) {
  // The repair price level is stored as text and read as a number: a stored
  // text that is no number must not leave a half-read customer looking loaded.
  ExecSQL(*s, {"UPDATE CLIENTE SET TARIFA_REP='dos' WHERE CLIENTE_=1"});
  TCliente c;
  c.SetCliente(1);
  // CargarFila answers a bad value with 0, but Consultar turns that into an exception, so a caller
  // that ignores the return value cannot go on with half a customer. The query is closed on this
  // path as well.
  EXPECT_THROW(c.Consultar(*q), Exception);
  EXPECT_EQ(c.GetNuevo(), 1);
  EXPECT_FALSE(q->Active());
}

// ---------------------------------------------------------------- codes and balances

TEST_F(Cliente, SiguienteCodigoLibreEnRango) {
  // The search gives the lowest unused code of the range. With 1, 2, 3 and 5 taken it is 4; with 2
  // and 3 taken it is 1, so a gap at the start counts too; with 10, 11 and 13 taken in 10..20 it
  // is 12. A full range 1..10 gives 10, the same answer as when 10 is the one free code, so the
  // value alone does not tell the two apart.
  struct Case {
    std::vector<int32_t> codigos;
    int32_t inicial, final, esperado;
  };
  const Case cases[] = {
      {{1, 2, 3, 5}, 1, 999999, 4},
      {{1, 2, 3}, 1, 999999, 4},
      {{}, 1, 999999, 1},
      {{2, 3}, 1, 999999, 1},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, 10, 10},
      {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 1, 10, 10},
      {{10, 11, 13}, 10, 20, 12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::PrintToString(c.codigos) + " in " + std::to_string(c.inicial) + ".." +
                 std::to_string(c.final));
    // Empties the table for each case, seeded customer 1 included; otherwise code 1 would be taken
    // in the cases that expect it to be free.
    ExecSQL(*s, {"DELETE FROM CLIENTE"});
    for (int32_t codigo : c.codigos) ExecSQL(*s, {"INSERT INTO CLIENTE (CLIENTE_) VALUES (:C)"}, {{"C", codigo}});
    TCliente cli;
    EXPECT_EQ(cli.SiguienteCodigoLibreEnRango(*q, c.inicial, c.final), c.esperado);
  }
}

TEST_F(Cliente, Balances) {
  TCliente c;
  c.SetCliente(1);
  // The members differ from the amounts passed to ActualizarDebeHaber to show which are written:
  // the row gets 100 and 40, and DEBE in the object remains 7.
  c.DEBE = 7;
  c.HABER = 8;
  EXPECT_EQ(c.ActualizarDebeHaber(*s, 100, 40), 1);
  EXPECT_EQ(Columna(1, "DEBE"), "100");
  EXPECT_EQ(Columna(1, "HABER"), "40");
  EXPECT_EQ(c.DEBE, 7);
  // Here it is the other way round: ActualizarSaldo takes no amount and writes the member. SALDO
  // is then set to 0, so the 60 returned by ConsultarSaldo must come from the row. The same call
  // also refreshes DEBE to the stored 100 and loads the risk amount.
  c.SALDO = 60;
  EXPECT_EQ(c.ActualizarSaldo(*s), 1);
  c.SALDO = 0;
  EXPECT_EQ(c.ConsultarSaldo(*q), 60);
  EXPECT_EQ(c.DEBE, 100);
  EXPECT_EQ(c.IMPRIESGO, 20000);

  TCliente nadie;
  nadie.SetCliente(999);
  // With no row to read, ConsultarSaldo returns the balance the object already holds and raises
  // nothing.
  nadie.SALDO = 3;
  EXPECT_EQ(nadie.ConsultarSaldo(*q), 3);
}

// Nothing of a deleted customer outlives it, whoever deletes it: the object
// deletes its rows (also on a database without the schema's guard), and the
// schema deletes them for a plain DELETE of another program. The next
// customer given the freed code, the first free one, starts empty; another
// customer's rows stay.
TEST_F(Cliente, DeletingACustomerDeletesEverythingThatHangsOffIt) {
  const char* const kTablas[] = {"OBSERVACIONES", "DIRECCIONENVIO",  "CONTACTOCLI",     "SUBCUENTA",
                                 "AUTOMOVIL",     "FICHERO_CLIENTE", "A3INNUVA_CLIENTE"};
  // The pair of flags keeps the two deleting mechanisms apart. With the trigger off, the object
  // must remove the rows by itself; with both working, they must not get in each other's way; with
  // a plain DELETE, the trigger stands alone.
  struct Caso {
    const char* nombre;
    bool objeto;  // TCliente::Eliminar, else a plain DELETE
    bool guarda;  // the schema's trigger active
  };
  for (const Caso& c :
       {Caso{"the object, without the schema's guard", true, false}, Caso{"the object, with it", true, true},
        Caso{"a plain DELETE of another program", false, true}}) {
    SCOPED_TRACE(c.nombre);
    // Undoes the previous case, so customer 1 and its rows are as seeded again. Without it, the
    // insert of customer 2 would break the primary key in the second round.
    if (t.tr.InTransaction()) t.tr.Rollback();
    // The trigger's state is committed, so the rollbacks in this test do not undo it. The last
    // case switches it on, which is how the database is left at the end.
    t.ExecCommitted(std::string("ALTER TRIGGER TR_CLIENTE_SATELITES ") + (c.guarda ? "ACTIVE" : "INACTIVE"));
    // The seed's customer 1 has notes, addresses, a contact and an outside
    // accounting code; it gets a sub-account, two vehicles and a file.
    t.Exec("INSERT INTO SUBCUENTA (CLIENTE_, NUMERO) VALUES (1, 1)");
    t.Exec("INSERT INTO AUTOMOVIL (MATRICULA_, CLIENTE_) VALUES ('1111AAA', 1)");
    t.Exec("INSERT INTO AUTOMOVIL (MATRICULA_, CLIENTE_, NUMERO) VALUES ('2222BBB', 1, 1)");
    t.Exec("INSERT INTO FICHERO_CLIENTE (CLIENTE_, DESCRIPCION, PATH) VALUES (1, 'DNI', '/docs/dni.pdf')");
    t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE) VALUES (2, 'Otro')");
    t.Exec("INSERT INTO DIRECCIONENVIO (CLIENTE_, NUMERO, ENVIO_DIRECCION) VALUES (2, 1, 'Suya')");

    if (c.objeto) {
      TCliente viejo;
      viejo.SetCliente(1);
      EXPECT_EQ(viejo.Eliminar(*s), 1);
    } else {
      t.Exec("DELETE FROM CLIENTE WHERE CLIENTE_=1");
    }
    for (const char* tabla : kTablas) EXPECT_EQ(Filas(tabla, 1), 0) << tabla;
    // Customer 2's address is the counter-check: a deletion that forgot its WHERE clause would
    // empty the table and still pass the loop above.
    EXPECT_EQ(Filas("DIRECCIONENVIO", 2), 1);

    TCliente nuevo;
    // Code 1 has to be offered again, since customer 2 is the only one left. Inserting under it
    // and loading it back proves that no leftover row attaches itself to the new customer.
    ASSERT_EQ(nuevo.SiguienteCodigoLibreEnRango(*q, 1, 999999), 1);
    q->Close();
    Rellenar(nuevo, 1);
    ASSERT_EQ(nuevo.Insertar(*s), 1);
    TCliente leido;
    leido.SetCliente(1);
    ASSERT_EQ(leido.Consultar(*q), 1);
    EXPECT_TRUE(leido.DireccionesEnvio.empty());
    EXPECT_TRUE(leido.Contactos.empty());
    EXPECT_TRUE(leido.ObservacionesSeguimiento.empty());
  }
  t.tr.Rollback();
}

// ---------------------------------------------------------------- storing

TEST_F(Cliente, InsertThenConsultarGivesBackEveryField) {
  TCliente a;
  Rellenar(a, 42);
  auto nota = std::make_unique<TObservacionSeguimiento>();
  nota->SetFecha(EncodeDate(2025, 8, 1));
  nota->SetTexto("Primera visita");
  a.ObservacionesSeguimiento.push_back(std::move(nota));
  auto fichero = std::make_unique<TFicheroAdjunto>();
  fichero->Path = "/docs/dni.pdf";
  fichero->Descripcion = "DNI";
  // Add takes over the attachment through the moved pointer, so `fichero` is null from here on.
  a.GetFicheros()->Add(std::move(fichero));
  // A single Insertar has to store the note and the attachment together with the customer's row:
  // nothing else saves them before they are read back below.
  ASSERT_EQ(a.Insertar(*s), 1);
  EXPECT_EQ(a.GetNuevo(), 0);

  TCliente b;
  b.SetCliente(42);
  ASSERT_EQ(b.Consultar(*q), 1);
  // The member columns come back through the column table; the related
  // objects and the codes they are written from are compared here.
  const std::vector<std::pair<const char*, std::function<std::string(const TCliente&)>>> campos = {
      {"PROVINCIA_", [](const TCliente& c) { return std::to_string(c.Provincia.GetCodigo()); }},
      {"PAIS_", [](const TCliente& c) { return std::to_string(c.Pais.GetCodigo()); }},
      {"FORMAPAGO_", [](const TCliente& c) { return std::to_string(c.GetFormaPago().GetFormaPago()); }},
      {"RUTA_", [](const TCliente& c) { return c.GetRuta().GetCodigo(); }},
      {"GRUPO", [](const TCliente& c) { return c.GetGrupoCliente().GetCodigo(); }},
      {"ENTIDAD", [](const TCliente& c) { return std::to_string(c.GetBanco().GetEntidad()); }},
      {"SUCURSAL", [](const TCliente& c) { return std::to_string(c.GetBanco().GetSucursal()); }},
      {"CUENTA_", [](const TCliente& c) { return std::to_string(c.GetCuentaBancaria().GetCuenta()); }},
      {"VENDEDOR_CLI", [](const TCliente& c) { return c.GetVendedor().GetVendedor(); }},
      {"TABLA_DTOS", [](const TCliente& c) { return std::to_string(c.GetTarifaVenta().GetCodigo()); }},
      {"MUNICIPIO",
       [](const TCliente& c) { return std::to_string(c.Municipio.GetCodigo()) + c.Municipio.GetNombre(); }},
      {"OC/OG/UT",
       [](const TCliente& c) {
         const TCentrosAdministrativos& x = c.GetCentrosAdministrativos();
         return x.GetOficinaContable().GetCodigo() + x.GetOrganoGestor().GetCodigo() +
                x.GetUnidadTramitadora().GetCodigo();
       }},
      {"COBRO",
       [](const TCliente& c) {
         return std::to_string(c.GetBancoCobro().GetEntidad()) + "/" + std::to_string(c.GetBancoCobro().GetSucursal()) +
                "/" + std::to_string(c.GetCuentaCobro().GetCuenta());
       }},
      {"PAIS_NACIMIENTO", [](const TCliente& c) { return std::to_string(c.PaisNacimiento.GetCodigo()); }},
  };
  for (const auto& [nombre, valor] : campos) {
    SCOPED_TRACE(nombre);
    EXPECT_EQ(valor(b), valor(a));
  }
  // Every member of the table but those not loaded as stored: each was
  // given a value of its own by Rellenar and comes back as saved, so that a
  // column forgotten in the table's reading, binding or in Rellenar fails.
  const std::vector<std::string> noVuelven = {"IDSINQRO", "INTST_TIPO", "PROVINCIA", "PAIS"};
  // The baseline for the comparison: a cleared customer shows what a member looks like when it was
  // never given a value.
  TCliente limpio;
  limpio.Limpiar();
  // Walks the column table itself and not a list kept here, so a column added to the table is
  // covered without changing this test.
  for (const auto& col : TCliente::Columnas().Todas()) {
    if (std::find(noVuelven.begin(), noVuelven.end(), col.nombre) != noVuelven.end()) continue;
    std::visit(
        [&](auto campo) {
          // The entry holds a pointer to the member, of varying type, or monostate when the column
          // has no plain member. The test must be `if constexpr`: applying `.*` to a monostate
          // does not compile, and the discarded branch is not instantiated. Columns fed by related
          // objects are compared through `campos` above.
          if constexpr (!std::is_same_v<decltype(campo), std::monostate>) {
            SCOPED_TRACE(col.nombre);
            // Without this check, a column missing from both writing and reading could pass
            // unseen, because the saved and the loaded customer would both show the cleared value.
            EXPECT_NE(Texto(a.*campo), Texto(limpio.*campo)) << "Rellenar leaves it as cleared";
            EXPECT_EQ(Texto(b.*campo), Texto(a.*campo));
          }
        },
        col.campo);
  }
  // Written from the province and country objects, not from the texts.
  EXPECT_EQ(Columna(42, "PROVINCIA"), "Barcelona");
  EXPECT_EQ(Columna(42, "PAIS"), "Reino de España");
  // Stored as 'E' although Rellenar never sets it.
  EXPECT_EQ(Columna(42, "INTST_TIPO"), "E");
  EXPECT_EQ(Columna(42, "IDSINQRO"), "77");
  EXPECT_EQ(Columna(42, "TFIDE_NUMERO_"), "NULL");
  ASSERT_EQ(b.ObservacionesSeguimiento.size(), 1u);
  EXPECT_EQ(b.ObservacionesSeguimiento[0]->GetTexto(), "Primera visita");
  EXPECT_EQ(b.GetFicheros()->GetNumElementos(), 1);
  // The insert writes no addresses or contacts.
  EXPECT_EQ(Filas("DIRECCIONENVIO", 42), 0);
}

TEST_F(Cliente, ZeroRegistrationDateBecomesNowOnInsertOnly) {
  TCliente c;
  Rellenar(c, 43);
  c.FECHAALTA = 0;
  c.FECHA_NAC = 0;
  const TDateTime antes = Now();
  ASSERT_EQ(c.Insertar(*s), 1);
  // The insert puts the current time into the object too, so the object and its row agree without
  // reading it again.
  EXPECT_GE(c.FECHAALTA.Val, antes.Val);
  EXPECT_EQ(Columna(43, "FECHAALTA"), FormatDateTime("dd/mm/yyyy", Date()));
  // Day 0 of a TDateTime is 30/12/1899. The birth date is stored as that day, neither replaced by
  // today nor turned into NULL, so the replacement belongs to FECHAALTA and not to zero dates in
  // general.
  EXPECT_EQ(Columna(43, "FECHA_NAC"), "30/12/1899");

  c.FECHAALTA = 0;
  // An update takes the zero as it is, in the object and in the row.
  ASSERT_EQ(c.Actualizar(*s), 1);
  EXPECT_EQ(c.FECHAALTA.Val, 0);
  EXPECT_EQ(Columna(43, "FECHAALTA"), "30/12/1899");
}

TEST_F(Cliente, NullRulesOnInsertAndUpdate) {
  // One rule about what is stored as NULL. `set` alters a completely filled customer and `stored`
  // lists the expected texts. Rules vary by column: a hotel rate of blanks becomes NULL, but " BAR
  // " is kept with its blanks; a consent date of 0.5, less than one whole day, is NULL; a payment
  // method of 0 or below is NULL.
  struct Case {
    const char* name;
    std::function<void(TCliente&)> set;
    std::vector<std::pair<const char*, const char*>> stored;  // column, text ("NULL")
  };
  const std::vector<Case> cases = {
      {"seller 0", [](TCliente& c) { c.GetVendedor().SetVendedor("0"); }, {{"VENDEDOR_CLI", "NULL"}}},
      {"seller empty", [](TCliente& c) { c.GetVendedor().SetVendedor(""); }, {{"VENDEDOR_CLI", "NULL"}}},
      {"bank 0 branch 5",
       [](TCliente& c) {
         // The main bank is judged as a pair: as long as one of the two codes is set, both are
         // stored, so entity 0 goes in as 0 and not as NULL.
         c.GetBanco().SetEntidad(0);
         c.GetBanco().SetSucursal(5);
       },
       {{"ENTIDAD", "0"}, {"SUCURSAL", "5"}}},
      {"bank and branch 0",
       [](TCliente& c) {
         c.GetBanco().SetEntidad(0);
         c.GetBanco().SetSucursal(0);
         c.GetCuentaBancaria().SetCuenta(0);
       },
       {{"ENTIDAD", "NULL"}, {"SUCURSAL", "NULL"}, {"CUENTA_", "NULL"}}},
      {"collection bank 0 branch 5",
       [](TCliente& c) {
         // The collection bank is judged column by column, unlike the main bank: the same 0 and 5
         // give NULL and 5 here.
         c.GetBancoCobro().SetEntidad(0);
         c.GetBancoCobro().SetSucursal(5);
       },
       {{"ENTIDAD_COBRO", "NULL"}, {"SUCURSAL_COBRO", "5"}}},
      {"collection bank 5 branch 0",
       [](TCliente& c) {
         c.GetBancoCobro().SetEntidad(5);
         c.GetBancoCobro().SetSucursal(0);
         c.GetCuentaCobro().SetCuenta(0);
       },
       {{"ENTIDAD_COBRO", "5"}, {"SUCURSAL_COBRO", "NULL"}, {"CUENTA_COBRO", "NULL"}}},
      {"rate of blanks", [](TCliente& c) { c.TARIFAHOTEL_ = "   "; }, {{"TARIFAHOTEL_", "NULL"}}},
      {"rate with blanks", [](TCliente& c) { c.TARIFAHOTEL_ = " BAR "; }, {{"TARIFAHOTEL_", " BAR "}}},
      {"consent off", [](TCliente& c) { c.LOPD_FIRMADO = 0; }, {{"LOPD_FIRMADO", "NULL"}}},
      {"consent date 0.5", [](TCliente& c) { c.LOPD_FECFIRMA = 0.5; }, {{"LOPD_FECFIRMA", "NULL"}}},
      {"payment method -1", [](TCliente& c) { c.GetFormaPago().SetFormaPago(-1); }, {{"FORMAPAGO_", "NULL"}}},
      {"payment method 0", [](TCliente& c) { c.GetFormaPago().SetFormaPago(0); }, {{"FORMAPAGO_", "NULL"}}},
      {"municipality 0 with a name",
       [](TCliente& c) {
         // The code decides for both columns: with code 0 the name "Elche" is dropped as well.
         c.Municipio.SetCodigo(0);
         c.Municipio.SetNombre("Elche");
       },
       {{"MUNICIPIO_", "NULL"}, {"MUNICIPIO", "NULL"}}},
      {"province code without a name",
       [](TCliente& c) {
         c.Provincia.SetNombre("");
         // Free text that must not reach the row: PROVINCIA comes from the province object, whose
         // name is empty, and is stored as an empty text and not as NULL.
         c.NombreProvincia = "Texto libre";
       },
       {{"PROVINCIA_", "8"}, {"PROVINCIA", ""}}},
      {"no route, group, price list, guest or sex",
       [](TCliente& c) {
         c.GetRuta().SetCodigo("");
         c.GetGrupoCliente().SetCodigo("");
         c.GetTarifaVenta().SetCodigo(0);
         c.HUESPED_ = 0;
         c.SEXO.clear();
         c.INTST_NATURALEZA_ = 0;
       },
       {{"RUTA_", "NULL"},
        {"GRUPO", "NULL"},
        {"TABLA_DTOS", "NULL"},
        {"HUESPED_", "NULL"},
        {"SEXO", "NULL"},
        {"INTST_NATURALEZA_", "NULL"}}},
      {"empty plain texts stay texts",
       [](TCliente& c) {
         // Counterpart of the previous case: SEXO turns an empty text into NULL, while NIF and
         // NOMBRE store it as an empty text.
         c.NIF.clear();
         c.NOMBRE.clear();
       },
       {{"NIF", ""}, {"NOMBRE", ""}}},
  };
  int32_t codigo = 100;
  for (const Case& c : cases) {
    for (bool insert : {true, false}) {
      SCOPED_TRACE(std::string(c.name) + (insert ? " (insert)" : " (update)"));
      TCliente cli;
      // The code grows with each pass, 101, 102 and so on, so the inserts do not collide with one
      // another.
      Rellenar(cli, ++codigo);
      if (insert) {
        c.set(cli);
        ASSERT_EQ(cli.Insertar(*s), 1);
      } else {
        // For an update the full customer is stored first and altered afterwards. The columns then
        // hold real values, so a NULL found later proves that the update cleared them.
        ASSERT_EQ(cli.Insertar(*s), 1);
        c.set(cli);
        ASSERT_EQ(cli.Actualizar(*s), 1);
      }
      for (const auto& [columna, texto] : c.stored) EXPECT_EQ(Columna(codigo, columna), texto) << columna;
    }
  }
}

TEST_F(Cliente, UpdateKeepsSyncIdAndLoyaltyCard) {
  TCliente c;
  Rellenar(c, 50);
  ASSERT_EQ(c.Insertar(*s), 1);
  // Written directly in SQL because the insert leaves the card columns NULL; the update has to
  // find values there that it could destroy.
  ExecSQL(*s, {"UPDATE CLIENTE SET TFIDE_NUMERO_='T-900', TFIDE_TIPO_=1, TFIDE_SALDO=250, TFIDE_ACTIVA='S', "
               "TFIDE_SALDO_CONSOL=200, TFIDE_FECHA_CONSOL='2025-09-01 10:00:00' WHERE CLIENTE_=50"});
  // Differs from the stored 77, so the later check shows that the update ignores the member.
  c.IDSINQRO = 999;
  c.NOMBRE = "Cambiado";
  ASSERT_EQ(c.Actualizar(*s), 1);
  EXPECT_EQ(Columna(50, "NOMBRE"), "Cambiado");
  EXPECT_EQ(Columna(50, "IDSINQRO"), "77");
  EXPECT_EQ(Columna(50, "TFIDE_NUMERO_"), "T-900");
  EXPECT_EQ(Columna(50, "TFIDE_SALDO"), "250");
  EXPECT_EQ(Columna(50, "TFIDE_SALDO_CONSOL"), "200");
  EXPECT_EQ(Columna(50, "TFIDE_ACTIVA"), "S");

  // The stored card loads with the customer and points back at it.
  TCliente leido;
  leido.SetCliente(50);
  ASSERT_EQ(leido.Consultar(*q), 1);
  EXPECT_EQ(leido.GetTarjetaFidelizacion().GetNumero(), "T-900");
  EXPECT_EQ(leido.GetTarjetaFidelizacion().TFIDE_SALDO, 250);
  EXPECT_EQ(leido.GetTarjetaFidelizacion().GetCliente(), &leido);
  TCliente copia;
  copia.Copiar(leido);
  EXPECT_EQ(copia.GetTarjetaFidelizacion().GetNumero(), "T-900");
  // As with the addresses, a copied card has to point to its new owner and not to the customer it
  // was copied from.
  EXPECT_EQ(copia.GetTarjetaFidelizacion().GetCliente(), &copia);
}

TEST_F(Cliente, UpdateRewritesSatelliteRowsButNotSubaccountsOrVehicles) {
  TCliente c;
  c.SetCliente(1);
  ASSERT_EQ(c.Consultar(*q), 1);
  // Inserted after loading, so the object knows nothing of the row; even with its own list
  // emptied, the update must leave it there.
  ExecSQL(*s, {"INSERT INTO SUBCUENTA (CLIENTE_, NUMERO) VALUES (1, 1)"});
  c.DireccionesEnvio.push_back(std::make_unique<TDireccionEnvio>());
  c.DireccionesEnvio.back()->SetDireccion("Nueva");
  c.Contactos.clear();
  c.ObservacionesSeguimiento.pop_back();
  c.Subcuentas.clear();
  ASSERT_EQ(c.Actualizar(*s), 1);
  // The stored rows follow the lists in memory: two seeded addresses plus one make 3, the single
  // contact disappears, and three notes less one leave 2.
  EXPECT_EQ(Filas("DIRECCIONENVIO", 1), 3);
  EXPECT_EQ(Filas("CONTACTOCLI", 1), 0);
  EXPECT_EQ(Filas("OBSERVACIONES", 1), 2);
  EXPECT_EQ(Filas("SUBCUENTA", 1), 1);
  OpenSQL(*q, {"SELECT NUMERO FROM DIRECCIONENVIO WHERE CLIENTE_=1 AND ENVIO_DIRECCION='Nueva'"});
  // The new address was added without a number and is stored as number 3, its place in the list.
  EXPECT_EQ(q->Fields(0).AsInteger(), 3);
  q->Close();
}

TEST_F(Cliente, UpdateWritesIbanAndBicByTheirModifiedFlags) {
  // The account's IBAN and the bank's BIC live in tables of their own, and each is written only
  // when its object is marked modified. The four cases cover the combinations; `iban` and `bic`
  // are the texts expected in the tables after the update.
  struct Case {
    const char* name;
    bool cuenta, banco;
    const char* iban;
    const char* bic;
  };
  const Case cases[] = {
      {"neither", false, false, "NULL", "DEMOESMMXXX"},
      {"bank only", false, true, "NULL", "NUEVOBICXXX"},
      {"account only", true, false, "ES0000000000000000000001", "DEMOESMMXXX"},
      {"both", true, true, "ES0000000000000000000001", "NUEVOBICXXX"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Restores both starting values, because the previous case may have written them.
    ExecSQL(*s, {"UPDATE CUENTABANCARIA SET IBAN=NULL WHERE CUENTA_=200987654321"});
    ExecSQL(*s, {"UPDATE BANCO SET BIC='DEMOESMMXXX' WHERE ENTIDAD=2100"});
    TCliente cli;
    cli.SetCliente(1);
    ASSERT_EQ(cli.Consultar(*q), 1);
    cli.GetCuentaBancaria().SetIban("ES0000000000000000000001");
    // The flag is forced after the setter, in both directions, so the case does not depend on what
    // SetIban does to it. The same order is used for the bank.
    c.cuenta ? cli.GetCuentaBancaria().MarcarModificado() : cli.GetCuentaBancaria().MarcarGuardado();
    cli.GetBanco().SetBic("NUEVOBICXXX");
    c.banco ? cli.GetBanco().MarcarModificado() : cli.GetBanco().MarcarGuardado();
    ASSERT_EQ(cli.Actualizar(*s), 1);
    OpenSQL(*q, {"SELECT IBAN FROM CUENTABANCARIA WHERE CUENTA_=200987654321"});
    EXPECT_EQ(q->Fields(0).IsNull() ? std::string("NULL") : q->Fields(0).AsString(), c.iban);
    OpenSQL(*q, {"SELECT BIC FROM BANCO WHERE ENTIDAD=2100 AND SUCURSAL=1234"});
    EXPECT_EQ(q->Fields(0).AsString(), c.bic);
    q->Close();
  }
}

TEST_F(Cliente, UpdateOfAMissingCodeWritesNothing) {
  TCliente c;
  Rellenar(c, 600);
  // One element in each list, an attachment and a changed IBAN: everything the update could write
  // besides the main row is present, so a write made before noticing that customer 600 does not
  // exist would be found below.
  c.DireccionesEnvio.push_back(std::make_unique<TDireccionEnvio>());
  c.Contactos.push_back(std::make_unique<TContactoCliente>());
  c.ObservacionesSeguimiento.push_back(std::make_unique<TObservacionSeguimiento>());
  auto fichero = std::make_unique<TFicheroAdjunto>();
  fichero->Path = "x";
  c.GetFicheros()->Add(std::move(fichero));
  c.GetCuentaBancaria().SetIban("ES0000000000000000000001");
  c.GetCuentaBancaria().MarcarModificado();
  c.MarcarModificado();
  EXPECT_EQ(c.Actualizar(*s), 0);
  for (const char* tabla : {"CLIENTE", "DIRECCIONENVIO", "CONTACTOCLI", "OBSERVACIONES", "FICHERO_CLIENTE"}) {
    SCOPED_TRACE(tabla);
    EXPECT_EQ(Filas(tabla, 600), 0);
  }
  OpenSQL(*q, {"SELECT IBAN FROM CUENTABANCARIA WHERE CUENTA_=20012345678"});
  // The seeded IBAN is still there although the account was marked modified, so the tables shared
  // with other customers are protected as well.
  EXPECT_EQ(q->Fields(0).AsString(), "ES7621001234452001234567");
  q->Close();
  // Still marked as changed, since nothing was saved.
  EXPECT_EQ(c.GetModificado(), 1);
}

TEST_F(Cliente, FailedWritesNeverShowTheCardNumberOrPassword) {
  CapturingNotifier avisos;
  // The notifier is held by address and is a local of this test, so it has to be unset at the end,
  // before it goes out of scope. The failures inside the loop are non-fatal ones, which lets the
  // test reach that line.
  SetNotifier(&avisos);
  struct Case {
    const char* name;
    std::function<void(TCliente&, TIBSQL&)> write;
  };
  const Case cases[] = {
      {"insert of a taken code",
       [](TCliente& c, TIBSQL& sql) {
         c.SetCliente(1);
         c.Insertar(sql);
       }},
      {"update of a value too long",
       [](TCliente& c, TIBSQL& sql) {
         c.SetCliente(1);
         c.TARIFA = std::string(40, '9');
         c.Actualizar(sql);
       }},
      {"insert of a password too long",
       [](TCliente& c, TIBSQL& sql) {
         c.SetCliente(700);
         c.PASSWEB = std::string(200, 'p');
         c.Insertar(sql);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TCliente cli;
    Rellenar(cli, 0);
    // The marks are set before the write so that the checks after it mean something: a failed
    // insert or update must leave the customer new and modified, ready for another attempt.
    cli.MarcarPorInsertar();
    std::string texto;
    try {
      c.write(cli, *s);
      // Reached only if the write raised nothing; the empty `texto` then fails the next check too.
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      texto = e.what();
    }
    EXPECT_FALSE(texto.empty());
    EXPECT_EQ(texto.find("4111111111111111"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("s3cr3t"), std::string::npos) << texto;
    // Looks for a short run and not the complete value, so a message that shows a shortened copy
    // of it is caught as well.
    EXPECT_EQ(texto.find("ppppp"), std::string::npos) << texto;
    EXPECT_EQ(cli.GetNuevo(), 1);
    EXPECT_EQ(cli.GetModificado(), 1);
  }
  // The exception text is one way out, the notifier's messages are another; both are searched.
  for (const auto& m : avisos.Messages()) {
    EXPECT_EQ(m.text.find("4111111111111111"), std::string::npos);
    EXPECT_EQ(m.text.find("s3cr3t"), std::string::npos);
  }
  SetNotifier(nullptr);
}

TEST_F(Cliente, InsertOfATakenCodeRaisesAPlainException) {
  TCliente c;
  Rellenar(c, 1);
  try {
    c.Insertar(*s);
    FAIL() << "the key let a second customer 1 in";
  } catch (const EDatabaseError&) {
    FAIL() << "the database error class leaked";
  } catch (const Exception& e) {
    // The text must still name the violated constraint, so the reason survives the change of
    // exception class.
    EXPECT_NE(std::string(e.what()).find("PK_CLIENTE"), std::string::npos) << e.what();
  }
  EXPECT_EQ(Columna(1, "NOMBRE"), "Viajes Aurora S.L.");
}

}  // namespace

namespace {

// The search by name of the mobile app: upper-cased joined name, the pattern
// bound (its quote a plain character, "%" and "_" wildcards), a NULL name
// part left out with its blank.
TEST_F(Cliente, BuscarPorNombre) {
  // The doubled quote is SQL's way of writing one, so the stored surname is O'Brien. TLFFIJO is
  // left out here and must be read as an empty text.
  t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2, EMAIL, TARIFAHOTEL_, DTO_ESTANCIA) VALUES "
         "(9901, 'Sean', 'O''Brien', 'Walsh', 'sean@example.com', 'STD', 12.5)");
  t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (9902, 'ana', 'Garcia', 'perez')");
  t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (9903, 'Pedro', 'Ruiz', NULL)");
  t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (9904, 'Luis', NULL, 'Sanz')");
  t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (9905, NULL, 'Mora', NULL)");
  t.Exec("INSERT INTO CLIENTE (CLIENTE_, NOMBRE, APELLIDO1, APELLIDO2) VALUES (9906, NULL, NULL, NULL)");
  // The pattern may match anywhere in the joined name, so "RUIZ" finds "PEDRO RUIZ". The caller
  // has to pass capitals: the stored 'ana' is found by "ANA GARCIA", but the pattern "ana" finds
  // nothing. A missing first surname leaves "LUIS SANZ" with a single blank, and an empty pattern
  // also returns the customer whose three name parts are NULL.
  struct Caso {
    const char* nombre;
    std::string patron;
    std::vector<std::string> codigos;  // among 9901 to 9906
  };
  const Caso casos[] = {
      {"a quote is a plain character", "O'BRIEN", {"9901"}},
      {"across name and surname", "ANA GARCIA", {"9902"}},
      {"the pattern is compared upper-cased only", "ana", {}},
      {"underscore matches one character", "S_AN", {"9901"}},
      {"no second surname", "RUIZ", {"9903"}},
      {"no second surname, the whole name", "PEDRO RUIZ", {"9903"}},
      {"no first surname: one blank between the others", "LUIS SANZ", {"9904"}},
      {"a surname alone", "MORA", {"9905"}},
      {"every customer, whatever part is NULL", "", {"9901", "9902", "9903", "9904", "9905", "9906"}},
      {"a pattern longer than any name finds nothing", std::string(8000, 'A'), {}},
      {"an injection attempt is a plain text", "' OR 1=1 --", {}},
  };
  for (const Caso& c : casos) {
    SCOPED_TRACE(c.nombre);
    std::vector<std::string> codigos;
    // The filter below keeps four-character codes that begin with 990, because the empty pattern
    // also returns the seeded customer.
    for (const TClienteEncontrado& e : BuscarClientesPorNombre(*q, c.patron))
      if (e.CLIENTE_.size() == 4 && e.CLIENTE_.rfind("990", 0) == 0) codigos.push_back(e.CLIENTE_);
    // Sorted here so that the comparison does not depend on the order of the search results.
    std::sort(codigos.begin(), codigos.end());
    EXPECT_EQ(codigos, c.codigos);
  }
  const std::vector<TClienteEncontrado> sean = BuscarClientesPorNombre(*q, "SEAN O'BRIEN WALSH");
  // An ASSERT, because the lines below index the first element and would read past an empty
  // vector.
  ASSERT_EQ(sean.size(), 1u);
  EXPECT_EQ(sean[0].EMAIL, "sean@example.com");
  EXPECT_EQ(sean[0].TARIFAHOTEL_, "STD");
  EXPECT_DOUBLE_EQ(sean[0].DTO_ESTANCIA, 12.5);
  EXPECT_EQ(sean[0].TLFFIJO, "");
}

// Two objects read before either writes: both amounts are kept, NULL counts
// as 0, the balance runs the customer's way, a missing row changes nothing.
TEST_F(Cliente, DebitAndCreditAddUpAcrossObjectsReadBeforeEitherWrote) {
  // Starts with a NULL debit. The first call gives 100, 10 and a balance of 90; the second adds 50
  // and 20 and gives 150, 30 and 120, the balance being debit less credit.
  t.Exec("UPDATE CLIENTE SET DEBE = NULL, HABER = 10, SALDO = -10 WHERE CLIENTE_ = 1");
  TCliente a, b;
  a.SetCliente(1);
  b.SetCliente(1);
  EXPECT_EQ(a.SumarDebeHaber(*s, 100, 0), 1);
  EXPECT_EQ(b.SumarDebeHaber(*s, 50, 20), 1);
  // b never loaded the row and knew nothing of a's 100, yet it ends with 150: the amounts are
  // added to what is stored, not to the members, and the new totals are then put into the object.
  EXPECT_DOUBLE_EQ(b.DEBE, 150);
  EXPECT_DOUBLE_EQ(b.HABER, 30);
  EXPECT_DOUBLE_EQ(b.SALDO, 120);
  EXPECT_EQ(Columna(1, "DEBE") + "/" + Columna(1, "HABER") + "/" + Columna(1, "SALDO"), "150/30/120");

  TCliente ninguno;
  ninguno.SetCliente(9999);
  ninguno.DEBE = 7;
  EXPECT_EQ(ninguno.SumarDebeHaber(*s, 1, 1), 0);
  // With no row found the call returns 0, and the object's own debit stays at 7, not raised to 8.
  EXPECT_DOUBLE_EQ(ninguno.DEBE, 7);
}

}  // namespace
