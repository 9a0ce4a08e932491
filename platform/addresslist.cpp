/*
 * Turns address text into 16 bytes and matches on those bytes, with IPv4 in its mapped form, so
 * that one prefix compare serves both families. ReadIpAddress is the single way in: the list's
 * constructor, the lookup by text and both key functions go through it. The constructor sorts each
 * entry into entries_ or unread_, and lookups read entries_ alone.
 */
#include "platform/addresslist.h"

#include <arpa/inet.h>

#include <algorithm>
#include <cctype>
#include <cstring>

#include "platform/formats.h"

namespace {

// a.b.c.d into `out`'s last four bytes; false for anything else.
bool ReadIpv4(std::string_view text, uint8_t* out) {
  for (int part = 0; part < 4; ++part) {
    size_t n = 0;
    unsigned value = 0;
    // Stopping at three digits keeps value at 999 or less; a fourth digit stays in text and fails
    // the test for the dot or for the end.
    while (n < text.size() && n < 3 && std::isdigit(static_cast<unsigned char>(text[n])))
      value = value * 10 + unsigned(text[n++] - '0');
    if (n == 0 || value > 255) return false;
    out[part] = uint8_t(value);
    text.remove_prefix(n);
    if (part < 3) {
      if (text.empty() || text.front() != '.') return false;
      text.remove_prefix(1);
    }
  }
  return text.empty();
}

constexpr uint8_t kMapped[12] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xff, 0xff};

}  // namespace

std::optional<IpAddress> ReadIpAddress(std::string_view text) {
  IpAddress a;
  // A failed try can leave bytes behind, as "10::1" does with its 10; inet_pton then overwrites
  // all 16, or the text is refused.
  if (ReadIpv4(text, a.bytes.data() + 12)) {
    std::memcpy(a.bytes.data(), kMapped, sizeof kMapped);
    a.v4 = true;
    return a;
  }
  // inet_pton wants a terminated text; an IPv6 address has at most 45 characters.
  char buffer[INET6_ADDRSTRLEN];
  if (text.empty() || text.size() >= sizeof buffer || text.find(':') == std::string_view::npos) return std::nullopt;
  std::memcpy(buffer, text.data(), text.size());
  buffer[text.size()] = '\0';
  if (inet_pton(AF_INET6, buffer, a.bytes.data()) != 1) return std::nullopt;
  a.v4 = std::memcmp(a.bytes.data(), kMapped, sizeof kMapped) == 0;
  return a;
}

std::string IpAddress::Text() const {
  char buffer[INET6_ADDRSTRLEN];
  const bool ok = v4 ? inet_ntop(AF_INET, bytes.data() + 12, buffer, sizeof buffer) != nullptr
                     : inet_ntop(AF_INET6, bytes.data(), buffer, sizeof buffer) != nullptr;
  return ok ? std::string(buffer) : std::string();
}

std::string IpAddress::CallerKey() const {
  if (v4) return Text();
  IpAddress network = *this;
  std::fill(network.bytes.begin() + 8, network.bytes.end(), uint8_t(0));
  return network.Text() + "/64";
}

std::string CallerKey(std::string_view address) {
  const std::optional<IpAddress> a = ReadIpAddress(address);
  return a ? a->CallerKey() : std::string(address);
}

std::string NetworkKey(std::string_view caller_key) {
  std::string_view text = caller_key;
  // "2001:db8:1:2::/64" reads as an address only without its suffix; the fill below then keeps its
  // first 6 bytes.
  if (text.ends_with("/64")) text.remove_suffix(3);
  std::optional<IpAddress> a = ReadIpAddress(text);
  if (!a) return std::string(caller_key);
  // IPv4 lies in the last 4 bytes: its /24 keeps 3 of them; IPv6's /48, 6 bytes.
  std::fill(a->bytes.begin() + (a->v4 ? 15 : 6), a->bytes.end(), uint8_t(0));
  return a->Text() + (a->v4 ? "/24" : "/48");
}

AddressList::AddressList(std::string_view list) {
  while (!list.empty()) {
    const size_t comma = list.find_first_of(",;");
    std::string text = Trim(list.substr(0, comma));
    list = comma == std::string_view::npos ? std::string_view() : list.substr(comma + 1);
    if (text.empty()) continue;
    const size_t slash = text.find('/');
    const std::optional<IpAddress> address = ReadIpAddress(std::string_view(text).substr(0, slash));
    Entry entry;
    bool read = address.has_value();
    if (read) {
      entry.network = *address;
      if (slash != std::string::npos) {
        const std::string_view prefix = std::string_view(text).substr(slash + 1);
        int bits = -1;
        const int most = address->v4 ? 32 : 128;
        read = !prefix.empty() && prefix.size() <= 3 && TryStrToInt(prefix, bits) && bits >= 0 && bits <= most &&
               std::isdigit(static_cast<unsigned char>(prefix.front()));
        entry.bits = address->v4 ? bits + 96 : bits;
      }
    }
    if (read) entries_.push_back(entry);
    else unread_.push_back(std::move(text));
  }
}

bool AddressList::Contains(const IpAddress& address) const {
  for (const Entry& e : entries_) {
    // Without this test "::/0" would take in IPv4 too, since zero bits compare nothing.
    if (e.network.v4 != address.v4) continue;
    int bits = e.bits;
    bool same = true;
    for (size_t i = 0; same && bits > 0; ++i, bits -= 8) {
      const uint8_t mask = bits >= 8 ? 0xff : uint8_t(0xff << (8 - bits));
      same = (e.network.bytes[i] & mask) == (address.bytes[i] & mask);
    }
    if (same) return true;
  }
  return false;
}

bool AddressList::Contains(std::string_view address) const {
  if (entries_.empty()) return false;
  const std::optional<IpAddress> a = ReadIpAddress(address);
  return a && Contains(*a);
}
