/*
 * Maps a hotel guest to its HUESPED row and back. One column table drives clearing, reading,
 * inserting and updating, while two helpers carry what it leaves out, mainly the codes and names
 * held by the related objects. A load runs the table and then the reading helper, and marks the
 * object as saved at the end. A write prepares the statement from the table, binds the helper's
 * values, executes it and then marks the object. Insertar and InsertarNuevo share one insert
 * routine and differ in who chooses the code.
 */
#include "hotel/huesped.h"

#include "customers/cliente.h"
#include "foundation/codigolibre.h"
#include "foundation/columnas.h"
#include "foundation/dbfields.h"
#include "foundation/geografia.h"
#include "hotel/parentesco.h"
#include "platform/db/ibx.h"
#include "platform/db/statement.h"
#include "platform/errors.h"
#include "platform/notifier.h"
#include "platform/picture.h"

// The five objects made here are used below without a null test. Cliente and Firma start null, so
// Cliente is tested before each use.
THuesped::THuesped()
    : TObjetoGestion({"HUESPED", "HUESPED_", "Huesped", "HUES"}),
      Provincia(std::make_unique<TProvincia>()),
      Pais(std::make_unique<TPais>()),
      PaisNacimiento(std::make_unique<TPais>()),
      Municipio(std::make_unique<TMunicipio>()),
      Parentesco(std::make_unique<TParentesco>()) {}

// Defined here because the header only forward-declares the owned types, and a unique_ptr needs
// the complete type to delete its object.
THuesped::~THuesped() = default;

