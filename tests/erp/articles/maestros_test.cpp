// The small article masters written from their column tables, against a real
// embedded database: every field inserted, read back by code, updated and
// copied. Codes are upper case, so that the classes that store theirs
// upper-cased read back what they hold.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/articles/grupoextra.h"
#include "erp/articles/magnitud.h"
#include "erp/articles/marca.h"
#include "erp/articles/tasa.h"
#include "erp/articles/tipoventa.h"
#include "erp/filas.h"
#include "foundation/iva.h"
#include "platform/formats.h"

namespace {

using Maestros = PruebaConBase;

// One master class: how to fill every field, change every field but the
// code, show what it holds, copy it, and its stored row (its columns joined
// by "|", NULL as <null>).
struct Caso {
  const char* clase;
  // A factory and not an object, because the tests need several separate instances of each class.
  std::function<std::unique_ptr<TObjetoGestion>()> nuevo;
  // The second function must leave the code alone, since the row is looked up by it after the
  // update as well.
  std::function<void(TObjetoGestion&)> rellenar, cambiar;
  // Compared only with another object's text, never with the row: a code of 0 shows as "0" here
  // but may be stored as NULL.
  std::function<std::string(const TObjetoGestion&)> mostrar;
  std::function<void(TObjetoGestion&, const TObjetoGestion&)> copiar;
  // The query has the code written in its condition, so it must match the one set when filling.
  std::string fila;
  const char* alta;    // the row after the insert
  const char* cambio;  // the row after the update
};

// Wraps functions on T into functions on the common base, so that one table can hold all the
// classes. T has to be named by the caller, because it cannot be deduced from a lambda passed as a
// std::function. The casts are unchecked and hold as long as a case's functions receive objects
// made by its own factory.
template <class T>
Caso De(const char* clase, std::function<void(T&)> rellenar, std::function<void(T&)> cambiar,
        std::function<std::string(const T&)> mostrar, std::string fila, const char* alta, const char* cambio) {
  // The lambdas capture the functions by value, since they outlive the parameters of this call.
  return {
      clase,
      [] { return std::make_unique<T>(); },
      [rellenar](TObjetoGestion& o) { rellenar(static_cast<T&>(o)); },
      [cambiar](TObjetoGestion& o) { cambiar(static_cast<T&>(o)); },
      [mostrar](const TObjetoGestion& o) { return mostrar(static_cast<const T&>(o)); },
      [](TObjetoGestion& o, const TObjetoGestion& origen) { static_cast<T&>(o).Copiar(static_cast<const T&>(origen)); },
      std::move(fila),
      alta,
      cambio};
}

std::string Si(bool v) { return v ? "S" : "N"; }

// With "%g" trailing zeros go, so 2 shows as "2" and 1.5 as "1.5". It keeps six significant
// digits; a smaller difference would not show.
std::string Numero(double v) { return Format("%g", v); }

// Built before main runs, when there is no test database yet, so the entries hold only functions
// and texts; the objects are made inside the tests.
const Caso kCasos[] = {
    De<TTipoVenta>(
        "TTipoVenta",
        [](TTipoVenta& o) {
          o.Codigo = "WEB";
          o.Descripcion = "Venta web";
        },
        [](TTipoVenta& o) { o.Descripcion = "Venta en tienda"; },
        [](const TTipoVenta& o) { return o.Codigo + "|" + o.Descripcion; },
        "SELECT TIPOVENTA_, DESCTIPOVENTA FROM TIPOVENTA WHERE TIPOVENTA_ = 'WEB'", "WEB|Venta web",
        "WEB|Venta en tienda"),
    De<TMarca>(
        "TMarca",
        [](TMarca& o) {
          o.SetCodigo("ACME");
          o.SetNombre("Acme");
          o.SetDescripcion("Material de oficina");
        },
        [](TMarca& o) {
          o.SetNombre("Acme SL");
          // The literal is split because "a" is a hexadecimal digit: written together, it would be
          // read as part of the escape before it.
          o.SetDescripcion("Papeler\xC3\xAD"
                           "a");
        },
        [](const TMarca& o) { return o.GetCodigo() + "|" + o.GetNombre() + "|" + o.GetDescripcion(); },
        "SELECT MARCA_, MARCA, DESCRIPCION FROM MARCA WHERE MARCA_ = 'ACME'", "ACME|Acme|Material de oficina",
        "ACME|Acme SL|Papeler\xC3\xAD"
        "a"),
    De<TMagnitud>(
        "TMagnitud",
        [](TMagnitud& o) {
          o.SetCodigo("HR");
          o.SetDescripcion("Horas");
          o.SetSexagesimal(true);
          o.SetRetoCodUd("H87");
        },
        [](TMagnitud& o) {
          o.SetDescripcion("Cajas");
          o.SetSexagesimal(false);
          // Set only here. The first row shows the flag's default, N, and the second shows that
          // the update stores it.
          o.SetPorCajas(true);
          // Stored as an empty text and not as NULL, as the end of the expected row shows.
          o.SetRetoCodUd("");
        },
        [](const TMagnitud& o) {
          return o.GetCodigo() + "|" + o.GetDescripcion() + "|" + Si(o.GetSexagesimal()) + "|" + Si(o.GetPorCajas()) +
                 "|" + o.GetRetoCodUd();
        },
        "SELECT MAGNITUD_, DESCRIPCION, SEXAGESIMAL, PORCAJAS, RETO_CODUD FROM MAGNITUD WHERE MAGNITUD_ = 'HR'",
        "HR|Horas|S|N|H87", "HR|Cajas|N|S|"),
    De<TAlmacen>(
        "TAlmacen",
        [](TAlmacen& o) {
          o.Codigo = "W9";
          o.Nombre = "Muelle";
          o.Direccion = "Calle 1";
          o.Poblacion = "Ronda";
          o.CPostal = "29400";
          o.TextoProvincia = "Provincia";
          o.TextoPais = "Espa\xC3\xB1"
                        "a";  // the default country's name, written over any text
          o.Telefono1 = "951000001";
          o.Telefono2 = "951000002";
          o.Fax = "951000003";
          o.Email = "muelle@example.com";
          o.Talvesk = true;
          o.IdDispositivo = "D1";
        },
        [](TAlmacen& o) {
          // The country text is left out on purpose of the comparison: it keeps the value from the
          // insert, and the updated row must still show it.
          o.Nombre = "Muelle 2";
          o.Direccion = "Calle 2";
          o.Poblacion = "Coin";
          o.CPostal = "29100";
          o.TextoProvincia = "Otra";
          o.Telefono1 = "1";
          o.Telefono2 = "2";
          o.Fax = "3";
          o.Email = "m2@example.com";
          o.Talvesk = false;
          o.IdDispositivo = "D2";
        },
        [](const TAlmacen& o) {
          return o.Codigo + "|" + o.Nombre + "|" + o.Direccion + "|" + o.Poblacion + "|" + o.CPostal + "|" +
                 o.TextoProvincia + "|" + o.TextoPais + "|" + o.Telefono1 + "|" + o.Telefono2 + "|" + o.Fax + "|" +
                 o.Email + "|" + Si(o.Talvesk) + "|" + o.IdDispositivo;
        },
        "SELECT ALMACEN_, NOMBRE, DIRECCION, POBLACION, CPOSTAL, PROVINCIA, PAIS, TELEFONO1, TELEFONO2, FAX, EMAIL, "
        "TALVESK, IDDISPOSITIVO FROM ALMACEN WHERE ALMACEN_ = 'W9'",
        "W9|Muelle|Calle 1|Ronda|29400|Provincia|Espa\xC3\xB1"
        "a|951000001|951000002|951000003|muelle@example.com|S|D1",
        "W9|Muelle 2|Calle 2|Coin|29100|Otra|Espa\xC3\xB1"
        "a|1|2|3|m2@example.com|N|D2"),
    De<TTasa>(
        "TTasa",
        [](TTasa& o) {
          o.Codigo = 20;
          o.Nombre = "Ecotasa";
          o.GetIvaVenta().SetCodigo(3);
          o.GetIvaCompra().SetCodigo(1);
          o.Porcentaje = 1.5;
          o.Importe = 0.25;
          o.Incluida = true;
          o.CtaVenta = "7050001";
          o.CtaCompra = "6000001";
        },
        [](TTasa& o) {
          o.Nombre = "Tasa";
          o.GetIvaVenta().SetCodigo(2);
          // A code of 0 is stored as NULL, while the amount of 0 two lines below is stored as 0.
          o.GetIvaCompra().SetCodigo(0);
          o.Porcentaje = 2;
          o.Importe = 0;
          o.Incluida = false;
          o.CtaVenta = "7050002";
          o.CtaCompra = "";
        },
        [](const TTasa& o) {
          return std::to_string(o.Codigo) + "|" + o.Nombre + "|" + std::to_string(o.GetIvaVenta().GetCodigo()) + "|" +
                 std::to_string(o.GetIvaCompra().GetCodigo()) + "|" + Numero(o.Porcentaje) + "|" + Numero(o.Importe) +
                 "|" + Si(o.Incluida) + "|" + o.CtaVenta + "|" + o.CtaCompra;
        },
        "SELECT TASA_, NOMBRE_TASA, IVAVENTA_TASA_, IVACOMPRA_TASA_, "
        "PORCENTAJE_TASA, IMPORTE_TASA, TASA_INCLUIDA, CCVENTA_TASA, "
        "CCCOMPRA_TASA FROM TASAS WHERE TASA_ = 20",
        "20|Ecotasa|3|1|1.5|0.25|S|7050001|6000001", "20|Tasa|2|<null>|2|0|N|7050002|"),
    De<TGrupoExtraArticulo>(
        "TGrupoExtraArticulo",
        [](TGrupoExtraArticulo& o) {
          o.Codigo = "SALSAS";
          o.Descripcion = "Salsas";
          o.Minimo = 1;
          o.Maximo = 3;
        },
        [](TGrupoExtraArticulo& o) {
          o.Descripcion = "Salsas frias";
          // A minimum of 0 means no minimum and is stored as NULL; it still reads as 0 in the
          // object.
          o.Minimo = 0;
          o.Maximo = 2;
        },
        [](const TGrupoExtraArticulo& o) {
          return o.Codigo + "|" + o.Descripcion + "|" + std::to_string(o.Minimo) + "|" + std::to_string(o.Maximo);
        },
        "SELECT GRUPOEXTRA_, DESCGRUPOEXTRA, MINIMO, MAXIMO FROM GRUPOEXTRA "
        "WHERE GRUPOEXTRA_ = 'SALSAS'",
        "SALSAS|Salsas|1|3", "SALSAS|Salsas frias|<null>|2"),
};

// A copy of `o` made into a cleared object of the same class shows what `o`
// shows.
void ComprobarCopia(const Caso& c, const TObjetoGestion& o) {
  // Cleared first, so that what the copy shows can only come from its source.
  auto copia = c.nuevo();
  copia->Limpiar();
  c.copiar(*copia, o);
  EXPECT_EQ(c.mostrar(*copia), c.mostrar(o));
}

TEST_F(Maestros, EveryFieldIsStoredReadBackUpdatedAndCopied) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.clase);
    auto escrito = c.nuevo();
    escrito->Limpiar();
    c.rellenar(*escrito);
    ASSERT_EQ(escrito->Insertar(*s), 1);
    EXPECT_EQ(Filas(c.fila), c.alta);
    ComprobarCopia(c, *escrito);

    // A second object, so that the values compared below must come from the database and not from
    // the one that wrote them.
    auto leido = c.nuevo();
    leido->Limpiar();
    // The key is passed through the base class, so the test needs no knowledge of whether it is a
    // text or, as in TTasa, a number.
    leido->SetClave(escrito->GetClave());
    ASSERT_EQ(leido->Consultar(*q), 1);
    EXPECT_EQ(c.mostrar(*leido), c.mostrar(*escrito));
    EXPECT_EQ(leido->GetNuevo(), 0);

    // The change is made on the object that was read, so the update also has to write back the
    // fields left untouched.
    c.cambiar(*leido);
    ASSERT_EQ(leido->Actualizar(*s), 1);
    EXPECT_EQ(Filas(c.fila), c.cambio);
    ComprobarCopia(c, *leido);
  }
}

