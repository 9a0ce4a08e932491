#pragma once
// What the point-of-sale document benchmarks (point-of-sale invoice, ticket)
// share: the sale they store (PrepararVenta) and, on their bare side, the
// look-ups a document's load runs (customer, and per line VAT, kits and
// properties), binding a whole row as the object binds it, the rows of the
// sale's lines and payments, reading a statement to its end, and the
// rollback between runs.
//
// Ownership and threads: as bare_fbclient.h (statements of one connection,
// one thread at a time); the texts are constants.
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "bench/bare_fbclient.h"
#include "erp/articles/almacen.h"
#include "erp/articles/articulo.h"
#include "erp/documents/lineaventa.h"
#include "erp/masters/importesfp.h"
#include "erp/pos/caja.h"
#include "erp/pos/documentocaja.h"
#include "erp/pos/localizador.h"
#include "erp/pos/turno.h"
#include "foundation/iva.h"
#include "foundation/serie.h"
#include "platform/db/statement.h"

namespace bench {

// The customer as TCliente::Consultar reads it.
inline constexpr const char* kSqlCliente =
    "SELECT C.*, FP.*, RT.*, CB.*, B.*, GC.*, FTT.*, PR.AUTONOMIA_, A.AUTONOMIA, A3I.CLIENTE_CID "
    "FROM CLIENTE C LEFT OUTER JOIN FORMAPAGO FP ON C.FORMAPAGO_=FP.FORMAPAGO_ "
    "LEFT OUTER JOIN RUTA RT ON C.RUTA_=RT.RUTA_ LEFT OUTER JOIN CUENTABANCARIA CB ON "
    "C.CUENTA_=CB.CUENTA_ AND C.ENTIDAD=CB.ENTIDAD AND C.SUCURSAL=CB.SUCURSAL "
    "LEFT OUTER JOIN BANCO B ON CB.ENTIDAD=B.ENTIDAD AND CB.SUCURSAL=B.SUCURSAL "
    "LEFT OUTER JOIN GRUPO_CLIENTE GC ON GC.GRUPO_CLIENTE_=C.GRUPO LEFT OUTER JOIN FIDE_TIPO_TARJETA FTT "
    "ON FTT.FIDE_TT_TIPO_=C.TFIDE_TIPO_ LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=C.PROVINCIA_ "
    "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_ LEFT OUTER JOIN A3INNUVA_CLIENTE A3I ON "
    "A3I.CLIENTE_=C.CLIENTE_ WHERE C.cliente_ = :cliente_";
// "INSERT INTO tabla (A, B) VALUES (:A, :B)".
template <class Columnas>
std::string Insercion(const std::string& tabla, const Columnas& columnas) {
  std::string lista, valores;
  for (const auto& columna : columnas) {
    const std::string c(columna);
    lista += (lista.empty() ? "" : ", ") + c;
    valores += (valores.empty() ? ":" : ", :") + c;
  }
  return "INSERT INTO " + tabla + " (" + lista + ") VALUES (" + valores + ")";
}

// Every parameter as a text or a double, as the values the object binds;
// NULL where the object binds none.
template <class Columnas>
void EnlazarFila(BareStatement& st, const Columnas& columnas, const std::vector<std::string>& nulos,
                 const std::vector<std::pair<std::string, std::string>>& textos) {
  for (const auto& columna : columnas) {
    const std::string c(columna);
    bool hecho = false;
    for (const auto& n : nulos)
      if (n == c) st.SetNull(c), hecho = true;
    for (const auto& [nombre, valor] : textos)
      if (nombre == c) st.SetText(c, valor), hecho = true;
    if (!hecho) st.SetDouble(c, 0);
  }
}

// Runs the statement and touches every row; a sum of what it read.
inline uint64_t LeerTodo(BareStatement& st) {
  uint64_t suma = 0;
  st.Execute();
  while (st.Fetch()) suma += st.TouchRow();
  st.Close();
  return suma;
}

// A sale `numero` of till 1, series 2 (shift 3 opened on 2 May 2026 at 8:00,
// warehouse A01, seller 0001, closed at 13:30) with `lineas` lines of two
// soft drinks at 2.50 plus 10% VAT, paid with `pagos` (payment method,
// amount).
inline void PrepararVenta(TDocumentoCaja& doc, TIBQuery& query, int32_t numero, int lineas,
                          std::initializer_list<std::pair<int32_t, double>> pagos) {
  doc.SetNumero(numero);
  TCaja& caja = doc.GetTurno().GetCaja();
  caja.SetCodigo(1);
  caja.GetSerie().SetSerie(2);
  caja.GetAlmacen().SetCodigo("A01");
  doc.GetTurno().SetCodigo(3);
  doc.GetTurno().SetFechaApertura(EncodeDateTime(2026, 5, 2, 8, 0, 0));
  doc.FECHACIERRE = EncodeDateTime(2026, 5, 2, 13, 30, 0);
  doc.GetVendedor().SetVendedor("0001");
  for (int i = 0; i < lineas; ++i) {
    TLineaVenta* l = &doc.AgregarLinea(std::make_unique<TLineaVenta>());
    l->Propietario = &doc;
    l->GetArticulo().SetCodigo("REFRESCO");
    l->GetArticulo().GetIvaVenta().SetCodigo(10);
    l->SetConcepto("Refresco");
    l->SetCantidad(2);
    l->SetPrecio(2.5);
    l->SetBase(5);
    l->SetPorIva(10);
    l->SetCuantiaIva(0.5);
    l->SetImporteTotal(5.5);
  }
  for (auto [codigo, importe] : pagos) {
    OpenSQL(query, {"SELECT FORMAPAGO_, DESCRIPCION, CTACONTABLE FROM FORMAPAGO WHERE FORMAPAGO_ = :F"},
            {{"F", codigo}});
    doc.GetFormasPago()->AnadirImporte(query, importe);
    query.Close();
  }
}

// Writes line `i` of that sale through `linea`, an insert over `columnas`
// whose document number is `columnaDoc`.
template <class Columnas>
void InsertarLineaVenta(BareStatement& linea, const Columnas& columnas, const char* columnaDoc, int32_t numero,
                        int32_t i) {
  EnlazarFila(linea, columnas,
              {"GRUPO", "CODBARRAS", "SERIE_TICKET", "NUM_TICKET", "NUM_LIN_ANULADA", "COMBINADO_", "ID_TERMINAL_LIN",
               "OFERTA_", "CITA_", "CODTARIFA"},
              {{"VENDEDOR_", ""},
               {"ARTICULO_", "REFRESCO"},
               {"MAGNITUD_", ""},
               {"SUBFAMILIA_", ""},
               {"FAMILIA_", ""},
               {"PROVEEDOR_", ""},
               {"COMENTARIO", ""},
               {"PARTEDEMENU", "N"},
               {"CODIGOMENU", "0"},
               {"CONCEPTO", "Refresco"},
               {"INVITACION", "N"},
               {"ENOFERTA", "N"},
               {"HORA", "2026-05-02 13:00:00"}});
  linea.SetInteger(columnaDoc, numero);
  linea.SetInteger("CAJA_", 1);
  linea.SetInteger("SERIE_", 2);
  linea.SetInteger("NUM_LIN", i);
  linea.SetInteger("NUM_LIN_ART", i);
  linea.SetInteger("IVA_", 10);
  linea.SetDouble("CANTIDAD", 2);
  linea.SetDouble("PRECIO", 2.5);
  linea.SetDouble("BASE", 5);
  linea.SetDouble("IVA", 10);
  linea.SetDouble("CUANTIAIVA", 0.5);
  linea.Execute();
}

// What a sale line's load looks up of its article: the line's own VAT and
// the three kits its code may stand for, and, for a dish too, its
// properties. Each returns a sum of what it read.
struct LecturasLinea {
  explicit LecturasLinea(BareConnection& con)
      : iva(con, "SELECT * FROM iva WHERE iva_ = :iva_"),
        combinado(con, "SELECT COMBINADO_ FROM COMBINADO WHERE COMBINADO_ = :codigo_"),
        pack(con, "SELECT PACK_ FROM PACK WHERE PACK_ = :codigo_"),
        bono(con, "SELECT BONO_ FROM BONO WHERE BONO_ = :codigo_"),
        propiedades(con,
                    "SELECT P.PROPIEDAD_, P.NOMBRE, P.DESCRIPCION, P.VALORESVARIABLES, P.VALORESDINAMICOS, "
                    "P.VALORESNUMERICOS, P.VALORESFECHA, P.VALORESFECHACAD, P.IMAGEN, P.CONTADOR_GA, P.MASCARA_GA, "
                    "P.NUMDIGITCONTADOR FROM ARTICULO A JOIN ART_PROP AP ON A.ARTICULO_=AP.ARTICULO_ JOIN PROPIEDAD P "
                    "ON AP.PROPIEDAD_=P.PROPIEDAD_ WHERE AP.ARTICULO_ = :ARTICULO_ ORDER BY P.PROPIEDAD_ ASC;") {}

