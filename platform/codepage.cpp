/*
 * Conversions and case changes here pass through single Windows-1252 bytes: NextCodePoint decodes
 * the UTF-8, UnicodeToByte finds the byte, and ByteToUnicode with AppendUtf8 leads back. MapCase
 * applies the byte case rules in the middle of that trip and copies whatever has no byte.
 * AnsiCompareText compares bytes by weight, then by accent, and turns to the case-mapped UTF-8
 * only for a remaining tie. No state is kept between calls.
 */
#include "platform/codepage.h"

#include <cstdint>

namespace {

// Unicode of the bytes 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kHigh[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
                                0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
                                0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

char32_t ByteToUnicode(unsigned char c) { return c >= 0x80 && c < 0xA0 ? kHigh[c - 0x80] : c; }

// -1 when the code point has no byte in the code page.
int UnicodeToByte(char32_t u) {
  // Here byte and code point are the same number. U+0080 to U+009F go on to the table, where only
  // the five undefined bytes find themselves; the others give -1.
  if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) return int(u);
  for (int i = 0; i < 32; ++i)
    if (kHigh[i] == u) return 0x80 + i;
  return -1;
}

void AppendUtf8(std::string& out, char32_t u) {
  if (u < 0x80) {
    out += char(u);
  } else if (u < 0x800) {
    out += char(0xC0 | (u >> 6));
    out += char(0x80 | (u & 0x3F));
  } else if (u < 0x10000) {
    // The euro sign, U+20AC, comes out as E2 82 AC: the top 4 bits, then two groups of 6.
    out += char(0xE0 | (u >> 12));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  } else {
    out += char(0xF0 | (u >> 18));
    out += char(0x80 | ((u >> 12) & 0x3F));
    out += char(0x80 | ((u >> 6) & 0x3F));
    out += char(0x80 | (u & 0x3F));
  }
}

// Decodes one UTF-8 sequence at s[i]; on a broken sequence returns false and
// consumes one byte.
bool NextCodePoint(std::string_view s, size_t& i, char32_t& u) {
  unsigned char c = static_cast<unsigned char>(s[i]);
  int len;
  // The smallest code point that needs a sequence of this length; anything lower was encoded too
  // long.
  char32_t min;
  if (c < 0x80) {
    u = c;
    ++i;
    return true;
  }
  if ((c & 0xE0) == 0xC0) {
    len = 2;
    u = c & 0x1F;
    min = 0x80;
  } else if ((c & 0xF0) == 0xE0) {
    len = 3;
    u = c & 0x0F;
    min = 0x800;
  } else if ((c & 0xF8) == 0xF0) {
    len = 4;
    u = c & 0x07;
    min = 0x10000;
  } else {
    ++i;
    return false;
  }
  if (i + len > s.size()) {
    ++i;
    return false;
  }
  for (int k = 1; k < len; ++k) {
    unsigned char cc = static_cast<unsigned char>(s[i + k]);
    if ((cc & 0xC0) != 0x80) {
      ++i;
      return false;
    }
    // For "ñ" (C3 B1), u starts as 3 and becomes 3 * 64 + 0x31 = 0xF1.
    u = (u << 6) | (cc & 0x3F);
  }
  // Refuses overlong forms (C0 80 would give 0), surrogates, and values past the end of Unicode,
  // which the leads F4 to F7 can reach.
  if (u < min || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF)) {
    ++i;
    return false;
  }
  i += len;
  return true;
}

template <class F>
std::string MapCase(std::string_view s, F map) {
  std::string out;
  out.reserve(s.size());
  size_t i = 0;
  while (i < s.size()) {
    size_t start = i;
    char32_t u;
    if (!NextCodePoint(s, i, u)) {  // keep broken bytes untouched
      out.append(s.substr(start, i - start));
      continue;
    }
    int b = UnicodeToByte(u);
    if (b < 0) {
      out.append(s.substr(start, i - start));
      continue;
    }
    AppendUtf8(out, ByteToUnicode(map(static_cast<unsigned char>(b))));
  }
  return out;
}

