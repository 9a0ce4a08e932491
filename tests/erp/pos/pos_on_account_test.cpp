// What a ticket and a point-of-sale invoice put on the customer's account,
// against a real embedded database: once its due date has been collected or
// remitted, an update keeps it as it is (and the customer's balance with it)
// unless the update would charge another amount or another customer, which
// is refused with nothing written; deleting such a document is refused.
// Both documents are number 15 of till 1, series 2, with one line of 50 and
// 50 on the account of customer 1 (DEBE 100, HABER 30 before).
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "customers/cliente.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/vendedor.h"
#include "erp/avisos.h"
#include "erp/documents/lineaventa.h"
#include "erp/filas.h"
#include "erp/invoices/facturatpv.h"
#include "erp/pos/caja.h"
#include "erp/pos/ticket.h"
#include "erp/pos/turno.h"
#include "erp/tpv.h"
#include "foundation/serie.h"
#include "platform/errors.h"

namespace {

// The two point-of-sale documents, built and addressed alike.
struct Clase {
  const char* nombre;
  std::unique_ptr<TDocumentoCaja> (*crear)();
  const char* tabla;        // header table
  const char* columna;      // number column of the header and of VENCIMIENTOTPV
  const char* lineas;       // line table
  const char* documento;    // how messages name number 15
  const char* deDocumento;  // and after "de"
};

template <class D>
std::unique_ptr<TDocumentoCaja> Crear() {
  return DocumentoDeCaja<D>();
}

const Clase kClases[] = {
    {"ticket", Crear<TTicket>, "TICKET", "TICKET_", "LINEAVENTA", "el ticket 0002/0000015", "del ticket 0002/0000015"},
    {"point-of-sale invoice", Crear<TFacturaTPV>, "FACTURA", "FACTURA_", "LINEAFACTURA", "la factura 0002/0000015",
     "de la factura 0002/0000015"},
};

class OnAccount : public PruebaConBase {
 protected:
  void SetUp() override { t.Exec("UPDATE CLIENTE SET DEBE = 100, HABER = 30, SALDO = 70 WHERE CLIENTE_ IN (1, 900)"); }

  // Number 15 of till 1, series 2 (shift 3), customer 1, one line of 2 x 25,
  // stored with 50 on the customer's account (its due date made by the
  // update, as the point of sale does).
  std::unique_ptr<TDocumentoCaja> Guardado(const Clase& c) {
    // Nothing of an earlier case stays.
    t.Exec("DELETE FROM VENCIMIENTO");
    t.Exec(std::string("DELETE FROM ") + c.lineas);
    t.Exec(std::string("DELETE FROM ") + c.tabla + Donde(c));
    SetUp();
    std::unique_ptr<TDocumentoCaja> d = c.crear();
    d->GetTurno().SetFechaApertura(EncodeDateTime(2026, 5, 2, 8, 0, 0));
    d->GetClienteDocumento().NOMBRE = "Cliente habitual";
    d->FECHACIERRE = EncodeDateTime(2026, 5, 2, 13, 30, 0);
    d->OBSERVACIONES = "antes";
    LineaDeCaja(*d, "REFRESCO", 2, 25).SetConcepto("Refresco");
    EXPECT_EQ(d->Insertar(*s), 1);
    d->CUENTA = 50;
    EXPECT_EQ(d->Actualizar(*s), 1);
    return d;
  }
  std::string Donde(const Clase& c, const char* alias = "") {
    return std::string(" WHERE ") + alias + "SERIE_ = 2 AND " + alias + c.columna + " = 15";
  }

 public:
  // The collection of the whole due date, as a cash movement records it.
  void Cobrar(const Clase& c) {
    t.Exec("INSERT INTO MOVIMIENTOCARTERA (VENCIMIENTO_, NUMERO, TIPO_, DEBE, HABER, FECHA) SELECT VENCIMIENTO_, 2, "
           "'C', 0, 50, '2026-05-03' FROM VENCIMIENTOTPV" +
           Donde(c));
    t.Exec("UPDATE CLIENTE SET HABER = HABER + 50, SALDO = SALDO - 50 WHERE CLIENTE_ = 1");
  }
  void Remesar(const Clase& c) {
    t.Exec("UPDATE VENCIMIENTO SET REMESADO = 'S' WHERE VENCIMIENTO_ IN (SELECT VENCIMIENTO_ FROM VENCIMIENTOTPV" +
           Donde(c) + ")");
  }

