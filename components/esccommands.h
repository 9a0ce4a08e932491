#pragma once
// The nineteen command strings a customer pole display sends, kept under
// [Commands] of "DEC.ini" so that a display expecting other bytes is served by
// editing that file. Texts are 8-bit, in backslash-hexadecimal notation
// ("\1FB" is 1F 42); TDisplayTPV turns them into bytes.
//
// Ownership: the settings file is not owned; its owner (the display) sets it
// and frees it before the table. Without one, reading and writing do nothing.
// Threads: one table serves one thread.
#include <array>
#include <string>

class TIniFile;

// In the order of the table's fields (and of reading).
enum class EscCommand {
  CursorRight,
  CursorLeft,
  CursorUp,
  CursorDown,
  CursorMostRight,
  CursorMostLeft,
  CursorHome,
  CursorBottom,
  CursorPosition,
  Clear,
  ClearCursorLine,
  Blink,
  Initialize,
  SelectOverwriteMode,
  SelectVerticalScrollMode,
  SelectHorizontalScrollMode,
  SelfTest,
  DisplayTime,
  DisplayTimeContinuously,
};
inline constexpr int kEscCommandCount = 19;

class TESCCommands {
 public:
  TESCCommands();  // every command at its default

  // Each key of [Commands] replaces its command; a missing key keeps it, an
  // empty one empties it.
  void ReadIniFile();
  // Every command under its key (Horizontal before Vertical scroll mode, as
  // files written from nothing list them).
  void WriteIniFile();

  const std::string& Get(EscCommand c) const { return commands_[int(c)]; }
  void Set(EscCommand c, std::string text) { commands_[int(c)] = std::move(text); }
  static const char* Key(EscCommand c);

  TIniFile* IniFile = nullptr;

 private:
  std::array<std::string, kEscCommandCount> commands_;
};
