#include "erp/masters/conceptocartera.h"

#include "foundation/cargarlista.h"
#include "foundation/codigolibre.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"

namespace {

// Codes of each side never pass this.
constexpr int32_t kUltimoConcepto = 9999;

}  // namespace

TConceptoCartera::TConceptoCartera(char tipo, char partidaDefecto, const char* nombre, const char* tag)
    : tipo_(tipo), partidaDefecto_(partidaDefecto), partida_(partidaDefecto) {
  Tabla = "CONCEPTOCARTERA";
  CampoClave = "CONCEPTO_";
  CodigoNumerico = 1;
  NombreEntidad = nombre;
  Tag = tag;
}

void TConceptoCartera::Limpiar() {
  concepto_ = 0;
  descripcion_.clear();
  partida_ = partidaDefecto_;
  contrapartida_.clear();
  MarcarLimpio();
}

Variant TConceptoCartera::SiguienteCodigoLibre(TIBQuery& query) {
  return Variant(PrimerCodigoLibre(query,
                                   {"SELECT concepto_ FROM conceptocartera WHERE tipo_=:tipo_ ORDER BY concepto_ ASC;"},
                                   {{"tipo_", Tipo()}}, kUltimoConcepto));
}

void TConceptoCartera::CargarDeDataSet(TDataSet& ds) {
  concepto_ = ds.FieldByName("concepto_").AsInteger();
  ReadIfPresent(ds, "descripcion", descripcion_);
  std::string partida;
  if (ReadIfPresent(ds, "partida", partida)) partida_ = partida.empty() ? '\0' : partida[0];
  ReadIfPresent(ds, "contrapartida", contrapartida_);
  MarcarLeido();
}

int TConceptoCartera::Insertar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"INSERT INTO CONCEPTOCARTERA (CONCEPTO_,TIPO_,DESCRIPCION,PARTIDA,CONTRAPARTIDA) "
                             "VALUES (:CONCEPTO_,:TIPO_,:DESCRIPCION,:PARTIDA,:CONTRAPARTIDA)"},
                            {{"CONCEPTO_", concepto_},
                             {"TIPO_", Tipo()},
                             {"DESCRIPCION", descripcion_},
                             SqlLetter("PARTIDA", partida_),
                             {"CONTRAPARTIDA", contrapartida_}});
  MarcarGuardado();
  return filas;
}

int TConceptoCartera::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"UPDATE CONCEPTOCARTERA SET DESCRIPCION=:DESCRIPCION,PARTIDA=:PARTIDA,"
                             "CONTRAPARTIDA=:CONTRAPARTIDA WHERE CONCEPTO_=:CONCEPTO_ AND TIPO_=:TIPO_"},
                            {{"DESCRIPCION", descripcion_},
                             SqlLetter("PARTIDA", partida_),
                             {"CONTRAPARTIDA", contrapartida_},
                             {"CONCEPTO_", concepto_},
                             {"TIPO_", Tipo()}});
  MarcarGuardado();
  return filas;
}

int TConceptoCartera::Eliminar(TIBSQL& sql) {
  const int filas = ExecSQL(sql, {"DELETE FROM CONCEPTOCARTERA WHERE concepto_ = :concepto_ AND tipo_=:tipo_"},
                            {{"concepto_", concepto_}, {"tipo_", Tipo()}});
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
    const int32_t codigo = concepto_;
    Limpiar();
    concepto_ = codigo;
  }
  query.Close();
  return filas;
}

Variant TConceptoCartera::GetClave() const { return Variant(int(concepto_)); }

void TConceptoCartera::SetClave(const Variant& clave) { concepto_ = clave.AsInteger(); }

std::string TConceptoCartera::GetDescripcion() const { return descripcion_; }

TConceptoCarteraCliente::TConceptoCarteraCliente() : TConceptoCartera('C', 'H', "Concepto Cartera Cliente", "CCARCL") {}

TConceptoCarteraProveedor::TConceptoCarteraProveedor()
    : TConceptoCartera('P', 'D', "Concepto Cartera Proveedor", "CCARPR") {}

std::vector<std::unique_ptr<TConceptoCarteraCliente>> LeerConceptosCobro(TIBQuery& q) {
  std::vector<std::unique_ptr<TConceptoCarteraCliente>> conceptos;
  CargarLista(
      q, conceptos,
      {"SELECT CONCEPTO_, TIPO_, DESCRIPCION, PARTIDA, CONTRAPARTIDA from CONCEPTOCARTERA", "WHERE TIPO_ = 'C'"});
  return conceptos;
}