namespace {

using namespace columnas;

// The HUESPED row in the order of the insert's column list, then the values
// of a stay that only a line's joined link row brings. Entries without a
// member are read and bound by hand (the related objects' codes and names).
const TColumnas<THuesped> kColumnas{
    {"HUESPED_", &THuesped::HUESPED_, kLeer | kGrabar | kLimpiar | kClave},
    {"FECHAALTA", &THuesped::FECHAALTA, kFila, kAhora},
    {"NOMBRE", &THuesped::NOMBRE, kFila},
    {"APELLIDO1", &THuesped::APELLIDO1, kFila},
    {"APELLIDO2", &THuesped::APELLIDO2, kFila},
    {"NIF", &THuesped::NIF, kFila},
    {"DIRECCION", &THuesped::DIRECCION, kFila},
    {"POBLACION", &THuesped::POBLACION, kFila},
    // The names as read; the row is written from Provincia and Pais.
    {"PROVINCIA", &THuesped::PROVINCIA, kLeer | kLimpiar},
    {"CPOSTAL", &THuesped::CPOSTAL, kFila},
    {"PAIS", &THuesped::PAIS, kLeer | kLimpiar},
    {"TLFFIJO", &THuesped::TLFFIJO, kFila},
    {"TLFMOVIL", &THuesped::TLFMOVIL, kFila},
    {"ACTIVO", &THuesped::ACTIVO, kFila, double('S')},
    {"OBSERVACIONES", &THuesped::OBSERVACIONES, kFila},
    {"OBS_ESTADO", &THuesped::OBS_ESTADO, kFila},
    {"FECHA_NAC", &THuesped::FECHA_NAC, kFila},
    {"SINCRONIZADO", &THuesped::SINCRONIZADO, kFila},
    {"TIMEUPDATE", &THuesped::TIMEUPDATE, kFila | kHora, kAhora},
    {"PROVINCIA_"},
    {"PAIS_"},
    {"LOPD_FECFIRMA", &THuesped::LOPD_FECFIRMA, kFila | kHora | kNulo},
    // Stored as 1 or NULL, read as a number above 0: by hand.
    {"LOPD_FIRMADO", &THuesped::LOPD_FIRMADO, kLimpiar},
    {"SEXO", &THuesped::SEXO, kFila | kNulo},
    {"TIPODOCUMENTO", &THuesped::TIPODOCUMENTO, kFila},
    {"FECHA_EXPED_DOC", &THuesped::FECHA_EXPED_DOC, kFila},
    {"LUGAR_NACIMIENTO", &THuesped::LUGAR_NACIMIENTO, kFila},
    {"PAIS_NACIMIENTO"},
    {"NOMBRE_PADRE", &THuesped::NOMBRE_PADRE, kFila},
    {"NOMBRE_MADRE", &THuesped::NOMBRE_MADRE, kFila},
    {"ADULTO", &THuesped::Adulto, kFila, 1.0},
    {"ULT_LIBRO_GC_IMPRESO", &THuesped::ULT_LIBRO_GC_IMPRESO, kFila},
    {"ULT_PARTE_GC_IMPRESO", &THuesped::ULT_PARTE_GC_IMPRESO, kFila},
    {"IMG_DOC_A", &THuesped::IMG_DOC_A, kLeer | kGrabar},
    {"IMG_DOC_B", &THuesped::IMG_DOC_B, kLeer | kGrabar},
    {"IMG_DOC_CARA", &THuesped::IMG_DOC_CARA, kLeer | kGrabar},
    {"IMG_DOC_FIRMA", &THuesped::IMG_DOC_FIRMA, kLeer | kGrabar},
    {"CLIENTE_"},
    {"EMAIL", &THuesped::EMAIL, kFila},
    {"NSOPORTE", &THuesped::NSOPORTE, kFila},
    {"ENVIO_FELICITACIONES", &THuesped::ENVIO_FELICITACIONES, kFila},
    // A new guest has had no greeting yet. The update leaves the date of the
    // last greeting sent alone: it belongs to whoever sends greetings, and
    // this object never holds it.
    {"ULT_FELICITACION", {}, kSoloAlta, {}, "NULL"},
    {"MUNICIPIO_"},
    {"MUNICIPIO"},
    // Per stay, from a line's link row.
    {"LIBRO_PARTEGC", &THuesped::LIBRO_PARTEGC, kLeer | kLimpiar | kUnida},
    {"NPARTEGC", &THuesped::NPARTEGC, kLimpiar | kUnida},
    {"FECHAHORA_ENTRADA", &THuesped::FECHAHORA_ENTRADA, kLeer | kUnida},
    {"ROL_MIR", &THuesped::ROL_MIR, kLeer | kLimpiar | kUnida, "VI"},
    {"LOTE_MIR", &THuesped::LOTE_MIR, kLeer | kLimpiar | kUnida},
    {"COD_RETORNO_MIR", &THuesped::COD_RETORNO_MIR, kLeer | kLimpiar | kUnida, -1.0},
    {"DESC_RETORNO_MIR", &THuesped::DESC_RETORNO_MIR, kLeer | kLimpiar | kUnida},
    {"COD_PROCESO_MIR", &THuesped::COD_PROCESO_MIR, kLeer | kLimpiar | kUnida},
    {"DESC_PROCESO_MIR", &THuesped::DESC_PROCESO_MIR, kLeer | kLimpiar | kUnida},
    {"COD_COMUNICACION_MIR", &THuesped::COD_COMUNICACION_MIR, kLeer | kLimpiar | kUnida},
    {"TIPO_ERROR_PROC_MIR", &THuesped::TIPO_ERROR_PROC_MIR, kLeer | kLimpiar | kUnida},
    {"DESC_ERROR_PROC_MIR", &THuesped::DESC_ERROR_PROC_MIR, kLeer | kLimpiar | kUnida},
    {"ORDEN_MIR", &THuesped::ORDEN_MIR, kLeer | kLimpiar | kUnida, 1.0},
};

// The values the table leaves to the related objects.
void BindRelacionados(TIBSQL& sql, const THuesped& h) {
  const int32_t municipio = h.Municipio->GetCodigo();
  // A code of 0 means that nothing is linked and goes to the database as NULL, not as 0.
  const auto codigo = [](const char* nombre, int32_t v) {
    return v != 0 ? SqlParam(nombre, v) : SqlParam(nombre, SqlNull);
  };
  // The municipality's code and name are written as a pair: with a code below 1 both columns
  // become NULL, even if the object still holds a name. A guest without a customer object passes
  // 0, which also ends as NULL.
  BindParams(sql, {{"PROVINCIA", h.Provincia->GetNombre()},
                   {"PAIS", h.Pais->GetNombre()},
                   codigo("PROVINCIA_", h.Provincia->GetCodigo()),
                   codigo("PAIS_", h.Pais->GetCodigo()),
                   h.LOPD_FIRMADO ? SqlParam("LOPD_FIRMADO", int32_t(1)) : SqlParam("LOPD_FIRMADO", SqlNull),
                   codigo("PAIS_NACIMIENTO", h.PaisNacimiento->GetCodigo()),
                   codigo("CLIENTE_", h.Cliente ? h.Cliente->GetCliente() : 0),
                   municipio >= 1 ? SqlParam("MUNICIPIO_", municipio) : SqlParam("MUNICIPIO_", SqlNull),
                   municipio >= 1 ? SqlParam("MUNICIPIO", h.Municipio->GetNombre()) : SqlParam("MUNICIPIO", SqlNull)});
}

// Each optional column is read only when the row has it, so the same code serves the plain guest
// table, the join in Consultar and a line's link row.
void LeerRelacionados(TDataSet& ds, THuesped& h) {
  int32_t n = 0;
  std::string s;
  if (ReadIfPresent(ds, "PROVINCIA_", n)) h.Provincia->SetCodigo(n);
  if (ReadIfPresent(ds, "AUTONOMIA_", n)) h.Provincia->SetAutonomia(n);
  if (ReadIfPresent(ds, "AUTONOMIA", s)) h.Provincia->SetNombreAutonomia(s);
  // One column feeds two objects: the country of the province and the guest's own address country
  // get the same code.
  if (ReadIfPresent(ds, "PAIS_", n)) {
    h.Provincia->GetPais().SetCodigo(n);
    h.Pais->SetCodigo(n);
  }
  if (ReadIfPresent(ds, "LOPD_FIRMADO", n)) h.LOPD_FIRMADO = n > 0;
  if (ReadIfPresent(ds, "PAIS_NACIMIENTO", n)) h.PaisNacimiento->SetCodigo(n);
  // A line's link row (it has NPARTEGC) leaves the customer link alone; a
  // row of the guest table alone brings it.
  if (!ReadIfPresent(ds, "NPARTEGC", h.NPARTEGC)) {
    TField& cliente = ds.FieldByName("CLIENTE_");
    if (!cliente.IsNull()) {
      // An existing customer object is kept and only given the new code; one is created just when
      // the row names a customer.
      if (!h.Cliente) h.Cliente = std::make_unique<TCliente>();
      h.Cliente->SetCliente(cliente.AsInteger());
    }
  }
  if (ReadIfPresent(ds, "PARENTESCO_", s)) h.Parentesco->PARENTESCO_ = s;
  if (ReadIfPresent(ds, "MUNICIPIO_", n)) h.Municipio->SetCodigo(n);
  if (ReadIfPresent(ds, "MUNICIPIO", s)) h.Municipio->SetNombre(s);
}

}  // namespace

