#pragma once
// Small text and number helpers shared by the whole program.
#include <string>
#include <string_view>

// The capitals A to W without I, O and T.
inline constexpr std::string_view kCodeLetters = "ABCDEFGHJKLMNPQRSUVW";

// Rounds money amounts half away from zero: floor(|value| * 10^decimals + 0.5)
// / 10^decimals, negated for negative values, every step a double. So 2.675
// gives 2.68, but 1.005 gives 1.0 (its double lies just below 1.005).
double Redondear(int decimals, double value);

// Fixed-width codes for log lines: drops blanks and control characters around
// the text and blanks inside it, drops leading zeros, then pads with '0' on the
// left up to `length` characters. A longer text is never cut.
std::string RellenarConCeros(std::string_view text, int length);

// Lower case with the first character in upper case, by the Windows-1252
// rules. ERangeError for an empty text.
std::string Capitalize(std::string_view text);
