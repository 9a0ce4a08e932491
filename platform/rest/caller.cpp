#include "platform/rest/caller.h"

#include <array>
#include <cctype>
#include <optional>

#include "platform/addresslist.h"
#include "platform/formats.h"

namespace rest::detail {

namespace {

// The last kMaxHops hops of a chain, read from the left; an empty hop is one
// that did not read. Whatever the header's length, it stores no more.
class Chain {
 public:
  void Add(std::string_view hop) { hops_[count_++ % kMaxHops] = hop; }
  bool Empty() const { return count_ == 0; }
  std::size_t Stored() const { return std::min(count_, kMaxHops); }
  // Hops were read beyond those stored.
  bool Cut() const { return count_ > kMaxHops; }
  // The i-th hop from the right, i < Stored().
  std::string_view FromRight(std::size_t i) const { return hops_[(count_ - 1 - i) % kMaxHops]; }

 private:
  std::array<std::string_view, kMaxHops> hops_;
  std::size_t count_ = 0;
};

bool Blank(char c) { return c == ' ' || c == '\t'; }

std::string_view TrimBlanks(std::string_view s) {
  while (!s.empty() && Blank(s.front())) s.remove_prefix(1);
  while (!s.empty() && Blank(s.back())) s.remove_suffix(1);
  return s;
}

// X-Forwarded-For: a comma list of nodes; empty elements are skipped.
void ReadXForwardedFor(std::string_view line, Chain& chain) {
  for (;;) {
    const std::size_t comma = line.find(',');
    const std::string_view item = TrimBlanks(line.substr(0, comma));
    if (!item.empty()) chain.Add(item);
    if (comma == std::string_view::npos) return;
    line.remove_prefix(comma + 1);
  }
}

// One line of Forwarded (RFC 7239): elements split by ",", each pairs
// name=value split by ";", a value a token or a quoted string. Each element
// gives its for= as a hop; an element without exactly one readable for=
// gives a hop that does not read.
class ForwardedReader {
 public:
  explicit ForwardedReader(std::string_view line) : s_(line) {}

  // False when the line does not parse at all (a quote left open).
  bool Read(Chain& chain) {
    for (;;) {
      while (!AtEnd() && Blank(s_[i_])) ++i_;
      if (AtEnd()) {
        EndElement(chain);
        return true;
      }
      if (s_[i_] == ',') {
        ++i_;
        EndElement(chain);
      } else if (s_[i_] == ';') {
        ++i_;
      } else if (!Pair()) {
        return false;
      }
    }
  }

 private:
  bool AtEnd() const { return i_ >= s_.size(); }
  static bool Stop(char c) { return c == ',' || c == ';' || c == '"' || Blank(c); }

  bool Pair() {
    in_element_ = true;
    const std::size_t start = i_;
    while (!AtEnd() && s_[i_] != '=' && !Stop(s_[i_])) ++i_;
    const std::string_view name = s_.substr(start, i_ - start);
    if (AtEnd() || s_[i_] != '=' || name.empty()) return Unreadable();
    ++i_;
    std::string_view value;
    if (!AtEnd() && s_[i_] == '"') {
      if (!Quoted(value)) return false;
    } else {
      const std::size_t v = i_;
      while (!AtEnd() && !Stop(s_[i_])) ++i_;
      value = s_.substr(v, i_ - v);
    }
    if (SameText(name, "for")) {
      ++fors_;
      node_ = value;
    }
    while (!AtEnd() && Blank(s_[i_])) ++i_;
    if (!AtEnd() && s_[i_] != ',' && s_[i_] != ';') return Unreadable();
    return true;
  }

  // At an opening quote: the text up to the closing one. An escape makes the
  // element unreadable (no address holds one).
  bool Quoted(std::string_view& value) {
    const std::size_t start = ++i_;
    while (!AtEnd() && s_[i_] != '"') {
      if (s_[i_] == '\\') {
        unreadable_ = true;
        ++i_;
      }
      ++i_;
    }
    if (AtEnd()) return false;
    value = s_.substr(start, i_ - start);
    ++i_;
    return true;
  }

