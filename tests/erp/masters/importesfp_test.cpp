// Amounts per payment method: items loaded from a split row that joins
// FORMAPAGO, and the running total.
#include <gtest/gtest.h>

#include "erp/masters/formapago.h"
#include "erp/masters/importesfp.h"
#include "platform/db/statement.h"
#include "support/testdb.h"

namespace {

TEST(ImportesFP, AmountsAddUpAndItemsCarryTheSplitRowsMethod) {
  TestDb t;
  auto q = t.Query();
  TConjuntoImportesFP lista;
  EXPECT_EQ(lista.Limpiar(), 0);
  EXPECT_EQ(lista.GetTotal(), 0);

  // As a split row: its own description and ledger account before the
  // payment method's columns; the first of each name wins.
  OpenSQL(*q, {"SELECT F.FORMAPAGO_, 'Visa caja' AS DESCRIPCION, '5721' AS CTACONTABLE, F.* FROM FORMAPAGO F",
               "WHERE F.FORMAPAGO_=4"});
  lista.AnadirImporte(*q, 10.5);
  q->Close();
  OpenSQL(*q, {"SELECT * FROM FORMAPAGO WHERE FORMAPAGO_=1"});
  lista.AnadirImporte(*q, 4.25);
  q->Close();
  EXPECT_DOUBLE_EQ(lista.GetTotal(), 14.75);
  ASSERT_EQ(lista.GetNumElementos(), 2);
  const TFormaPago& tpv = *lista.GetElemento(0).FormaPago;
  EXPECT_EQ(tpv.GetFormaPago(), 4);
  EXPECT_EQ(tpv.GetDescripcionFormaPago(), "Visa caja");
  EXPECT_EQ(tpv.GetCtaContable(), "5721");
  EXPECT_DOUBLE_EQ(lista.GetElemento(0).Importe, 10.5);
  EXPECT_EQ(lista.GetElemento(1).FormaPago->GetDescripcionFormaPago(), "Contado");
  EXPECT_THROW(lista.GetElemento(2), EListError);

  lista.SetTotal(0);
  EXPECT_EQ(lista.GetNumElementos(), 2);
  OpenSQL(*q, {"SELECT * FROM FORMAPAGO WHERE FORMAPAGO_=2"});
  lista.AnadirImporte(*q, 1);
  lista.AnadirImporte(*q, -1.5);  // refunds enter the total unchanged
  q->Close();
  EXPECT_DOUBLE_EQ(lista.GetTotal(), -0.5);
  EXPECT_EQ(lista.Limpiar(), 4);
  EXPECT_EQ(lista.GetTotal(), 0);
}

}  // namespace
