/*
 * Keeps text lines in one vector and converts them to and from plain text, delimited text and
 * name=value pairs. Compare is the single ordering and equality rule: Add and IndexOf search a
 * sorted list by it, and the name lookup uses it too. Once sorted_ is set, new lines go through
 * Add, which finds their place and applies Duplicates. Edits raise version_.
 */
#include "platform/stringlist.h"

#include <algorithm>

#include "platform/codepage.h"
#include "platform/errors.h"

namespace {

[[noreturn]] void IndexError(int i) { throw EListError("List index out of bounds (" + std::to_string(i) + ")"); }

// Control characters count as blanks; the unsigned cast keeps bytes from 0x80 up from comparing as
// negative and passing for one.
bool IsBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// Doubles each quote inside, so a"b becomes "a""b", which SetDelimitedText turns back into a"b.
std::string Quoted(const std::string& s, char quote) {
  std::string out(1, quote);
  for (char c : s) {
    out += c;
    if (c == quote) out += c;
  }
  out += quote;
  return out;
}

std::string JoinDelimited(const std::vector<std::string>& items, char delimiter, char quoteChar, bool strict) {
  // A lone empty item is written as two quotes, since an empty result would read back as a list
  // with no items.
  if (items.size() == 1 && items[0].empty()) return std::string(2, quoteChar);
  std::string out;
  for (size_t k = 0; k < items.size(); ++k) {
    const std::string& s = items[k];
    if (k > 0) out += delimiter;
    bool quote = false;
    for (char c : s) {
      if (c == quoteChar || c == delimiter || (!strict && IsBlank(c))) {
        quote = true;
        break;
      }
    }
    out += quote ? Quoted(s, quoteChar) : s;
  }
  return out;
}

}  // namespace

// CaseSensitive only breaks ties: lines that AnsiCompareText finds equal are then ordered by their
// bytes, and 0 is left for identical ones.
int TStringList::Compare(const std::string& a, const std::string& b) const {
  int r = AnsiCompareText(a, b);
  if (r == 0 && CaseSensitive) r = a.compare(b) < 0 ? -1 : (a == b ? 0 : 1);
  return r;
}

const std::string& TStringList::operator[](int i) const {
  if (i < 0 || i >= Count()) IndexError(i);
  return items_[i];
}

// Writing here does not move the line, so on a sorted list the caller must keep the order that Add
// and IndexOf search by.
std::string& TStringList::operator[](int i) {
  if (i < 0 || i >= Count()) IndexError(i);
  ++version_;  // the caller may write through the reference
  return items_[i];
}

