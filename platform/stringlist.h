#pragma once
// A list of text lines with the behaviour of the platform's string list that
// the business code relies on: name=value access, comma text, sorting.
#include <string>
#include <vector>

class TStringList {
 public:
  enum class Dup { Ignore, Accept, Error };

  TStringList() = default;
  TStringList(std::initializer_list<std::string> lines) : items_(lines) {}

  int Count() const { return int(items_.size()); }
  const std::string& operator[](int i) const;  // EListError outside 0..Count-1
  std::string& operator[](int i);
  const std::vector<std::string>& Lines() const { return items_; }

  int Add(const std::string& s);  // sorted lists insert in order and honour Duplicates
  void Insert(int index, const std::string& s);
  void Delete(int index);
  void Clear();
  void Append(const TStringList& other);

  // Lines joined by LineBreak (default CR LF), each followed by it; setting splits on CR LF, LF or CR.
  std::string Text() const;
  void SetText(const std::string& text);
  std::string LineBreak = "\r\n";

  // Comma text: items separated by Delimiter, quoted with QuoteChar when they hold
  // blanks, delimiters or quotes (unless StrictDelimiter).
  std::string CommaText() const;
  void SetCommaText(const std::string& text);
  std::string DelimitedText() const;
  void SetDelimitedText(const std::string& text);
  char Delimiter = ',';
  char QuoteChar = '"';
  bool StrictDelimiter = false;

  // name=value lines (NameValueSeparator '=').
  std::string Names(int i) const;
  std::string ValueFromIndex(int i) const;
  std::string Values(const std::string& name) const;                 // "" when missing
  void SetValue(const std::string& name, const std::string& value);  // empty value removes the line
  int IndexOfName(const std::string& name) const;

  int IndexOf(const std::string& s) const;  // -1 when missing; honours CaseSensitive
  void Sort();
  bool Sorted() const { return sorted_; }
  void SetSorted(bool v);
  Dup Duplicates = Dup::Ignore;
  bool CaseSensitive = false;

  bool operator==(const TStringList& o) const { return items_ == o.items_; }

  // Grows on every change; lets owners (SQL texts) notice edits cheaply.
  unsigned long Version() const { return version_; }

 private:
  unsigned long version_ = 0;
  int Compare(const std::string& a, const std::string& b) const;
  std::vector<std::string> items_;
  bool sorted_ = false;
};
