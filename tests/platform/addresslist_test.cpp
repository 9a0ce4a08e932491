// Addresses read from text, one text per address, and lists of addresses and
// blocks: what [Web] IPsPermitidas and [Server] ProxiesDeConfianza match.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/addresslist.h"

namespace {

TEST(AddressList, ExactAddressesAndBlocksOfBothFamilies) {
  struct Case {
    const char* list;
    const char* address;
    bool in;
  };
  const Case cases[] = {
      {"127.0.0.1", "127.0.0.1", true},
      {" 192.168.1.5 , 127.0.0.1", "127.0.0.1", true},
      {"10.0.0.0/8", "10.200.3.4", true},
      {"10.0.0.0/8", "11.0.0.1", false},
      {"192.168.1.0/24", "192.168.2.1", false},
      {"127.0.0.1/32", "127.0.0.2", false},
      {"0.0.0.0/0", "8.8.8.8", true},
      {"0.0.0.0/0", "2001:db8::1", false},      // an IPv4 block holds no IPv6 address
      {"127.0.0.1", "::ffff:127.0.0.1", true},  // IPv4 on an IPv6 socket
      {"::ffff:10.0.0.0/8", "10.1.1.1", true},
      {"::1", "::1", true},
      {"::1", "0:0:0:0:0:0:0:1", true},
      {"2001:DB8::7", "2001:db8:0::7", true},
      {"2001:db8::/32", "2001:db8:ffff::1", true},
      {"2001:db8::/32", "2001:db9::1", false},
      {"2001:db8::/129", "2001:db8::1", false},  // not a block: matches nothing
      {"10.0.0.0/33", "10.0.0.1", false},
      {"10.0.0.0/", "10.0.0.1", false},
      {"10.0.0.0/+8", "10.0.0.1", false},
      {"127.0.0.256", "127.0.0.1", false},
      {"127.0.0", "127.0.0.1", false},
      {"localhost", "127.0.0.1", false},
      {",,", "127.0.0.1", false},
      {"127.0.0.1", "", false},
      {"127.0.0.1", "127.0.0.1:80", false},
      {"fe80::1", "fe80::1%eth0", false},
      {"192.0.2.7;10.0.0.0/8", "10.1.2.3", true},  // ";" separates as "," does
      {"192.0.2.7 ; 10.0.0.0/8", "192.0.2.7", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.list) + " / " + c.address);
    EXPECT_EQ(AddressList(c.list).Contains(c.address), c.in);
  }
}

TEST(AddressList, EntriesThatReadAsNeitherAreNamed) {
  const AddressList list("10.0.0.1, proxy.example, 10.0.0.0/40, ; 2001:db8::/48");
  EXPECT_EQ(list.Unread(), (std::vector<std::string>{"proxy.example", "10.0.0.0/40"}));
  EXPECT_FALSE(list.Empty());
  EXPECT_TRUE(AddressList(" , ").Empty());
  // A list of entries none of which reads names something all the same: it matches nobody.
  const AddressList unread("127.0.0.1/33, garbage");
  EXPECT_TRUE(unread.Empty());
  EXPECT_TRUE(unread.Written());
  EXPECT_FALSE(AddressList(" ;, ").Written());
}

// Every spelling of one address is one text, so that a count kept per
// address cannot be split by writing it another way.
TEST(AddressList, EverySpellingOfAnAddressGivesOneText) {
  struct Case {
    const char* text;
    const char* canonical;  // "" when it is no address
  };
  const Case cases[] = {
      {"192.0.2.7", "192.0.2.7"},
      {"192.000.002.007", "192.0.2.7"},
      {"::ffff:192.0.2.7", "192.0.2.7"},
      {"::FFFF:c000:0207", "192.0.2.7"},
      {"2001:DB8:0:0:0:0:0:7", "2001:db8::7"},
      {"2001:db8::0:7", "2001:db8::7"},
      {"::1", "::1"},
      {"192.0.2.7 ", ""},
      {"[2001:db8::7]", ""},
      {"192.0.2", ""},
      {"unknown", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const auto a = ReadIpAddress(c.text);
    EXPECT_EQ(a ? a->Text() : std::string(), c.canonical);
  }
}

// A caller is counted by its address, or by its /64 for IPv6: every address
// of one subscriber's prefix is one caller, two prefixes are two.
TEST(AddressList, AnIpv6CallerIsItsSlash64) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"2001:db8:1:2::1", "2001:db8:1:2:ffff:ffff:ffff:fffe", true},
      {"2001:db8:1:2::1", "2001:db8:1:3::1", false},
      {"2001:DB8:1:2:0:0:0:9", "2001:db8:1:2::7", true},
      {"::ffff:192.0.2.7", "192.0.2.7", true},
      {"192.0.2.7", "192.0.2.8", false},
      {"::1", "::2", true},
      {"unknown", "unknown", true},
      {"", "192.0.2.7", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.a) + " / " + c.b);
    EXPECT_EQ(CallerKey(c.a) == CallerKey(c.b), c.same);
  }
  EXPECT_EQ(CallerKey("2001:db8:1:2:3:4:5:6"), "2001:db8:1:2::/64");
  EXPECT_EQ(CallerKey("::ffff:10.1.2.3"), "10.1.2.3");
}

// The network of a caller key: an IPv4 address's /24, an IPv6 /64's /48.
TEST(AddressList, ACallersNetworkIsItsSlash24OrSlash48) {
  struct Case {
    const char* address;
    const char* network;
  };
  const Case cases[] = {
      {"10.1.2.3", "10.1.2.0/24"},
      {"::ffff:10.1.2.250", "10.1.2.0/24"},
      {"2001:db8:1:2:3:4:5:6", "2001:db8:1::/48"},
      {"2001:db8:1:ffff::9", "2001:db8:1::/48"},
      {"unknown", "unknown"},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    EXPECT_EQ(NetworkKey(CallerKey(c.address)), c.network);
  }
}

}  // namespace