  uint64_t Propias(const std::string& articulo) {
    iva.SetInteger("IVA_", 10);
    combinado.SetText("CODIGO_", "");
    pack.SetText("CODIGO_", articulo);
    bono.SetText("CODIGO_", articulo);
    return LeerTodo(iva) + LeerTodo(combinado) + LeerTodo(pack) + LeerTodo(bono);
  }
  uint64_t Propiedades(const std::string& articulo) {
    propiedades.SetText("ARTICULO_", articulo);
    return LeerTodo(propiedades);
  }

  BareStatement iva, combinado, pack, bono, propiedades;
};

// One row of a payment split: item `n` of method `codigo` (`cuenta` NULL
// when empty) of document `numero` of series 2.
inline void InsertarPago(BareStatement& pago, const char* columnaDoc, int32_t numero, int32_t n, int32_t codigo,
                         const char* descripcion, const char* cuenta, double importe) {
  pago.SetInteger("SERIE_", 2);
  pago.SetInteger(columnaDoc, numero);
  pago.SetInteger("NUMERO", n);
  pago.SetInteger("FORMAPAGO_", codigo);
  pago.SetText("DESCFORMAPAGO", descripcion);
  if (*cuenta) pago.SetText("CTACONTABLEFP", cuenta);
  else pago.SetNull("CTACONTABLEFP");
  pago.SetDouble("IMPORTE", importe);
  pago.Execute();
}

// Rolls the connection's transaction back and starts the next one.
inline void Deshacer(BareConnection& con) {
  ISC_STATUS_ARRAY estado{};
  if (isc_rollback_transaction(estado, con.Tr())) throw IscError(estado);
  con.Start();
}

}  // namespace bench
