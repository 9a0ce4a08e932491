// Percent-decoding and the splitting of a URL path into parameters: the
// decoder against its own properties, and the whole route (Core::Handle)
// against a plain reference of "split on '/', then decode each segment".
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "platform/rest/wire.h"

namespace {

std::string EncodeAll(std::string_view s) {
  static const char kHex[] = "0123456789abcdef";
  std::string out;
  for (unsigned char c : s) out += {'%', kHex[c >> 4], kHex[c & 15]};
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);

  const std::string decoded = rest::wire::PercentDecode(in);
  FUZZ_CHECK(decoded.size() <= in.size());
  if (in.find('%') == std::string_view::npos) FUZZ_CHECK(decoded == in);
  FUZZ_CHECK(rest::wire::PercentDecode(EncodeAll(in)) == in);

  // Only the path reaches the method: everything from '?' on is the query.
  static std::string session;
  rest::detail::Request request;
  request.verb = "GET";
  request.target = "/cloud/service/TFuzzSvc/Echo/" + std::string(in);
  if (!session.empty()) request.pragma = "dssession=" + session;
  fuzz::TFuzzSvc::last.assign(4, "<not called>");
  rest::detail::Response r = fuzz::Handle(request);
  if (session.empty()) session = rest::detail::SessionIdFromPragma(r.pragma);

  std::vector<std::string> expected;
  for (std::string_view segment : fuzz::Split(in.substr(0, in.find('?')), '/'))
    expected.push_back(rest::wire::PercentDecode(segment));
  expected.resize(4);
  FUZZ_CHECK(r.status == 200);
  FUZZ_CHECK(fuzz::TFuzzSvc::last == expected);
  return 0;
}
