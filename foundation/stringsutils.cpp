/*
 * Rounds money amounts and reshapes text into fixed-width codes, capitalised words, SQL search
 * conditions and percent-encoded address parts. The functions share no state. CondicionContiene
 * builds on two others: PalabrasBusqueda splits the criterion and ParametroTexto writes each
 * placeholder. The words leave as parameter values, while the expression, function name and prefix
 * go into the SQL text as given.
 */
#include "foundation/stringsutils.h"

#include <cmath>

#include "platform/codepage.h"
#include "platform/errors.h"

double Redondear(int decimals, double value) {
  // Kept as separate double steps: the result must match the amounts stored
  // by the suite's other programs to the last bit.
  const double p = std::pow(10.0, decimals);
  // Rounding works on the absolute value, since floor pulls negatives the other way: -2.5 with 0
  // decimals becomes floor(3.0) and then -3, where floor(-2.5 + 0.5) would give -2.
  const double scaled = std::fabs(value) * p;
  const double r = std::floor(scaled + 0.5) / p;
  return value < 0 ? -r : r;
}

double Round2(double valor) {
  double escalado = valor / 0.01;
  escalado = valor < 0 ? escalado - 0.5 : escalado + 0.5;
  return std::trunc(escalado) * 0.01;
}

namespace {
// Without the cast, a signed char would make the bytes of an accented UTF-8 letter negative, and
// so blank.
bool IsControlOrBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

size_t CharCount(std::string_view s) {
  size_t n = 0;
  for (char c : s) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  return n;
}
}  // namespace

std::string RellenarConCeros(std::string_view text, int length) {
  size_t b = 0, e = text.size();
  while (b < e && IsControlOrBlank(text[b])) ++b;
  while (e > b && IsControlOrBlank(text[e - 1])) --e;
  std::string s;
  // Only ' ' is dropped here; a tab inside the text stays, so the zero loop below has to skip
  // blanks again. " 00 12" with length 5 goes through "0012" and "12" to "00012".
  for (char c : text.substr(b, e - b))
    if (c != ' ') s += c;
  // Leading zeros go, and with them anything up to a blank that follows them.
  size_t start = 0;
  while (start < s.size() && s[start] == '0') {
    ++start;
    while (start < s.size() && IsControlOrBlank(s[start])) ++start;
  }
  s.erase(0, start);
  const size_t n = CharCount(s);
  // Testing length first keeps a negative one from turning into a huge size_t.
  if (length > 0 && n < size_t(length)) s.insert(0, size_t(length) - n, '0');
  return s;
}

std::string Capitalize(std::string_view text) {
  if (text.empty()) throw ERangeError("Range check error");
  std::string lower = AnsiLowerCase(text);
  // The first character (a whole UTF-8 sequence) in upper case.
  size_t first = 1;
  while (first < lower.size() && (static_cast<unsigned char>(lower[first]) & 0xC0) == 0x80) ++first;
  return AnsiUpperCase(lower.substr(0, first)) + lower.substr(first);
}

namespace {
// What separates the words of a search criterion.
bool Separa(char c) { return IsControlOrBlank(c) || c == ','; }

std::string_view SinSeparadores(std::string_view s) {
  while (!s.empty() && Separa(s.front())) s.remove_prefix(1);
  while (!s.empty() && Separa(s.back())) s.remove_suffix(1);
  return s;
}
}  // namespace

std::vector<std::string> PalabrasBusqueda(std::string_view texto) {
  std::vector<std::string> palabras;
  std::string_view resto = SinSeparadores(texto);
  // Each pass consumes at least one character, so the loop ends. The text "sala azul",mar gives
  // the words sala azul and mar; a pair of quotes with nothing between them gives an empty word.
  while (!resto.empty()) {
    if (resto.front() == '"') {
      resto.remove_prefix(1);
      if (size_t cierre = resto.find('"'); cierre != std::string_view::npos) {
        palabras.emplace_back(resto.substr(0, cierre));
        resto.remove_prefix(cierre + 1);
      }
    } else {
      size_t fin = 0;
      while (fin < resto.size() && !Separa(resto[fin])) ++fin;
      palabras.emplace_back(resto.substr(0, fin));
      resto.remove_prefix(fin);
    }
    resto = SinSeparadores(resto);
  }
  return palabras;
}

std::string ParametroTexto(std::string_view nombre) { return "CAST(:" + std::string(nombre) + " AS VARCHAR(8191))"; }

TCondicionSQL CondicionContiene(std::string_view expresion, std::string_view texto, std::string_view funcion,
                                std::string_view prefijo) {
  TCondicionSQL c;
  c.texto.push_back('(');
  const std::vector<std::string> palabras = PalabrasBusqueda(texto);
  for (size_t i = 0; i < palabras.size(); ++i) {
    const std::string nombre = std::string(prefijo) + std::to_string(i + 1);
    if (i) c.texto += " AND ";
    c.texto += std::string(expresion) + " CONTAINING " + std::string(funcion) + "(" + ParametroTexto(nombre) + ")";
    c.parametros.emplace_back(nombre, palabras[i]);
  }
  c.texto += ")";
  return c;
}

std::string SegmentoURL(std::string_view texto) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  for (unsigned char c : texto) {
    if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
        c == '_' || c == '~') {
      out += char(c);
    } else {
      out += '%';
      // c is unsigned, so c >> 4 stays within 0 to 15. The UTF-8 letter "ñ" (C3 B1) becomes
      // %C3%B1; a '%' becomes %25, so encoding a text twice changes it.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}
