// A whole request through rest::detail::Core::Handle (routing, sessions, the
// worker pool, the wire format), without TLS. Input: the verb, the target and
// the Pragma header on their own lines, then the body. Every request gets
// exactly one reply, with a known status and a JSON body.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view in(reinterpret_cast<const char*>(data), size);
  std::string_view lines[3];
  for (auto& line : lines) {
    size_t nl = in.find('\n');
    line = in.substr(0, nl);
    in = nl == std::string_view::npos ? std::string_view() : in.substr(nl + 1);
  }
  rest::detail::Request request;
  request.verb = std::string(lines[0]);
  request.target = std::string(lines[1]);
  request.pragma = std::string(lines[2]);
  request.authorization = "Basic WkVLVDpzZWNyZXQ=";
  request.body = std::string(in);
  request.remote_address = "127.0.0.1";

  rest::detail::Response r = fuzz::Handle(std::move(request));
  FUZZ_CHECK(r.status == 200 || r.status == 404 || r.status == 405 || r.status == 500 || r.status == 503);
  auto reply = nlohmann::json::parse(r.body, nullptr, false);
  FUZZ_CHECK(reply.is_object() && reply.size() == 1);
  FUZZ_CHECK(r.status == 200 ? reply["result"].is_array() : reply["error"].is_string());
  // Outside the REST contexts, and when a session cannot start, there is no session to name.
  if (!r.pragma.empty()) FUZZ_CHECK(rest::detail::SessionIdFromPragma(r.pragma).size() == 32);
  return 0;
}
