#pragma once
// Internal to the REST transport: the wire format (text to value, results,
// errors) without any HTTP. Declared here so that the transport and its tests
// share it; nothing outside platform/rest includes it.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/datetime.h"
#include "platform/rest/server.h"

namespace rest::wire {

// "%XX" decoded; a '%' not followed by two hex digits stays as it is; '+' stays '+'.
std::string PercentDecode(std::string_view s);

// Text to value. An empty text is zero (false, the zero date); anything else
// that does not convert throws EConvertError.
int64_t ParseInteger(std::string_view s, int64_t min, int64_t max);
double ParseDouble(std::string_view s);  // "." or "," as decimal separator
bool ParseBool(std::string_view s);      // true/false in any case, 1/0
// yyyy-mm-dd, yyyy-mm-dd hh:nn:ss[.zzz], yyyy-mm-ddThh:nn:ss[.zzz], dd/mm/yyyy[ hh:nn:ss]
TDateTime ParseDateTime(std::string_view s);

// Client JSON (request bodies, JSON parameters, rest::Json::Parse) is parsed
// with these bounds, checked while parsing: no value nested deeper than
// kMaxJsonDepth, and no more than kMaxJsonCost bytes (estimated) of parsed values,
// several times what a sane body of the 8 MiB limit needs (a flat array of
// a million numbers costs 16 MB) but far less than 8 MiB of "[[],[],...".
constexpr size_t kMaxJsonDepth = 512;
constexpr size_t kMaxJsonCost = 96u << 20;
// After a call whose body was this large, the free memory of malloc's arenas
// goes back to the system (see Execute). Blocks of this size and more are
// mapped apart (glibc's mmap threshold is fixed instead of following the
// largest block freed), and each arena keeps up to kKeepFree free at its top
// instead of handing it back after every large reply; see KeepFreedMemory.
constexpr size_t kTrimAfterBody = 1u << 20;
constexpr size_t kKeepFree = 4u << 20;
// Sets the allocator as above, once per process; the server calls it when it
// starts.
void KeepFreedMemory();
// Hands the free pages of every malloc arena back to the system (a burst of
// connections leaves many behind). Takes each arena's lock in turn: call it
// off the I/O threads, and rarely. What the arena of a thread other than the
// main one keeps free at its top (up to kKeepFree each, where the replies of
// a flood end up) stays all the same: until KeepArenaTopsAgain, each thread
// that calls GiveBackOwnArenaTop hands its arena's back too.
void GiveBackFreedMemory();
// On the thread whose arena it is; cheap (a block of 64 KiB taken and freed).
void GiveBackOwnArenaTop();
// Once every thread asked has called GiveBackOwnArenaTop: the arenas keep up
// to kKeepFree at their top again.
void KeepArenaTopsAgain();

enum class JsonStatus { Ok, Invalid, TooDeep, TooLarge };
// Parses `text` into `out` (null unless Ok). Numbers out of a double's range,
// too large or too small (1e-400), are Invalid.
JsonStatus ParseJson(std::string_view text, nlohmann::ordered_json& out);
// "is not valid JSON", "is nested too deeply", ...: what went wrong, without the text.
const char* JsonStatusText(JsonStatus s);

// {"error":"<message>"}
std::string ErrorBody(const std::string& message);
// {"result":["<text>"]}: the reply of a call whose only result is `text`.
std::string TextReplyBody(const std::string& text);

struct Reply {
  int status = 200;
  std::string body;
};

// Runs `method` on `instance` with the decoded path parameters and the request
// body and builds the reply: 200 {"result":[...]} or 500 {"error":...}; an
// exception is also reported through `on_error` with its message.
Reply Execute(const detail::MethodFn& method, void* instance, std::vector<std::string> params, std::string_view body,
              const std::function<void(const std::string&)>& on_error);

}  // namespace rest::wire
