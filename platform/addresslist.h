#pragma once
// IP addresses read from text, and lists of addresses and blocks that an
// address is looked up in: the addresses a settings key allows
// ([Web] IPsPermitidas), the reverse proxies whose word on the client the
// REST transport takes ([Server] ProxiesDeConfianza).
//
//   AddressList list("10.0.0.0/8, 192.0.2.7, 2001:db8::/32");
//   list.Contains("10.1.2.3");                  // true
//   ReadIpAddress("::FFFF:10.1.2.3")->Text();   // "10.1.2.3"
//
// A list is a comma list of exact addresses (IPv4 dotted, IPv6) and blocks
// (a.b.c.d/n with n from 0 to 32, IPv6 /n from 0 to 128); ";" separates
// entries as "," does. An IPv4 address
// mapped into IPv6 (::ffff:a.b.c.d) is that IPv4 address, in an entry and in
// an address looked up alike. An entry that reads as neither an address nor
// a block matches nothing (Unread() names it); so does an address that does
// not read as one.
//
// Ownership and lifetime: plain values; a list keeps its own copy of what it
// was made from. Threads: any; a list is not changed after it is made.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// One IPv4 or IPv6 address. IPv4 is held mapped into IPv6 (its 4 bytes last,
// after 0xffff), so two texts of one address compare equal.
struct IpAddress {
  std::array<uint8_t, 16> bytes{};
  bool v4 = false;

  // The address as the one text every spelling of it gives: IPv4 dotted,
  // IPv6 in the short form of RFC 5952 (lower case, longest run of zeros as "::").
  std::string Text() const;
  // Who the address is as a caller, for every bound counted per caller: an
  // IPv4 address itself (mapped ones too), an IPv6 address its /64
  // ("2001:db8:1:2::/64"), since one subscriber holds a whole /64 and can
  // send from any address in it.
  std::string CallerKey() const;
  bool operator==(const IpAddress&) const = default;
};

// `text` as an address (no blanks, no port, no brackets, no zone); nothing
// when it reads as none. IPv4 takes exactly four decimal parts of 0 to 255.
std::optional<IpAddress> ReadIpAddress(std::string_view text);

// The caller key (IpAddress::CallerKey) of an address given as text; a text
// that reads as no address (a call made by hand: "") is its own key.
std::string CallerKey(std::string_view address);

// The network a caller key (CallerKey) lies in: an IPv4 address's /24
// ("10.1.2.0/24"), an IPv6 /64's /48 ("2001:db8:1::/48"); a key that reads
// as no address is its own. Never a bound's key: it only tells one caller's
// neighbours, as a guesser's next address is, from a newcomer elsewhere.
std::string NetworkKey(std::string_view caller_key);

class AddressList {
 public:
  AddressList() = default;
  explicit AddressList(std::string_view list);

  // Whether no entry reads as an address or a block.
  bool Empty() const { return entries_.empty(); }
  // Whether the list named anything, read or not (a list of entries that do
  // not read is written, and matches nobody).
  bool Written() const { return !entries_.empty() || !unread_.empty(); }
  bool Contains(const IpAddress& address) const;
  bool Contains(std::string_view address) const;
  // The entries that read as neither an address nor a block, trimmed.
  const std::vector<std::string>& Unread() const { return unread_; }

 private:
  struct Entry {
    IpAddress network;
    int bits = 128;  // of the 16 bytes (an IPv4 block's n plus 96)
  };
  std::vector<Entry> entries_;
  std::vector<std::string> unread_;
};
