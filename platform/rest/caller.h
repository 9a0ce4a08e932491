#pragma once
// Internal to the REST transport: who sent a request, when it came through a
// reverse proxy that the server trusts (ServerConfig::TrustedProxies).
//
// From a trusted proxy, the client is the right-most address of
// X-Forwarded-For or of the `for=` of Forwarded (RFC 7239) that is not itself
// a trusted proxy: what the last proxy saw, whatever a client wrote on the
// left. From any other peer the headers are not read: anyone may write them.
// What the proxy passed on and cannot be read as addresses (a value that is
// not an address, "unknown", an obfuscated name, a broken quote, more than
// kMaxHops trusted proxies in a row), or two headers that name different
// clients, gives the proxy's own address: a request never chooses the name
// it is counted under, and the clients a proxy names well keep their own.
//
// Stateless; any thread.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

class AddressList;

namespace rest::detail {

// The proxy headers of one request, each line as it came.
struct ProxyHeaders {
  std::vector<std::string_view> forwarded;        // Forwarded
  std::vector<std::string_view> x_forwarded_for;  // X-Forwarded-For
};

// Trusted proxies in a row that the chain is walked through, from its right.
inline constexpr std::size_t kMaxHops = 16;

// The address the request from `peer` is the call of: `peer` itself, or the
// client a trusted `peer` names (in the one text of that address,
// IpAddress::Text), as above.
std::string CallerAddress(const std::string& peer, const AddressList& trusted, const ProxyHeaders& headers);

// The client, and who passed it on: the trusted proxy that named it (the
// chain's hop to its right, or `peer` itself when it is the first) when the
// client is one a trusted `peer` names, "" when the request is `peer`'s own.
// A booking site that passes each guest's address is that proxy for its
// guests' calls, directly or through proxies of its own.
struct CallerAndProxy {
  std::string client;
  std::string proxy;
};
CallerAndProxy CallerOf(const std::string& peer, const AddressList& trusted, const ProxyHeaders& headers);

// Makes `proxy` (CallerAndProxy::proxy of the request) what
// CurrentForwardingProxy() reads on this thread for the scope's life; the
// transport makes one around each call, beside its CurrentSessionScope. The
// text must outlive the scope.
class ForwardingProxyScope {
 public:
  explicit ForwardingProxyScope(const std::string* proxy);
  ~ForwardingProxyScope();
  ForwardingProxyScope(const ForwardingProxyScope&) = delete;
  ForwardingProxyScope& operator=(const ForwardingProxyScope&) = delete;

 private:
  const std::string* previous_;
};

}  // namespace rest::detail
