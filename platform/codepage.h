#pragma once
// Windows-1252 (the system's ANSI code page) next to our UTF-8 strings:
// conversions both ways and the ANSI case rules of that code page.
#include <string>
#include <string_view>

// Characters that Windows-1252 cannot hold become '?', as do broken UTF-8 sequences.
std::string Utf8ToCp1252(std::string_view utf8);
// Every byte maps; the five bytes Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) become the control characters of the same number (U+0081 ...).
std::string Cp1252ToUtf8(std::string_view cp1252);

// Upper/lower case of UTF-8 text by the Windows-1252 rules ("ñ" -> "Ñ",
// "ÿ" -> "Ÿ"); characters outside the code page are left as they are.
std::string AnsiUpperCase(std::string_view utf8);
std::string AnsiLowerCase(std::string_view utf8);

// Case-insensitive comparison in Spanish dictionary order: accents only break
// ties, "ñ" sorts after "n". Negative, 0 or positive.
int AnsiCompareText(std::string_view a, std::string_view b);

// True when the bytes are well-formed UTF-8.
bool IsValidUtf8(std::string_view s);

// The same rules on single Windows-1252 bytes.
unsigned char Cp1252Upper(unsigned char c);
unsigned char Cp1252Lower(unsigned char c);
