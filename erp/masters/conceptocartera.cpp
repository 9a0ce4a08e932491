/*
 * Keeps the concepts of one side in CONCEPTOCARTERA, using a column table for the plain fields and
 * adding the side by hand wherever a statement needs it. The derived constructors fix the side
 * letter and the default PARTIDA for the object's whole life. Loading a row never changes the
 * side, so rows must already be selected by TIPO_ before they reach an object.
 */
#include "erp/masters/conceptocartera.h"

#include <string_view>

#include "foundation/cargarlista.h"
#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// Codes of each side never pass this.
constexpr int32_t kUltimoConcepto = 9999;

// TIPO_ goes by hand (EnlazarAparte).
constexpr std::string_view kAlta[] = {"INSERT INTO CONCEPTOCARTERA (CONCEPTO_,TIPO_,DESCRIPCION,PARTIDA,CONTRAPARTIDA) "
                                      "VALUES (:CONCEPTO_,:TIPO_,:DESCRIPCION,:PARTIDA,:CONTRAPARTIDA)"};
// CONCEPTO_ and TIPO_ stand only in the WHERE, so an update cannot move a row to another code or
// side. Changing concepto_ before saving addresses a different row.
constexpr std::string_view kCambio[] = {"UPDATE CONCEPTOCARTERA SET DESCRIPCION=:DESCRIPCION,PARTIDA=:PARTIDA,"
                                        "CONTRAPARTIDA=:CONTRAPARTIDA WHERE CONCEPTO_=:CONCEPTO_ AND TIPO_=:TIPO_"};

}  // namespace

// The side's default PARTIDA is set by Limpiar; TIPO_ is the object's side.
const TColumnas<TConceptoCartera>& TConceptoCartera::Columnas() {
  using namespace columnas;
  static const TColumnas<TConceptoCartera> columnas{
      {"concepto_", &TConceptoCartera::concepto_, kFila | kClave | kRequerida},
      {"descripcion", &TConceptoCartera::descripcion_, kFila},
      {"partida", &TConceptoCartera::partida_, kLeer | kGrabar | kCopiar},
      {"contrapartida", &TConceptoCartera::contrapartida_, kFila},
  };
  return columnas;
}

// The base receives pointers to members, not values, so it does not matter that the fields are
// built after it. The consulta and baja texts stay empty because Consultar and Eliminar are
// overridden here with the side in their WHERE.
TConceptoCartera::TConceptoCartera(char tipo, char partidaDefecto, const char* nombre, const char* tag)
    : TMaestroCodigo(&TConceptoCartera::concepto_, &TConceptoCartera::descripcion_,
                     {"CONCEPTOCARTERA",
                      "CONCEPTO_",
                      nombre,
                      tag,
                      8,
                      {.consulta = {}, .baja = {}, .alta = kAlta, .cambio = kCambio}}),
      tipo_(tipo),
      partidaDefecto_(partidaDefecto),
      partida_(partidaDefecto) {}

const TColumnasBase* TConceptoCartera::TablaColumnas() const { return &Columnas(); }

// The alta flag is ignored because the insert and the update both carry :TIPO_.
void TConceptoCartera::EnlazarAparte(TIBSQL& sql, bool) const { BindParams(sql, {{"TIPO_", Tipo()}}); }

void TConceptoCartera::Limpiar() {
  LimpiarColumnas();
  partida_ = partidaDefecto_;
  MarcarLimpio();
}

// With codes 1, 2 and 4 stored on this side the result is 3, even if the other side already uses
// 3.
Variant TConceptoCartera::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(PrimerCodigoLibre(query,
                                   {"SELECT concepto_ FROM conceptocartera WHERE tipo_=:tipo_ ORDER BY concepto_ ASC;"},
                                   {{"tipo_", Tipo()}}, kUltimoConcepto));
}

int TConceptoCartera::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM CONCEPTOCARTERA WHERE concepto_ = :concepto_ AND tipo_=:tipo_"},
                            {{"concepto_", concepto_}, {"tipo_", Tipo()}});
  // Reached also when no row matched, but not when ExecSQL raises. The fields keep their values
  // after the delete.
  MarcarGuardado();
  return filas;
}

int TConceptoCartera::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT concepto_,tipo_,descripcion,partida,contrapartida", "FROM CONCEPTOCARTERA",
           "WHERE concepto_=:concepto_ AND tipo_=:tipo_"},
          {{"concepto_", concepto_}, {"tipo_", Tipo()}});
  int filas = 0;
  if (!query.Eof()) {
    CargarDeDataSet(query);
    filas = 1;
  } else {
    // Saved first because Limpiar resets the code too. Asking a customer concept for code 7 when
    // only a supplier has it returns 0 and leaves code 7, no description and PARTIDA 'H'.
    const int32_t codigo = concepto_;
    Limpiar();
    concepto_ = codigo;
  }
  query.Close();
  return filas;
}

TConceptoCarteraCliente::TConceptoCarteraCliente() : TConceptoCartera('C', 'H', "Concepto Cartera Cliente", "CCARCL") {}

TConceptoCarteraProveedor::TConceptoCarteraProveedor()
    : TConceptoCartera('P', 'D', "Concepto Cartera Proveedor", "CCARPR") {}

// The literal 'C' must match the letter in the TConceptoCarteraCliente constructor, since each
// object takes its side from there and not from the selected TIPO_.
std::vector<std::unique_ptr<TConceptoCarteraCliente>> LeerConceptosCobro(TIBQuery& q) {
  std::vector<std::unique_ptr<TConceptoCarteraCliente>> conceptos;
  CargarLista(
      q, conceptos,
      {"SELECT CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA from CONCEPTOCARTERA", "WHERE TIPO_ = 'C'"});
  return conceptos;
}
