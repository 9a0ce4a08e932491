/*
 * Holds the display's command strings, starting from built-in defaults that a settings file may
 * replace. One index links the enum, the default table and the stored strings, so a position must
 * mean the same command in all three. Strings are kept in Windows-1252 and converted to and from
 * UTF-8 at the settings file. The escape notation is passed along untouched here.
 */
#include "components/esccommands.h"

#include "platform/codepage.h"
#include "platform/inifile.h"

namespace {

const char* const kSection = "Commands";

// def is in backslash notation; the doubled backslash is only C++ escaping.
struct Row {
  const char* key;
  const char* def;
};

// Field order of EscCommand.
constexpr Row kRows[kEscCommandCount] = {
    {"CursorRight", "\\09"},
    {"CursorLeft", "\\08"},
    {"CursorUp", "\\1F\\0A"},
    {"CursorDown", "\\0A"},
    {"CursorMostRight", "\\1F\\0D"},
    {"CursorMostLeft", "\\0D"},
    {"CursorHome", "\\0B"},
    {"CursorBottom", "\\1FB"},
    {"CursorPosition", "\\1F\\24"},
    {"Clear", "\\0C"},
    {"ClearCursorLine", "\\18"},
    {"Blink", "\\1FE"},
    {"Initialize", "\\1B\\40"},
    {"SelectOverwriteMode", "\\1F\\01"},
    {"SelectVerticalScrollMode", "\\1F\\02"},
    {"SelectHorizontalScrollMode", "\\1F\\03"},
    {"SelfTest", "\\1F\\40"},
    {"DisplayTime", "\\1FT"},
    {"DisplayTimeContinuously", "\\1FU"},
};

}  // namespace

TESCCommands::TESCCommands() {
  // A command added to the enum needs its row at the same position and a higher count. A missing
  // row would leave def null, which a std::string cannot be assigned from.
  for (int i = 0; i < kEscCommandCount; ++i) commands_[i] = kRows[i].def;
}

const char* TESCCommands::Key(EscCommand c) { return kRows[int(c)].key; }

void TESCCommands::ReadIniFile() {
  if (!IniFile) return;
  // The current string is passed as the fallback, so a missing key changes nothing, and a second
  // read keeps earlier changes for keys the file lacks.
  for (int i = 0; i < kEscCommandCount; ++i)
    commands_[i] = Utf8ToCp1252(IniFile->ReadString(kSection, kRows[i].key, Cp1252ToUtf8(commands_[i])));
}

void TESCCommands::WriteIniFile() {
  if (!IniFile) return;
  using E = EscCommand;
  // Only the writing order differs from the enum. Each command must appear once: a slot left out
  // would become CursorRight, the zero value, and the omitted command would not be written.
  static constexpr E kOrder[kEscCommandCount] = {E::CursorRight,
                                                 E::CursorLeft,
                                                 E::CursorUp,
                                                 E::CursorDown,
                                                 E::CursorMostRight,
                                                 E::CursorMostLeft,
                                                 E::CursorHome,
                                                 E::CursorBottom,
                                                 E::CursorPosition,
                                                 E::Clear,
                                                 E::ClearCursorLine,
                                                 E::Blink,
                                                 E::Initialize,
                                                 E::SelectOverwriteMode,
                                                 E::SelectHorizontalScrollMode,
                                                 E::SelectVerticalScrollMode,
                                                 E::SelfTest,
                                                 E::DisplayTime,
                                                 E::DisplayTimeContinuously};
  for (E c : kOrder) IniFile->WriteString(kSection, Key(c), Cp1252ToUtf8(Get(c)));
}
