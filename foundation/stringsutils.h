#pragma once
// Small text and number helpers shared by the whole program.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// The capitals A to W without I, O and T.
inline constexpr std::string_view kCodeLetters = "ABCDEFGHJKLMNPQRSUVW";

// Rounds money amounts half away from zero: floor(|value| * 10^decimals + 0.5)
// / 10^decimals, negated for negative values, every step a double. So 2.675
// gives 2.68, but 1.005 gives 1.0 (its double lies just below 1.005).
double Redondear(int decimals, double value);

// Two decimals, half away from zero: value / 0.01, plus 0.5 (minus 0.5 for a
// negative value), truncated toward zero, times 0.01. Under upward rounding
// (TRedondeoHaciaArriba, platform/redondeo.h) it gives the same bits as the
// suite's other programs.
double Round2(double valor);

// Fixed-width codes for log lines: drops blanks and control characters around
// the text and blanks inside it, drops leading zeros, then pads with '0' on the
// left up to `length` characters. A longer text is never cut.
std::string RellenarConCeros(std::string_view text, int length);

// Lower case with the first character in upper case, by the Windows-1252
// rules. ERangeError for an empty text.
std::string Capitalize(std::string_view text);

// The words of a search criterion, the one rule every search window splits
// by: blanks, control characters and commas separate words; a double-quoted
// phrase is one word (its blanks and commas kept); an unmatched double quote
// is dropped. Separators only: no words.
std::vector<std::string> PalabrasBusqueda(std::string_view texto);

// A text parameter of any length a search may bind: "CAST(:<nombre> AS
// VARCHAR(8191))". A bare parameter would take the length of the column it
// is compared with, and a longer criterion would fail as truncated.
std::string ParametroTexto(std::string_view nombre);

// A condition that holds when every word of the criterion occurs in
// `expresion`: "(<expresion> CONTAINING <funcion>(<ParametroTexto(PREFIJO1)>)
// AND ...)",
// with the words as the values of the named parameters, in order (so every
// expression searched with the same criterion and prefix shares them). A
// criterion without words gives "()", which no database accepts.
struct TCondicionSQL {
  std::string texto;
  std::vector<std::pair<std::string, std::string>> parametros;  // name (without ':'), value
};
TCondicionSQL CondicionContiene(std::string_view expresion, std::string_view texto, std::string_view funcion,
                                std::string_view prefijo = "PALABRA");

// One segment of an address' path, or one value of its query: the ASCII
// letters and digits and "-._~" as they are, every other byte as %XX (capital
// hex digits), so no typed text can reach another path or parameter.
std::string SegmentoURL(std::string_view texto);