  // The element does not read; goes on at the next "," or ";" outside quotes.
  bool Unreadable() {
    unreadable_ = true;
    std::string_view skipped;
    while (!AtEnd() && s_[i_] != ',' && s_[i_] != ';') {
      if (s_[i_] != '"') ++i_;
      else if (!Quoted(skipped)) return false;
    }
    return true;
  }

  void EndElement(Chain& chain) {
    if (in_element_) chain.Add(fors_ == 1 && !unreadable_ ? node_ : std::string_view());
    in_element_ = unreadable_ = false;
    fors_ = 0;
    node_ = {};
  }

  std::string_view s_;
  std::size_t i_ = 0;
  bool in_element_ = false;
  bool unreadable_ = false;
  int fors_ = 0;
  std::string_view node_;
};

// "", ":<1 to 5 digits>" or an obfuscated port ":_<letters, digits, . _ ->".
bool PortOrNone(std::string_view p) {
  if (p.empty()) return true;
  if (p.size() < 2 || p.front() != ':') return false;
  p.remove_prefix(1);
  const bool obfuscated = p.front() == '_';
  if (!obfuscated && p.size() > 5) return false;
  for (char c : p) {
    const bool digit = std::isdigit(static_cast<unsigned char>(c)) != 0;
    const bool other = std::isalpha(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-';
    if (!digit && !(obfuscated && other)) return false;
  }
  return true;
}

// The address of a node: IPv4, IPv4:port, IPv6, [IPv6] or [IPv6]:port.
std::optional<IpAddress> NodeAddress(std::string_view node) {
  if (!node.empty() && node.front() == '[') {
    const std::size_t close = node.find(']');
    if (close == std::string_view::npos || !PortOrNone(node.substr(close + 1))) return std::nullopt;
    return ReadIpAddress(node.substr(1, close - 1));
  }
  const std::size_t colon = node.find(':');
  if (colon != std::string_view::npos && node.find(':', colon + 1) == std::string_view::npos) {
    if (!PortOrNone(node.substr(colon))) return std::nullopt;
    return ReadIpAddress(node.substr(0, colon));
  }
  return ReadIpAddress(node);
}

// The right-most hop that is no trusted proxy (every hop one: the left-most),
// with the hop to its right (`peer` for the first); nothing when a hop on
// the way does not read, or there is none.
std::optional<CallerAndProxy> Rightmost(const Chain& chain, const AddressList& trusted, const std::string& peer) {
  std::optional<IpAddress> last;
  std::string right = peer;
  for (std::size_t i = 0; i < chain.Stored(); ++i) {
    if (last) right = last->Text();
    last = NodeAddress(chain.FromRight(i));
    if (!last) return std::nullopt;
    if (!trusted.Contains(*last)) return CallerAndProxy{last->Text(), right};
  }
  if (!last || chain.Cut()) return std::nullopt;
  return CallerAndProxy{last->Text(), right};
}

}  // namespace

CallerAndProxy CallerOf(const std::string& peer, const AddressList& trusted, const ProxyHeaders& headers) {
  const CallerAndProxy own{peer, std::string()};
  if (!trusted.Contains(peer)) return own;
  std::optional<CallerAndProxy> caller;
  if (!headers.forwarded.empty()) {
    Chain chain;
    for (std::string_view line : headers.forwarded)
      if (!ForwardedReader(line).Read(chain)) return own;
    caller = Rightmost(chain, trusted, peer);
    if (!caller) return own;
  }
  if (!headers.x_forwarded_for.empty()) {
    Chain chain;
    for (std::string_view line : headers.x_forwarded_for) ReadXForwardedFor(line, chain);
    const std::optional<CallerAndProxy> named = Rightmost(chain, trusted, peer);
    if (!named || (caller && caller->client != named->client)) return own;
    if (!caller) caller = named;
  }
  return caller ? *caller : own;
}

std::string CallerAddress(const std::string& peer, const AddressList& trusted, const ProxyHeaders& headers) {
  return CallerOf(peer, trusted, headers).client;
}

}  // namespace rest::detail
