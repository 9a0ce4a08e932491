#pragma once
// Colours as the stored settings and documents write them: 0x00BBGGRR, with
// the system colours as 0xFF0000nn (nn the system colour index) and clNone.
// StringToColor reads a colour name ("clYellow", "clBtnFace"), "$00BBGGRR" or
// a decimal number. Free functions; any thread.
#include <cstdint>
#include <string>

using TColor = int32_t;

inline constexpr TColor clNone = 0x1FFFFFFF;
inline constexpr TColor clDefault = 0x20000000;
inline constexpr TColor clSystemColor = TColor(0xFF000000);
inline constexpr TColor clBtnFace = clSystemColor | 15;
inline constexpr TColor clMedGray = 0xA4A0A0;

// EConvertError "'text' is not a valid integer value" when it is no colour.
TColor StringToColor(const std::string& text);
bool TryStringToColor(const std::string& text, TColor& out);

inline bool IsSystemColor(TColor c) { return (uint32_t(c) & 0xFF000000u) == 0xFF000000u; }
inline int ColorRed(TColor c) { return c & 0xFF; }
inline int ColorGreen(TColor c) { return (c >> 8) & 0xFF; }
inline int ColorBlue(TColor c) { return (c >> 16) & 0xFF; }
