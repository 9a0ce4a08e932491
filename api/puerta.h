#pragma once
// The check every text a caller sends passes at the door, before any SQL:
// it must fit the column it is meant for. The hotel database keeps its texts
// in Windows-1252 columns of a stated length, so a text fits when it is
// well-formed UTF-8, holds only characters Windows-1252 has, holds no control
// character (tab, CR and LF only where a note allows line breaks) and has no
// more characters than the column.
//
//   api::ComprobarTextos({{"email", email, 100}, {"pass", pass, 60}});
//
// A method calls it at the start of its framed work: the refusal raises
// ETextoNoValido, whose message names the field and what is wrong (never the
// text itself, which may be a password), and the request frame answers it as
// the method's failure value or as an error reply with that message
// (api/frame.h). Free functions: nothing is kept; any thread.
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/errors.h"

namespace api {

// A text the caller sent that its column cannot hold.
class ETextoNoValido : public EConvertError {
 public:
  using EConvertError::EConvertError;
};

struct CampoTexto {
  std::string_view nombre;  // the parameter or field, as the refusal names it
  std::string_view valor;
  int caracteres;           // the column's length in characters
  bool saltos = false;      // tab, CR and LF allowed (a note)
};

// What is wrong with the text ("" when it fits its column).
std::string FaltaDeTexto(const CampoTexto& campo);

// Raises ETextoNoValido for the first field that does not fit:
// "Texto no válido en <nombre>: <what is wrong>".
void ComprobarTextos(std::initializer_list<CampoTexto> campos);

}  // namespace api
