/*
 * Turns colour text into a TColor by searching a fixed name table first and reading the text as an
 * integer when no name matches. Both functions take that path; one reports failure through its
 * result, the other through an exception.
 */
#include "components/colors.h"

#include <strings.h>

#include "platform/formats.h"

namespace {

struct Named {
  const char* name;
  TColor color;
};

// Red sits in the lowest byte, so clRed is 0x0000FF and clBlue 0xFF0000. System entries carry only
// an index: clWindow is 0xFF000005, whose low bytes are not colour channels. Names may share a
// value, as clSilver and clLtGray do, so a value does not lead back to one name.
constexpr Named kNames[] = {
    {"clBlack", 0x000000},
    {"clMaroon", 0x000080},
    {"clGreen", 0x008000},
    {"clOlive", 0x008080},
    {"clNavy", 0x800000},
    {"clPurple", 0x800080},
    {"clTeal", 0x808000},
    {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0},
    {"clRed", 0x0000FF},
    {"clLime", 0x00FF00},
    {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},
    {"clFuchsia", 0xFF00FF},
    {"clAqua", 0xFFFF00},
    {"clLtGray", 0xC0C0C0},
    {"clDkGray", 0x808080},
    {"clWhite", 0xFFFFFF},
    {"clMoneyGreen", 0xC0DCC0},
    {"clSkyBlue", 0xF0CAA6},
    {"clCream", 0xF0FBFF},
    {"clMedGray", clMedGray},
    {"clNone", clNone},
    {"clDefault", clDefault},
    {"clScrollBar", clSystemColor | 0},
    {"clBackground", clSystemColor | 1},
    {"clActiveCaption", clSystemColor | 2},
    {"clInactiveCaption", clSystemColor | 3},
    {"clMenu", clSystemColor | 4},
    {"clWindow", clSystemColor | 5},
    {"clWindowFrame", clSystemColor | 6},
    {"clMenuText", clSystemColor | 7},
    {"clWindowText", clSystemColor | 8},
    {"clCaptionText", clSystemColor | 9},
    {"clActiveBorder", clSystemColor | 10},
    {"clInactiveBorder", clSystemColor | 11},
    {"clAppWorkSpace", clSystemColor | 12},
    {"clHighlight", clSystemColor | 13},
    {"clHighlightText", clSystemColor | 14},
    {"clBtnFace", clBtnFace},
    {"clBtnShadow", clSystemColor | 16},
    {"clGrayText", clSystemColor | 17},
    {"clBtnText", clSystemColor | 18},
    {"clInactiveCaptionText", clSystemColor | 19},
    {"clBtnHighlight", clSystemColor | 20},
    {"cl3DDkShadow", clSystemColor | 21},
    {"cl3DLight", clSystemColor | 22},
    {"clInfoText", clSystemColor | 23},
    {"clInfoBk", clSystemColor | 24},
};

}  // namespace

// Names match in any letter case, so "CLRED" works.
bool TryStringToColor(const std::string& text, TColor& out) {
  for (const auto& n : kNames)
    if (strcasecmp(n.name, text.c_str()) == 0) {
      out = n.color;
      return true;
    }
  // The number goes into a local first, so a failed conversion leaves out as it was.
  int v;
  if (!TryStrToInt(text, v)) return false;
  out = v;
  return true;
}

TColor StringToColor(const std::string& text) {
  TColor c;
  if (!TryStringToColor(text, c)) return StrToInt(text);  // raises the conversion error
  return c;
}
