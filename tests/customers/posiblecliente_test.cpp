// Prospect customers against a real embedded database: the next free code,
// what the insert stores by its NULL rules, and the names of the province
// and country kept through a load and an update.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "customers/cliente.h"
#include "customers/posiblecliente.h"
#include "erp/articles/vendedor.h"
#include "erp/avisos.h"
#include "erp/filas.h"

namespace {

class PosibleCliente : public PruebaConBase {
 protected:
  void SetUp() override { SinDocumentosDeVenta(t); }
  std::string Fila(int32_t codigo, const std::string& columnas) {
    return Filas("SELECT " + columnas + " FROM POSIBLECLIENTE WHERE POSIBLECLIENTE_ = " + std::to_string(codigo));
  }
  void Alta(int32_t codigo) {
    t.Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE) VALUES (" + std::to_string(codigo) + ", 'P')");
  }
};

TEST_F(PosibleCliente, NextFreeCodeIsTheFirstGap) {
  struct Case {
    const char* name;
    std::vector<int32_t> codigos;
    int32_t esperado;
  } cases[] = {
      {"empty table", {}, 1},
      {"gap at 3", {1, 2, 4}, 3},
      {"no gap", {1, 2, 3}, 4},
      {"1 free", {2, 3}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    t.Exec("DELETE FROM POSIBLECLIENTE");
    for (int32_t codigo : c.codigos) Alta(codigo);
    TPosibleCliente p;
    EXPECT_EQ(p.SiguienteCodigoLibre(*q).AsInteger(), c.esperado);
  }
}

TEST_F(PosibleCliente, InsertStoresTheRowByItsNullRules) {
  struct Case {
    const char* name;
    int32_t codigo;
    const char* vendedor;
    int32_t provincia, pais, cliente;
    const char* esperado;  // VENDEDOR_CLI|PROVINCIA_|PAIS_|CLIENTE_|PROVINCIA|PAIS
  } cases[] = {
      {"nothing linked", 1, "", 0, 0, 0, "NULL|NULL|NULL|NULL|||today"},
      {"seller 0", 2, "0", 0, 0, 0, "NULL|NULL|NULL|NULL|||today"},
      {"everything linked", 3, "0001", 28, 724, 77, "0001|28|724|77|Madrid|Espa|today"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TPosibleCliente p;
    p.SetCodigo(c.codigo);
    p.NOMBRE = "Prospecto";
    p.GetVendedor().SetVendedor(c.vendedor);
    p.Provincia.SetCodigo(c.provincia);
    p.Pais.SetCodigo(c.pais);
    p.Provincia.SetNombre(c.provincia ? "Madrid" : "");
    p.Pais.SetNombre(c.pais ? "Espa" : "");
    p.GetCliente().SetCliente(c.cliente);
    EXPECT_EQ(p.Insertar(*s), 1);
    EXPECT_EQ(p.GetNuevo(), 0);
    EXPECT_GT(p.GetFechaAlta().Val, 0);
    EXPECT_EQ(Fila(c.codigo,
                   "COALESCE(VENDEDOR_CLI,'NULL')||'|'||COALESCE(PROVINCIA_,'NULL')||'|'||COALESCE(PAIS_,'NULL')||'|'||"
                   "COALESCE(CLIENTE_,'NULL')||'|'||COALESCE(PROVINCIA,'')||'|'||COALESCE(PAIS,'')||'|'||"
                   "IIF(FECHAALTA = CURRENT_DATE, 'today', 'old')"),
              c.esperado);
  }
}

// A loaded prospect holds the codes of its province and country only: its
// update keeps the names the row had.
TEST_F(PosibleCliente, LoadThenUpdateKeepsProvinceAndCountryNames) {
  t.Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, PROVINCIA, PAIS, PROVINCIA_, PAIS_, FECHAALTA) "
         "VALUES (5, 'Ana', 'Madrid', 'Espa', 28, 724, DATE '2020-01-02')");
  TPosibleCliente p;
  p.SetCodigo(5);
  ASSERT_EQ(p.Consultar(*q), 1);
  EXPECT_FALSE(q->Active());
  EXPECT_EQ(p.Provincia.GetCodigo(), 28);
  EXPECT_EQ(p.Pais.GetCodigo(), 724);
  EXPECT_EQ(p.GetCliente().GetCliente(), 0);  // CLIENTE_ NULL
  p.NOMBRE = "Ana Maria";
  EXPECT_EQ(p.Actualizar(*s), 1);
  EXPECT_EQ(Fila(5, "NOMBRE||'|'||PROVINCIA||'|'||PAIS||'|'||PROVINCIA_||'|'||PAIS_||'|'||FECHAALTA"),
            "Ana Maria|Madrid|Espa|28|724|2020-01-02");

  // A record with a name wins over the text read from the row.
  p.Provincia.SetNombre("Toledo");
  EXPECT_EQ(p.Actualizar(*s), 1);
  EXPECT_EQ(Fila(5, "PROVINCIA"), "Toledo");

  EXPECT_EQ(p.Eliminar(*s), 1);
  EXPECT_EQ(Fila(5, "COUNT(*)"), "0");
}

// The customer a prospect becomes takes its data, not its code.
TEST_F(PosibleCliente, FillsACustomerAndCopiesWhole) {
  t.Exec("INSERT INTO POSIBLECLIENTE (POSIBLECLIENTE_, NOMBRE, NIF, CLIENTE_, VENDEDOR_CLI, TIPODOCUMENTO) "
         "VALUES (7, 'Luis', 'X1', 12, '0001', '02')");
  TPosibleCliente p;
  p.SetCodigo(7);
  ASSERT_EQ(p.Consultar(*q), 1);
  TPosibleCliente copia;
  copia.Copiar(p);
  EXPECT_EQ(copia.GetCodigo(), 7);
  EXPECT_EQ(copia.GetCliente().GetCliente(), 12);
  EXPECT_EQ(copia.GetVendedor().GetVendedor(), "0001");
  TCliente c;
  c.CopiarDePosibleCliente(copia);
  EXPECT_EQ(c.GetCliente(), 0);
  EXPECT_EQ(c.NOMBRE, "Luis");
  EXPECT_EQ(c.NIF, "X1");
  EXPECT_EQ(c.TIPODOCUMENTO, "02");
  EXPECT_EQ(p.GetDescripcion(), "Luis");
}

}  // namespace
