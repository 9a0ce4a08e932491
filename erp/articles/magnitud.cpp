#include "erp/articles/magnitud.h"

#include "platform/db/ibx.h"
#include "platform/db/statement.h"

TMagnitud::TMagnitud() {
  NombreEntidad = "Magnitud";
  Tag = "MAGNIT";
  Tabla = "MAGNITUD";
  CampoClave = "MAGNITUD_";
  LongitudCodigo = 2;
}

void TMagnitud::Limpiar() {
  codigo_.clear();
  descripcion_.clear();
  retoCodUd_.clear();
  sexagesimal_ = false;
  porCajas_ = false;
  MarcarNuevo();
}

void TMagnitud::CargarDeDataSet(TDataSet& ds) {
  codigo_ = ds.FieldByName("MAGNITUD_").AsString();
  ReadIfPresent(ds, "DESCRIPCION", descripcion_);
  ReadYesNoIfPresent(ds, "SEXAGESIMAL", sexagesimal_);
  ReadYesNoIfPresent(ds, "PORCAJAS", porCajas_);
  ReadIfPresent(ds, "RETO_CODUD", retoCodUd_);
  MarcarLeido();
}

int TMagnitud::Consultar(TIBQuery& query) {
  OpenSQL(query, {"SELECT * FROM magnitud WHERE magnitud_ = :magnitud_"}, {{"magnitud_", codigo_}});
  return LeerFilaConsultada(query);
}

int TMagnitud::Insertar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"INSERT INTO magnitud (MAGNITUD_, DESCRIPCION, SEXAGESIMAL, PORCAJAS, RETO_CODUD) VALUES "
                             "(UPPER(:magnitud_), :descripcion, :sexagesimal, :porcajas, :RETO_CODUD)"},
                            {{"magnitud_", codigo_},
                             {"descripcion", descripcion_},
                             {"sexagesimal", YesNo(sexagesimal_)},
                             {"porcajas", YesNo(porCajas_)},
                             {"RETO_CODUD", retoCodUd_}});
  MarcarEliminado();
  return filas;
}

int TMagnitud::Actualizar(TIBSQL& sql) {
  const int filas = ExecSQL(sql,
                            {"UPDATE magnitud SET descripcion = :descripcion, sexagesimal=:sexagesimal, "
                             "porcajas=:porcajas, RETO_CODUD=:RETO_CODUD WHERE magnitud_ = :magnitud_"},
                            {{"magnitud_", codigo_},
                             {"descripcion", descripcion_},
                             {"sexagesimal", YesNo(sexagesimal_)},
                             {"porcajas", YesNo(porCajas_)},
                             {"RETO_CODUD", retoCodUd_}});
  MarcarLeido();
  return filas;
}

Variant TMagnitud::GetClave() const { return Variant(codigo_); }
void TMagnitud::SetClave(const Variant& clave) { codigo_ = clave.IsEmpty() ? std::string() : clave.AsString(); }
std::string TMagnitud::GetDescripcion() const { return descripcion_; }

TMagnitud& TMagnitud::Copiar(const TMagnitud& origen) {
  codigo_ = origen.codigo_;
  descripcion_ = origen.descripcion_;
  sexagesimal_ = origen.sexagesimal_;
  porCajas_ = origen.porCajas_;
  retoCodUd_ = origen.retoCodUd_;
  return *this;
}
