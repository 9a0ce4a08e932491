#pragma once
// Customer pole display on a serial port: text and the commands of
// TESCCommands ("DEC.ini" in the data folder, read once at construction).
// No failure reaches the caller: each one appends a line to "display.log" in
// the data folder (components/datafolder.h); only a log that cannot be written
// raises (EOSError).
//
// Ownership: the display owns its port, its command table and the table's
// settings file. Threads: one display serves one thread; writes block.
#include <memory>
#include <string>

#include "components/esccommands.h"

class TIniFile;

class TDisplayTPV {
 public:
  TDisplayTPV();
  ~TDisplayTPV();
  TDisplayTPV(const TDisplayTPV&) = delete;
  TDisplayTPV& operator=(const TDisplayTPV&) = delete;

  std::string Port;  // device path, given unchanged to open()
  unsigned ColCount = 20;
  unsigned RowCount = 2;

  // Opens Port raw at 9600 8N1, no flow control (closing a port it holds first).
  void InitPort();
  void Send(const std::string& data);  // bytes as they are
  bool PortOpen() const { return fd_ >= 0; }

  std::string ConstructCommand(const std::string& text) const { return ASCIITOHEX(text); }
  static std::string ASCIITOHEX(const std::string& text);
  // At most four characters: 0x2A..0x3F their low four bits, a-f/A-F 10..15;
  // any other character ends the number. 0 when there is none.
  static int HexToInt(const char* p);

  void CursorRight();
  void CursorLeft();
  void CursorUp();
  void CursorDown();
  void CursorMostRight();
  void CursorMostLeft();
  void CursorHome();
  void CursorBottom();
  void Clear();
  void ClearCursorLine();
  void Initialize();
  void SelectOverwriteMode();
  void SelectVerticalScrollMode();
  void SelectHorizontalScrollMode();
  void SelfTest();
  void DisplayTimeContinuously();
  void CursorPosition(unsigned a, unsigned b);
  void Blink(const std::string& text);
  void DisplayTime(unsigned short hour, unsigned short minute);  // nothing past 23:59
  void TurnAnunciatorONOFF(unsigned a, unsigned b);              // nothing outside the rows and columns
  void SelectCharacterSet(char c);
  void SetMode(char c);
  void SetSetModeMask(const std::string& mask) { modeMask_ = mask; }
  // UTF-8 text sent in the display's code page (CP850); unmappable characters become '?'.
  void Print(const std::string& utf8);

  TESCCommands& Commands() { return commands_; }

 private:
  void SendCommand(EscCommand c);
  void LogError(const std::string& message, bool withCode);
  void ClosePort();

  int fd_ = -1;
  int lastError_ = 0;  // errno of the last port call that failed
  std::string modeMask_;
  std::unique_ptr<TIniFile> ini_;
  TESCCommands commands_;
};
