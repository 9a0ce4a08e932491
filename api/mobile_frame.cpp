/*
 * Matches company databases by normalised description, turns a missing users' table into a text
 * the app can show, and adapts the staff methods' work to the shared request frame. The shorter
 * EjecutarMarco looks up the method's texts and calls the longer one, which fills an api::Marco
 * and passes the work its session module. Work that writes calls Confirmar before it returns,
 * while the frame still holds the module.
 */
#include "api/mobile_frame.h"

#include "api/frame.h"
#include "foundation/conexionbd.h"
#include "foundation/svccontext.h"
#include "foundation/usuario.h"
#include "platform/db/ibx.h"
#include "platform/errors.h"
#include "platform/formats.h"

namespace mobile {

std::string SinCircunflejos(std::string_view texto) {
  std::string limpio;
  limpio.reserve(texto.size());
  for (char c : texto)
    if (c != '^') limpio += c;
  return limpio;
}

std::string MayusculasAZ(std::string_view texto) {
  std::string r(texto);
  for (char& c : r)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return r;
}

int BuscarBaseDatos(const TConjuntoConexiones* conexiones, std::string_view descripcion) {
  if (!conexiones) return -1;
  // With "^" dropped and a to z raised, "Ho^tel Sol" becomes "HOTEL SOL" and finds a stored "Hotel
  // Sol".
  const std::string buscada = MayusculasAZ(SinCircunflejos(descripcion));
  for (int32_t i = 0; i < conexiones->GetNumElementos(); ++i)
    if (MayusculasAZ(conexiones->GetElemento(i)->GetDescripcion()) == buscada) return i;
  return -1;
}

namespace {

// The engine's SQL code of a statement that names a table it does not have
// ("Table unknown").
constexpr int kTablaDesconocida = -204;

// Runs `leer` on the users' tables; a table the database does not have is
// the database's lack of staff users, not an error the app should read.
template <class F>
auto SobreTablasDeUsuarios(F&& leer) {
  try {
    return leer();
  } catch (const EIBError& e) {
    // Only this code is translated; other database errors are rethrown unchanged for the frame to
    // handle.
    if (e.SQLCode == kTablaDesconocida) throw api::EFalloConCausa(kSinUsuarios, e.what());
    throw;
  }
}

}  // namespace

int ValidarUsuario(TUsuario& usuario, TIBQuery& query) {
  return SobreTablasDeUsuarios([&] { return usuario.ValidarLogin(query, false, ""); });
}

std::vector<TEmpleadoPermisos> Empleados(TIBQuery& query) {
  return SobreTablasDeUsuarios([&] { return EmpleadosConPermisos(query); });
}

void Confirmar(IModuloDatosSesion& modulo) {
  if (modulo.GetTransaccion().InTransaction()) modulo.GetTransaccion().Commit();
}

const TFormatSettings& FormatoPunto() {
  // Built once, on first use; C++ makes that initialisation safe between threads.
  static const TFormatSettings fs = [] {
    TFormatSettings f = SpanishFormat();
    f.DecimalSeparator = '.';
    return f;
  }();
  return fs;
}

bool EjecutarMarco(api::CallContext& llamada, const char* metodo, const TextosMarco& textos, std::string& error,
                   const Trabajo& trabajo, std::string_view detalle) {
  // Holds only the address of `textos`, which must outlive the call.
  const api::Marco marco{
      .metodo = metodo, .conexion = api::Conexion::Empresa, .fallo = api::Fallo::Texto, .empresa = &textos};
  return api::EjecutarMarco(
      llamada, marco, [&](api::Trabajo& t) { trabajo(t.Modulo()); }, detalle, &error);
}

bool EjecutarMarco(api::CallContext& llamada, const char* metodo, std::string& error, const Trabajo& trabajo,
                   std::string_view detalle) {
  // TextosDe runs before the frame starts, so a name without a row raises out of this call instead
  // of filling `error`.
  return EjecutarMarco(llamada, metodo, TextosDe(metodo), error, trabajo, detalle);
}

}  // namespace mobile