// The related objects are emptied in place, because their pointers are const and cannot be
// replaced.
void THuesped::Limpiar() {
  kColumnas.Limpiar(*this);
  Provincia->Limpiar();
  Pais->Limpiar();
  PaisNacimiento->Limpiar();
  Parentesco->Limpiar();
  Municipio->Limpiar();
  MarcarLimpio();
}

// Drops the result of CargarFila; a caller that must know whether the read failed calls that one
// instead.
void THuesped::CargarDeDataSet(TDataSet& ds) { CargarFila(ds); }

int THuesped::CargarFila(TDataSet& ds) {
  return EnmarcarLectura([&] {
    kColumnas.Leer(ds, *this);
    LeerRelacionados(ds, *this);
    // Last in the frame, so a read that raises halfway never marks the object as saved.
    MarcarGuardado();
  });
}

int THuesped::Consultar(TIBQuery& query) {
  OpenSQL(query,
          {"SELECT H.*, PR.AUTONOMIA_, A.AUTONOMIA ", "FROM HUESPED H ",
           "LEFT OUTER JOIN PROVINCIA PR ON PR.PROVINCIA_=H.PROVINCIA_",
           "LEFT OUTER JOIN AUTONOMIA A ON A.AUTONOMIA_=PR.AUTONOMIA_", "WHERE H.HUESPED_ = :HUESPED_"},
          {{"HUESPED_", HUESPED_}});
  // Counted now because the query is handed to other look-ups below and then closed.
  const int filas = query.RecordCount();
  if (filas > 0) {
    query.First();
    CargarFila(query);
    // These look-ups get the same query, so the guest's columns must already have been read. They
    // use the codes that CargarFila has just set.
    Provincia->Consultar(query);
    Pais->Consultar(query);
    // Marked again because the look-ups ran after the mark made in CargarFila.
    MarcarGuardado();
  }
  query.Close();
  return filas;
}

