/*
 * Decides which lines a log gets now and which are only counted. Calls come in through Line: under
 * the mutex it first has EndMinutes turn ended minutes into count lines, then either returns the
 * new line and opens a minute for its client and reason, or adds to a running count. The maps hold
 * that state and the two queues say what ends next, so they must change together. No timer runs:
 * counts wait for a later call.
 */
#include "platform/loglimiter.h"

#include <algorithm>

#include "platform/addresslist.h"

namespace {

// The reason of the lines of a reason past kMaxReasons or kMaxKinds.
const std::string kOtherReasons = "\x01";

constexpr char kLastMinute[] = " en el \xC3\xBAltimo minuto";

}  // namespace

LogLimiter::LogLimiter(Clock clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

// Each queue is in time order as long as the clock never runs back, so only the fronts need a
// look. The older front ends first, a client's minute before a crowded one on a tie.
void LogLimiter::EndMinutes(Time now, std::vector<std::string>& lines) {
  for (;;) {
    const bool minute = !order_.empty() && now - order_.front().first >= kWindow;
    const bool crowded = !crowdedOrder_.empty() && now - crowdedOrder_.front().first >= kWindow;
    if (!minute && !crowded) return;
    if (minute && (!crowded || order_.front().first <= crowdedOrder_.front().first)) EndMinute(lines);
    else EndCrowded(lines);
  }
}

void LogLimiter::EndMinute(std::vector<std::string>& lines) {
  const auto it = minutes_.find(order_.front().second);
  if (it != minutes_.end() && it->second.start == order_.front().first) {
    const Minute& m = it->second;
    if (m.more > 0) lines.push_back(std::to_string(m.more) + " " + m.what + kLastMinute);
    if (const auto r = reasons_.find(m.address); r != reasons_.end() && --r->second == 0) reasons_.erase(r);
    // The entry must outlive its last running minute while a crowded minute still counts in it;
    // EndCrowded erases it then.
    if (const auto k = kinds_.find(m.reason); k != kinds_.end() && --k->second.running == 0 && !k->second.crowded)
      kinds_.erase(k);
    minutes_.erase(it);
  }
  order_.pop_front();
}

void LogLimiter::EndCrowded(std::vector<std::string>& lines) {
  const auto k = kinds_.find(crowdedOrder_.front().second);
  if (k != kinds_.end() && k->second.crowded == crowdedOrder_.front().first) {
    Reason& r = k->second;
    std::vector<std::pair<long, const std::string*>> top;
    top.reserve(r.counts.size());
    // These pointers lead into r.counts, so the line has to be built before the swap below empties
    // the map.
    for (const auto& [client, n] : r.counts) top.emplace_back(n, &client);
    const std::size_t named = std::min(kTop, top.size());
    std::partial_sort(top.begin(), top.begin() + long(named), top.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : *a.second < *b.second;
    });
    std::string line = (k->first == kOtherReasons ? std::string("L\xC3\xADneas de otros motivos") : k->first) +
                       ": otros " + std::to_string(r.counts.size()) + " clientes, " + std::to_string(r.lines) +
                       " veces" + kLastMinute;
    if (r.dropped > 0)
      line.append(" (").append(std::to_string(r.dropped)).append(" de clientes que no cupieron en la cuenta)");
    for (std::size_t i = 0; i < named; ++i)
      line += (i == 0 ? "; los que m\xC3\xA1s: " : ", ") + *top[i].second + " (" + std::to_string(top[i].first) + ")";
    lines.push_back(std::move(line));
    // Taken off before the swap, which leaves the size at zero.
    counted_ -= r.counts.size();
    std::unordered_map<std::string, long>().swap(r.counts);  // its memory too
    r.crowded.reset();
    r.lines = r.dropped = 0;
    if (r.running == 0) kinds_.erase(k);
  }
  crowdedOrder_.pop_front();
}

// Returns its argument or kOtherReasons itself, not a copy, because Line tells them apart by
// address. An address with 16 running minutes gets kOtherReasons for a further reason.
const std::string& LogLimiter::KindOf(const std::string& address, const std::string& reason) const {
  if (const auto r = reasons_.find(address); r != reasons_.end() && r->second >= kMaxReasons) return kOtherReasons;
  if (kinds_.size() >= kMaxKinds && !kinds_.count(reason)) return kOtherReasons;
  return reason;
}

void LogLimiter::Count(Reason& r, const std::string& reason, const std::string& address, Time now) {
  if (!r.crowded) {
    r.crowded = now;
    crowdedOrder_.emplace_back(now, reason);
  }
  ++r.lines;
  if (const auto it = r.counts.find(address); it != r.counts.end()) {
    // A client already in the table goes on being counted when it is full; counted_ spans all
    // reasons, so a client in two crowded reasons takes two places.
    ++it->second;
  } else if (counted_ < kMaxEntries) {
    r.counts.emplace(address, 1);
    ++counted_;
  } else {
    ++r.dropped;
  }
}

std::vector<std::string> LogLimiter::Line(const std::string& peer, const std::string& reason, std::string line,
                                          std::string what) {
  const std::string address = CallerKey(peer);
  std::vector<std::string> lines;
  std::lock_guard<std::mutex> lock(mu_);
  const auto now = clock_();
  EndMinutes(now, lines);
  std::string key = address + '\n' + reason;
  // Looked up before any limit, so a client with a running minute keeps its own count even after
  // the reason becomes crowded.
  if (const auto it = minutes_.find(key); it != minutes_.end()) {
    ++it->second.more;
    return lines;
  }
  const std::string& kind = KindOf(address, reason);
  if (&kind == &kOtherReasons) {
    key = address + '\n' + kOtherReasons;
    if (const auto it = minutes_.find(key); it != minutes_.end()) {
      ++it->second.more;
      return lines;
    }
    what = "l\xC3\xADneas m\xC3\xA1s desde " + address;
  }
  Reason& r = kinds_[kind];
  // With ten minutes running, an eleventh client opens the crowded minute. Until that ends, a
  // client whose own minute has run out is counted here too.
  if (r.crowded || r.running >= kFewCallers) {
    Count(r, kind, address, now);
    return lines;
  }
  ++r.running;
  ++reasons_[address];
  order_.emplace_back(now, key);
  minutes_.emplace(std::move(key), Minute{now, 0, std::move(what), address, kind});
  lines.push_back(std::move(line));
  return lines;
}
