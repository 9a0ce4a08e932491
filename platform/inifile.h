#pragma once
// An INI settings file ("[section]" lines, then "key=value" lines). Sections and keys are case-insensitive and keep
// their order in the file; values are text. The file is Windows-1252 with CR LF
// on disk and UTF-8 in memory. Every write saves the file at once, atomically
// and under a lock shared with other processes; reads pick up changes that
// another program saved since the last look.
#include <memory>
#include <string>

#include "platform/datetime.h"

class TStringList;

class TIniFile {
 public:
  explicit TIniFile(std::string path);
  ~TIniFile();
  TIniFile(const TIniFile&) = delete;
  TIniFile& operator=(const TIniFile&) = delete;

  const std::string& FileName() const;

  // A present key returns its value, even when empty; a missing one the default.
  // Blanks around the value and one pair of enclosing quotes are dropped.
  std::string ReadString(const std::string& section, const std::string& key, const std::string& def) const;
  int ReadInteger(const std::string& section, const std::string& key, int def) const;           // not a number: default
  bool ReadBool(const std::string& section, const std::string& key, bool def) const;            // integer != 0
  TDateTime ReadDate(const std::string& section, const std::string& key, TDateTime def) const;  // dd/mm/yyyy
  TDateTime ReadDateTime(const std::string& section, const std::string& key,
                         TDateTime def) const;                                             // dd/mm/yyyy hh:nn:ss
  double ReadFloat(const std::string& section, const std::string& key, double def) const;  // decimal comma

  void ReadSection(const std::string& section, TStringList& keys) const;  // key names in file order
  void ReadSections(TStringList& sections) const;
  void ReadSectionValues(const std::string& section, TStringList& lines) const;  // "key=value" lines
  // A section counts as existing only when it has at least one key (a bare "[name]" line does not).
  bool SectionExists(const std::string& section) const;
  bool ValueExists(const std::string& section, const std::string& key) const;

  // EIniFileException when the file cannot be saved, or when a name or value
  // holds a line break (or a key an '=', a section a ']').
  void WriteString(const std::string& section, const std::string& key, const std::string& value);
  void WriteInteger(const std::string& section, const std::string& key, int value);
  void WriteBool(const std::string& section, const std::string& key, bool value);  // "1" / "0"
  void WriteDate(const std::string& section, const std::string& key, TDateTime value);
  void WriteDateTime(const std::string& section, const std::string& key, TDateTime value);
  void WriteFloat(const std::string& section, const std::string& key, double value);
  void DeleteKey(const std::string& section, const std::string& key);
  void EraseSection(const std::string& section);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