// Primary weight for the dictionary order: letters by their base letter
// (ñ between n and o), digits before letters, other signs before digits.
int PrimaryWeight(unsigned char c) {
  // Upper-casing first lets the cases below list capitals only, besides signs without a capital
  // here, such as ª, º and ß.
  unsigned char u = Cp1252Upper(c);
  char base = 0;
  if (u >= 'A' && u <= 'Z') base = char(u);
  else switch (u) {
      case 0xC0:
      case 0xC1:
      case 0xC2:
      case 0xC3:
      case 0xC4:
      case 0xC5:
      case 0xC6:
      case 0xAA: base = 'A'; break;
      case 0xC7: base = 'C'; break;
      case 0xD0: base = 'D'; break;
      case 0xC8:
      case 0xC9:
      case 0xCA:
      case 0xCB: base = 'E'; break;
      case 0xCC:
      case 0xCD:
      case 0xCE:
      case 0xCF: base = 'I'; break;
      // Letters stand 4 apart to leave room for this one: N is 1052, Ñ 1054 and O 1056.
      case 0xD1: return 1000 + ('N' - 'A') * 4 + 2;
      case 0xD2:
      case 0xD3:
      case 0xD4:
      case 0xD5:
      case 0xD6:
      case 0xD8:
      case 0x8C:
      case 0xBA: base = 'O'; break;
      case 0x8A:
      case 0xDF: base = 'S'; break;
      case 0xDE: base = 'T'; break;
      case 0xD9:
      case 0xDA:
      case 0xDB:
      case 0xDC: base = 'U'; break;
      case 0xDD:
      case 0x9F: base = 'Y'; break;
      case 0x8E: base = 'Z'; break;
      default: break;
    }
  if (base) return 1000 + (base - 'A') * 4;
  if (u >= '0' && u <= '9') return 500 + (u - '0');
  // At most 255, so below the digits, which start at 500.
  return u;
}

}  // namespace

unsigned char Cp1252Upper(unsigned char c) {
  if (c >= 'a' && c <= 'z') return c - 32;
  // 0xF7 is the division sign; 32 less would make it the multiplication sign, 0xD7. Cp1252Lower
  // leaves out 0xD7 for the same reason.
  if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return c - 32;
  switch (c) {
    case 0x9A: return 0x8A;  // š
    case 0x9C: return 0x8C;  // œ
    case 0x9E: return 0x8E;  // ž
    case 0xFF: return 0x9F;  // ÿ
    default: return c;
  }
}

unsigned char Cp1252Lower(unsigned char c) {
  if (c >= 'A' && c <= 'Z') return c + 32;
  if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return c + 32;
  switch (c) {
    case 0x8A: return 0x9A;
    case 0x8C: return 0x9C;
    case 0x8E: return 0x9E;
    case 0x9F: return 0xFF;
    default: return c;
  }
}

std::string Utf8ToCp1252(std::string_view utf8) {
  std::string out;
  // Enough for the whole result: each step consumes at least one byte and writes exactly one.
  out.reserve(utf8.size());
  size_t i = 0;
  while (i < utf8.size()) {
    char32_t u;
    if (!NextCodePoint(utf8, i, u)) {
      out += '?';
      continue;
    }
    int b = UnicodeToByte(u);
    out += b < 0 ? '?' : char(b);
  }
  return out;
}

std::string Cp1252ToUtf8(std::string_view cp1252) {
  std::string out;
  out.reserve(cp1252.size() + cp1252.size() / 4);
  for (char c : cp1252) AppendUtf8(out, ByteToUnicode(static_cast<unsigned char>(c)));
  return out;
}

bool IsValidUtf8(std::string_view s) {
  size_t i = 0;
  char32_t u;
  while (i < s.size())
    if (!NextCodePoint(s, i, u)) return false;
  return true;
}

std::string AnsiUpperCase(std::string_view utf8) { return MapCase(utf8, Cp1252Upper); }
std::string AnsiLowerCase(std::string_view utf8) { return MapCase(utf8, Cp1252Lower); }

namespace {
bool IsAscii(std::string_view s) {
  for (char c : s)
    if (static_cast<unsigned char>(c) >= 0x80) return false;
  return true;
}
}  // namespace

int AnsiCompareText(std::string_view a, std::string_view b) {
  std::string ca, cb;
  std::string_view x = a, y = b;
  // ASCII text has the same bytes in both encodings, so it is compared in place. ca and cb own the
  // converted bytes and must live as long as the views x and y.
  if (!IsAscii(a)) x = ca = Utf8ToCp1252(a);
  if (!IsAscii(b)) y = cb = Utf8ToCp1252(b);
  size_t n = x.size() < y.size() ? x.size() : y.size();
  for (size_t i = 0; i < n; ++i) {
    int wa = PrimaryWeight(static_cast<unsigned char>(x[i]));
    int wb = PrimaryWeight(static_cast<unsigned char>(y[i]));
    if (wa != wb) return wa < wb ? -1 : 1;
  }
  // Length decides before accents do: "más" sorts before "masa", and the accent loop sees only
  // texts of equal length.
  if (x.size() != y.size()) return x.size() < y.size() ? -1 : 1;
  // Same letters: the accents decide (unaccented first), case never does.
  for (size_t i = 0; i < n; ++i) {
    // Upper-casing both sides removes case, so "MAS" and "mas" tie, while "más" comes later
    // because Á (0xC1) is above A (0x41).
    int ua = Cp1252Upper(static_cast<unsigned char>(x[i]));
    int ub = Cp1252Upper(static_cast<unsigned char>(y[i]));
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  if (x.data() == a.data() && y.data() == b.data()) return 0;  // both ASCII: equal but for case
  // Characters outside the code page all read as '?' above; tell them apart
  // so that only texts that differ in case compare equal.
  int r = AnsiUpperCase(a).compare(AnsiUpperCase(b));
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}