// Limpiar gives back what a new object holds, whatever was filled in.
TEST_F(Maestros, LimpiarEmptiesEveryField) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.clase);
    auto limpio = c.nuevo();
    limpio->Limpiar();
    // Both states are needed: PorCajas, for one, is true only after the change, so filling alone
    // would not show that Limpiar resets it.
    for (const bool cambiado : {false, true}) {
      auto o = c.nuevo();
      c.rellenar(*o);
      if (cambiado) c.cambiar(*o);
      o->Limpiar();
      EXPECT_EQ(c.mostrar(*o), c.mostrar(*limpio));
      // Clearing also marks the object as new again.
      EXPECT_EQ(o->GetNuevo(), 1);
    }
  }
}

// The delete takes the row of the object's code; once it is gone, neither
// the delete nor the look-up finds one.
TEST_F(Maestros, EliminarDeletesTheRowOfTheCode) {
  for (const Caso& c : kCasos) {
    SCOPED_TRACE(c.clase);
    auto o = c.nuevo();
    o->Limpiar();
    c.rellenar(*o);
    ASSERT_EQ(o->Insertar(*s), 1);
    EXPECT_EQ(o->Eliminar(*s), 1);
    // Filas gives an empty text when no row is left, unlike a NULL column, which it shows with its
    // marker.
    EXPECT_EQ(Filas(c.fila), "");
    // The object still holds its code after the first deletion or has lost it; either way a second
    // one must report 0 rows and not raise.
    EXPECT_EQ(o->Eliminar(*s), 0);
    EXPECT_EQ(o->Consultar(*q), 0);
  }
}

}  // namespace