int THuesped::InsertarFila(TIBSQL& sql) {
  // Done before the statement is prepared, so the row and the object carry the same registration
  // date.
  if (FECHAALTA.Val == 0) FECHAALTA = Now();
  // The last argument selects the insert; Actualizar passes false for the update. The related
  // values are bound afterwards, onto the statement prepared here.
  kColumnas.Preparar(sql, "HUESPED", *this, true);
  BindRelacionados(sql, *this);
  const int filas = ExecSQL(sql);
  // Reached only when the insert did not raise, so a failed one leaves the object unmarked.
  MarcarGuardado();
  return filas;
}

int THuesped::Insertar(TIBSQL& sql) {
  try {
    return InsertarFila(sql);
  } catch (const Exception& e) {
    // Comes before the message, so a lost connection leaves here without showing it.
    RaiseAgainIfConnectionLost(e);
    // Shown, then passed on: the caller's transaction holds a failed insert.
    MessageBox(e.Message(), "", MsgKind::Error, mbOK);
    throw;
  }
}

int32_t THuesped::InsertarNuevo(TIBQuery& query, TIBSQL& sql) {
  try {
    // A conflict that the next code settles is not shown.
    return InsertarConCodigoLibre(
        sql, {"HUESPED", "HUESPED_"},
        [&](int32_t desde) {
          // With codes 1, 2 and 4 stored, the first search gives 3. If another writer holds 3, the
          // next search goes on above it, passes 4 and gives 5.
          return PrimerCodigoLibreDesde(query, "SELECT HUESPED_ FROM HUESPED WHERE HUESPED_>=:DESDE ORDER BY HUESPED_",
                                        desde);
        },
        [&](int32_t codigo) {
          // The object takes the code before each attempt, since the insert writes HUESPED_ from
          // it. After a failure it may still hold the last code tried.
          HUESPED_ = codigo;
          // InsertarFila and not Insertar, which would show a message for every conflict.
          InsertarFila(sql);
        });
  } catch (const Exception& e) {
    MessageBox(e.Message(), "", MsgKind::Error, mbOK);
    throw;
  }
}

int THuesped::Actualizar(TIBSQL& sql) {
  kColumnas.Preparar(sql, "HUESPED", *this, false);
  BindRelacionados(sql, *this);
  const int filas = ExecSQL(sql);
  MarcarGuardado();
  return filas;
}

Variant THuesped::GetClave() const { return Variant(HUESPED_); }

// Changes the code alone; the other fields keep the earlier guest's values until Consultar loads
// the new one.
void THuesped::SetClave(const Variant& clave) { HUESPED_ = clave.AsInteger(); }

// The blanks are added even around empty parts: "Ana", "Ruiz" and no second surname give "Ana
// Ruiz" with a trailing blank, and an unnamed guest gives two blanks.
std::string THuesped::GetDescripcion() const { return NOMBRE + " " + APELLIDO1 + " " + APELLIDO2; }

std::string THuesped::GetDescripcionCorta() const { return std::string(); }

void THuesped::CargarFirma(TIBQuery&) {}

int THuesped::GuardarFirma(TIBSQL&) { return 0; }