 protected:
  // "amount:movements:customer" of each due date of the document.
  std::string Vencimientos(const Clase& c) {
    return Filas("SELECT CAST(V.IMPORTE AS INTEGER) || ':' || (SELECT COUNT(*) FROM MOVIMIENTOCARTERA M WHERE "
                 "M.VENCIMIENTO_ = V.VENCIMIENTO_) || ':' || C.CLIENTE_ FROM VENCIMIENTO V JOIN VENCIMIENTOTPV C ON "
                 "C.VENCIMIENTO_ = V.VENCIMIENTO_" +
                 Donde(c, "C.") + " ORDER BY C.NUMERO");
  }
  // "DEBE/HABER/SALDO" of customers 1 and 900.
  std::string Saldos() {
    return Filas("SELECT CAST(DEBE AS INTEGER) || '/' || CAST(HABER AS INTEGER) || '/' || CAST(SALDO AS INTEGER) "
                 "FROM CLIENTE WHERE CLIENTE_ IN (1, 900) ORDER BY CLIENTE_");
  }
  std::string Guardada(const Clase& c) {
    return Filas(std::string("SELECT OBSERVACIONES || ':' || CAST(CUENTA AS INTEGER) || ':' || CLIENTE_ || ':' || "
                             "(SELECT COUNT(*) FROM ") +
                 c.lineas + Donde(c) + ") FROM " + c.tabla + Donde(c));
  }
  Avisos avisos;
};

TEST_F(OnAccount, ACollectedDueDateStaysAndItsChargeCannotChange) {
  struct Caso {
    const char* nombre;
    void (OnAccount::*estado)(const Clase&);  // nullptr: left open
    void (*cambio)(TDocumentoCaja&);
    bool rehusada;
    const char* vencimientos;  // after the update
    const char* saldos;        // customers 1 and 900 after the update
  } casos[] = {
      {"collected, remarks changed", &OnAccount::Cobrar, [](TDocumentoCaja& d) { d.OBSERVACIONES = "despues"; }, false,
       "50:2:1", "150/80/70|100/30/70"},
      {"collected, a line added", &OnAccount::Cobrar,
       [](TDocumentoCaja& d) {
         TLineaVenta* l = &d.AgregarLinea(std::make_unique<TLineaVenta>());
         l->Propietario = &d;
         l->GetArticulo().SetCodigo("CAFE");
         l->SetCantidad(1);
       },
       false, "50:2:1", "150/80/70|100/30/70"},
      {"collected, another amount", &OnAccount::Cobrar, [](TDocumentoCaja& d) { d.CUENTA = 30; }, true, "50:2:1",
       "150/80/70|100/30/70"},
      {"collected, nothing on account any more", &OnAccount::Cobrar, [](TDocumentoCaja& d) { d.CUENTA = 0; }, true,
       "50:2:1", "150/80/70|100/30/70"},
      {"collected, another customer", &OnAccount::Cobrar,
       [](TDocumentoCaja& d) { d.GetClienteDocumento().SetCliente(900); }, true, "50:2:1", "150/80/70|100/30/70"},
      {"remitted, remarks changed", &OnAccount::Remesar, [](TDocumentoCaja& d) { d.OBSERVACIONES = "despues"; }, false,
       "50:1:1", "150/30/120|100/30/70"},
      {"remitted, another amount", &OnAccount::Remesar, [](TDocumentoCaja& d) { d.CUENTA = 30; }, true, "50:1:1",
       "150/30/120|100/30/70"},
      {"open, another amount", nullptr, [](TDocumentoCaja& d) { d.CUENTA = 30; }, false, "30:1:1",
       "130/30/100|100/30/70"},
  };
  for (const Clase& clase : kClases) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(clase.nombre) + ", " + c.nombre);
      std::unique_ptr<TDocumentoCaja> d = Guardado(clase);
      if (c.estado) (this->*c.estado)(clase);
      const std::string antes = Guardada(clase);
      c.cambio(*d);
      if (c.rehusada) {
        try {
          d->Actualizar(*s);
          ADD_FAILURE() << "updated";
        } catch (const Exception& e) {
          EXPECT_EQ(e.Message(), std::string("No se puede cambiar lo cargado a cuenta ") + clase.deDocumento +
                                     " ya que tiene vencimientos cobrados y/o remesados");
        }
        EXPECT_EQ(Guardada(clase), antes);
      } else {
        EXPECT_EQ(d->Actualizar(*s), 1);
        EXPECT_NE(Guardada(clase), antes);
      }
      EXPECT_EQ(Vencimientos(clase), c.vencimientos);
      EXPECT_EQ(Saldos(), c.saldos);
    }
  }
}

TEST_F(OnAccount, DeleteIsRefusedWhileADueDateIsCollectedOrRemitted) {
  struct Caso {
    const char* nombre;
    void (OnAccount::*estado)(const Clase&);
    int filas;
  } casos[] = {{"collected", &OnAccount::Cobrar, 0}, {"remitted", &OnAccount::Remesar, 0}, {"open", nullptr, 1}};
  for (const Clase& clase : kClases) {
    for (const Caso& c : casos) {
      SCOPED_TRACE(std::string(clase.nombre) + ", " + c.nombre);
      avisos.Clear();
      std::unique_ptr<TDocumentoCaja> d = Guardado(clase);
      if (c.estado) (this->*c.estado)(clase);
      const std::string saldos = Saldos();
      EXPECT_EQ(d->Eliminar(*s), c.filas);
      const std::string queda = c.filas ? "" : "antes:50:1:1";
      EXPECT_EQ(Guardada(clase), queda);
      if (c.filas) {
        EXPECT_EQ(avisos.Textos(), "");
        EXPECT_EQ(Vencimientos(clase), "");
      } else {
        EXPECT_EQ(avisos.Textos(), std::string("No se puede eliminar ") + clase.documento +
                                       " ya que tiene vencimientos cobrados y/o remesados");
        ASSERT_EQ(avisos.Messages().size(), 1u);
        EXPECT_EQ(avisos.Messages()[0].caption,
                  std::string("Eliminar ") + (clase.tabla[0] == 'T' ? "ticket" : "factura"));
        EXPECT_NE(Vencimientos(clase), "");
        EXPECT_EQ(Saldos(), saldos);
      }
    }
  }
}

}  // namespace
