#include "platform/loglimiter.h"

#include "platform/addresslist.h"

namespace {

// The key of the lines of an address past its kMaxReasons reasons.
constexpr char kOtherReasons[] = "\x01";

}  // namespace

LogLimiter::LogLimiter(Clock clock) : clock_(std::move(clock)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
}

void LogLimiter::EndMinutes(std::chrono::steady_clock::time_point now, std::vector<std::string>& lines) {
  while (!order_.empty() && now - order_.front().first >= kWindow) {
    const auto it = minutes_.find(order_.front().second);
    if (it != minutes_.end() && it->second.start == order_.front().first) {
      const Minute& m = it->second;
      if (m.more > 0) lines.push_back(std::to_string(m.more) + " " + m.what + " en el \xC3\xBAltimo minuto");
      if (m.counted) {
        const auto r = reasons_.find(m.address);
        if (r != reasons_.end() && --r->second == 0) reasons_.erase(r);
      }
      minutes_.erase(it);
    }
    order_.pop_front();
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
  if (const auto it = minutes_.find(key); it != minutes_.end()) {
    ++it->second.more;
    return lines;
  }
  const auto r = reasons_.find(address);
  const bool counted = r == reasons_.end() || r->second < kMaxReasons;
  if (!counted) {
    key = address + '\n' + kOtherReasons;
    if (const auto it = minutes_.find(key); it != minutes_.end()) {
      ++it->second.more;
      return lines;
    }
    what = "l\xC3\xADneas m\xC3\xA1s desde " + address;
  }
  if (minutes_.size() < kMaxEntries) {
    if (counted) ++reasons_[address];
    order_.emplace_back(now, key);
    minutes_.emplace(std::move(key), Minute{now, 0, std::move(what), address, counted});
  }
  lines.push_back(std::move(line));
  return lines;
}
