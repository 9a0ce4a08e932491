// Reading parameters from the path and the body ({"_parameters":[...]} or the
// JSON parameter's value) through wire::Execute, with methods that take every
// parameter kind or none. Input: path segments separated by '/', a line
// break, then the body. Every reply is 200 or 500 with a JSON body; a method
// without parameters never fails.
#include <nlohmann/json.hpp>

#include "fuzz/fuzz_support.h"
#include "platform/rest/wire.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view in(reinterpret_cast<const char*>(data), size);
  const size_t nl = in.find('\n');
  std::vector<std::string> path;
  std::string_view body;
  if (nl != std::string_view::npos) {
    for (std::string_view p : fuzz::Split(in.substr(0, nl), '/')) path.emplace_back(p);
    body = in.substr(nl + 1);
  } else {
    body = in;
  }

  static const rest::ServerClass<fuzz::TFuzzSvc> cls = fuzz::FuzzClass();
  fuzz::TFuzzSvc instance;
  for (const char* method : {"Every", "None"}) {
    int errors = 0;
    rest::wire::Reply r =
        rest::wire::Execute(cls.Def().methods.at(method), &instance, path, body, [&](const std::string&) { ++errors; });
    FUZZ_CHECK(r.status == 200 || r.status == 500);
    FUZZ_CHECK((r.status == 500) == (errors == 1));
    auto reply = nlohmann::json::parse(r.body, nullptr, false);
    FUZZ_CHECK(reply.is_object() && reply.size() == 1);
    FUZZ_CHECK(r.status == 200 ? reply["result"].is_array() : reply["error"].is_string());
    if (std::string_view(method) == "None") FUZZ_CHECK(r.body == R"({"result":["none"]})");
  }
  return 0;
}
