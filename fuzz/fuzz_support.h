#pragma once
// Shared by the libFuzzer harnesses (one program per fuzz_*.cpp): a server
// class whose methods take every parameter kind and remember what they got,
// and a Core without TLS to send whole requests to. Single-threaded use from
// the fuzzer's thread; the Core runs calls on its own workers.
#include <cstdint>
#include <cstdlib>
#include <future>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rest/core.h"
#include "platform/rest/server.h"

namespace fuzz {

// The crash the fuzzer reports when a property does not hold.
#define FUZZ_CHECK(cond)       \
  do {                         \
    if (!(cond)) std::abort(); \
  } while (0)

struct TFuzzSvc {
  static inline std::vector<std::string> last;  // the text parameters of the last Echo

  std::string Echo(const std::string& a, const std::string& b, const std::string& c, const std::string& d) {
    last = {a, b, c, d};
    return "ok";
  }
  std::string Every(const std::string& s, int i, int64_t l, double d, bool b, TDateTime t, const rest::Json& j,
                    std::string& v, rest::Out<int>& o) {
    v += s;
    o = i;
    return s + std::to_string(l) + std::to_string(d) + (b ? "t" : "f") + std::to_string(t.Val) + j.Dump();
  }
  std::string None() { return "none"; }
};

inline rest::ServerClass<TFuzzSvc> FuzzClass() {
  rest::ServerClass<TFuzzSvc> cls("TFuzzSvc");
  cls.Method("Echo", &TFuzzSvc::Echo).Method("Every", &TFuzzSvc::Every).Method("None", &TFuzzSvc::None);
  return cls;
}

// One Core for the whole run; sessions end quickly so that random session ids do not pile up.
inline rest::detail::Core& SharedCore() {
  static rest::detail::Core* core = [] {
    rest::ServerConfig config;
    config.Workers = 2;
    config.SessionTimeout = std::chrono::milliseconds(200);
    auto* c = new rest::detail::Core(config);  // lives until exit: workers may still be ending sessions
    c->AddClass(FuzzClass().Def());
    return c;
  }();
  return *core;
}

// Sends `request` through Core::Handle and waits for the reply; checks that it comes exactly once.
inline rest::detail::Response Handle(rest::detail::Request request) {
  auto promise = std::make_shared<std::promise<rest::detail::Response>>();
  auto future = promise->get_future();
  SharedCore().Handle(
      std::move(request), [promise](rest::detail::Response r) { promise->set_value(std::move(r)); }, nullptr);
  return future.get();  // a second set_value would throw and end the run
}

inline std::vector<std::string_view> Split(std::string_view s, char sep) {
  std::vector<std::string_view> out;
  for (;;) {
    size_t at = s.find(sep);
    out.push_back(s.substr(0, at));
    if (at == std::string_view::npos) return out;
    s.remove_prefix(at + 1);
  }
}

}  // namespace fuzz
