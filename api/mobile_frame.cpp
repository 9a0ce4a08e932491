#include "api/mobile_frame.h"

#include "api/frame.h"
#include "foundation/conexionbd.h"
#include "foundation/svccontext.h"
#include "platform/db/ibx.h"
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
  const std::string buscada = MayusculasAZ(SinCircunflejos(descripcion));
  for (int32_t i = 0; i < conexiones->GetNumElementos(); ++i)
    if (MayusculasAZ(conexiones->GetElemento(i)->GetDescripcion()) == buscada) return i;
  return -1;
}

void Confirmar(IModuloDatosSesion& modulo) {
  if (modulo.GetTransaccion().InTransaction()) modulo.GetTransaccion().Commit();
}

const TFormatSettings& FormatoPunto() {
  static const TFormatSettings fs = [] {
    TFormatSettings f = SpanishFormat();
    f.DecimalSeparator = '.';
    return f;
  }();
  return fs;
}

bool EjecutarMarco(api::CallContext& llamada, const TextosMarco& textos, std::string& error, const Trabajo& trabajo,
                   std::string_view detalle) {
  const api::Marco marco{.conexion = api::Conexion::Empresa, .fallo = api::Fallo::Texto, .empresa = &textos};
  return api::EjecutarMarco(
      llamada, marco, [&](api::Trabajo& t) { trabajo(t.Modulo()); }, detalle, error);
}

}  // namespace mobile