int TStringList::Add(const std::string& s) {
  if (!sorted_) {
    items_.push_back(s);
    ++version_;
    return Count() - 1;
  }
  // The first place not below s: adding "b" to "a", "c" gives index 1. An accepted duplicate goes
  // in front of its equals.
  auto it = std::lower_bound(items_.begin(), items_.end(), s,
                             [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
  if (it != items_.end() && Compare(*it, s) == 0) {
    // Nothing is inserted, so the index is that of the line already there and version_ stays.
    if (Duplicates == Dup::Ignore) return int(it - items_.begin());
    if (Duplicates == Dup::Error) throw EListError("String list does not allow duplicates");
  }
  int index = int(it - items_.begin());
  items_.insert(it, s);
  ++version_;
  return index;
}

void TStringList::Insert(int index, const std::string& s) {
  if (sorted_) throw EListError("Operation not allowed on sorted list");
  if (index < 0 || index > Count()) IndexError(index);
  items_.insert(items_.begin() + index, s);
  ++version_;
}

void TStringList::Delete(int index) {
  if (index < 0 || index >= Count()) IndexError(index);
  items_.erase(items_.begin() + index);
  ++version_;
}

void TStringList::Clear() {
  items_.clear();
  ++version_;
}

void TStringList::Append(const TStringList& other) {
  // Adding to the vector being walked would invalidate the loop's iterators, so a self-append
  // reads from a copy.
  if (&other == this) {
    TStringList copy = other;
    Append(copy);
    return;
  }
  for (const std::string& s : other.items_) Add(s);
  ++version_;
}

std::string TStringList::Text() const {
  std::string out;
  for (const std::string& s : items_) {
    out += s;
    out += LineBreak;
  }
  return out;
}

void TStringList::SetText(const std::string& text) {
  items_.clear();
  size_t i = 0;
  const size_t n = text.size();
  while (i < n) {
    size_t start = i;
    while (i < n && text[i] != '\r' && text[i] != '\n') ++i;
    std::string line = text.substr(start, i - start);
    // CR LF counts as one break: "a\r\n\r\nb" gives "a", "" and "b". A break at the very end adds
    // no empty line.
    if (i < n) i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    if (sorted_) Add(line);
    else items_.push_back(std::move(line));
  }
  ++version_;
}

std::string TStringList::DelimitedText() const { return JoinDelimited(items_, Delimiter, QuoteChar, StrictDelimiter); }

void TStringList::SetDelimitedText(const std::string& text) {
  items_.clear();
  ++version_;
  size_t i = 0;
  const size_t n = text.size();
  auto skipBlanks = [&] {
    if (!StrictDelimiter)
      while (i < n && IsBlank(text[i])) ++i;
  };
  skipBlanks();
  while (i < n) {
    std::string item;
    if (text[i] == QuoteChar) {
      ++i;
      while (i < n) {
        if (text[i] == QuoteChar) {
          // A doubled quote stands for one quote in the item; a single one ends it. Without a
          // closing quote the item runs to the end of the text.
          if (i + 1 < n && text[i + 1] == QuoteChar) {
            item += QuoteChar;
            i += 2;
            continue;
          }
          ++i;
          break;
        }
        item += text[i++];
      }
    } else {
      // Unless StrictDelimiter is set, a blank ends an item as a delimiter does: "a b,c" gives
      // three items.
      size_t start = i;
      while (i < n && text[i] != Delimiter && (StrictDelimiter || !IsBlank(text[i]))) ++i;
      item = text.substr(start, i - start);
    }
    Add(item);
    skipBlanks();
    if (i < n && text[i] == Delimiter) {
      ++i;
      if (i == n) Add("");  // a trailing delimiter ends with an empty item
      skipBlanks();
    }
  }
}

std::string TStringList::CommaText() const { return JoinDelimited(items_, ',', '"', StrictDelimiter); }

void TStringList::SetCommaText(const std::string& text) {
  char d = Delimiter, q = QuoteChar;
  Delimiter = ',';
  QuoteChar = '"';
  SetDelimitedText(text);
  Delimiter = d;
  QuoteChar = q;
}

std::string TStringList::Names(int i) const {
  const std::string& s = (*this)[i];
  size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(0, p);
}

// Splits at the first '=', so "a=1=2" has the value "1=2"; a line without '=' gives "".
std::string TStringList::ValueFromIndex(int i) const {
  const std::string& s = (*this)[i];
  size_t p = s.find('=');
  return p == std::string::npos ? std::string() : s.substr(p + 1);
}

// Scans from the start even when sorted, and returns the first match; lines without '=' are never
// matched.
int TStringList::IndexOfName(const std::string& name) const {
  for (int i = 0; i < Count(); ++i) {
    const std::string& s = items_[i];
    size_t p = s.find('=');
    if (p != std::string::npos && Compare(s.substr(0, p), name) == 0) return i;
  }
  return -1;
}

std::string TStringList::Values(const std::string& name) const {
  int i = IndexOfName(name);
  return i < 0 ? std::string() : ValueFromIndex(i);
}

// Changes only the first line with that name. An empty value for a missing name does nothing.
void TStringList::SetValue(const std::string& name, const std::string& value) {
  int i = IndexOfName(name);
  if (value.empty()) {
    if (i >= 0) Delete(i);
    return;
  }
  const std::string line = name + "=" + value;
  if (i < 0) {
    Add(line);
  } else if (sorted_) {
    // A sorted list keeps its order: the changed line moves to its place.
    Delete(i);
    Add(line);
  } else {
    items_[i] = line;
    ++version_;
  }
}

// The binary search needs the lines to be in the order Compare gives now; among equal lines both
// paths return the first.
int TStringList::IndexOf(const std::string& s) const {
  if (sorted_) {
    auto it = std::lower_bound(items_.begin(), items_.end(), s,
                               [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
    return it != items_.end() && Compare(*it, s) == 0 ? int(it - items_.begin()) : -1;
  }
  for (int i = 0; i < Count(); ++i)
    if (Compare(items_[i], s) == 0) return i;
  return -1;
}

// Stable, so lines that compare equal keep their relative order.
void TStringList::Sort() {
  std::stable_sort(items_.begin(), items_.end(),
                   [this](const std::string& a, const std::string& b) { return Compare(a, b) < 0; });
  ++version_;
}

void TStringList::SetSorted(bool v) {
  // Sorts before the flag is set, because Add and IndexOf rely on the order from then on.
  // Duplicates already in the list stay.
  if (v && !sorted_) Sort();
  sorted_ = v;
  ++version_;
}
