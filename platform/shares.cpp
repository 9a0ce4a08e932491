/*
 * Counts the entries each caller holds and decides from those counts alone who must make room. Add
 * and Remove move held_ and total_ together and drop a caller at zero; Admit only reads them, so
 * the table has to report its own changes.
 */
#include "platform/shares.h"

#include <algorithm>

Shares::Verdict Shares::Admit(const std::string& caller, bool bounded, std::size_t spare) const {
  const std::size_t mine = Held(caller);
  if (bounded && bounds_.per_caller > 0 && mine >= bounds_.per_caller) return {GiveWay, caller};
  if (total_ < bounds_.places + spare) return {Take, {}};
  const auto [top, most] = Top();
  // With 4 places full, A holding 3 and B 1, a request from B gives 3 >= 1 + 2 and A gives way; at
  // 2 each, 2 >= 4 fails and B gives up its own.
  if (top && most >= mine + 2) return {GiveWay, *top};
  if (mine == 0) return {GiveWayAny, {}};  // every caller holds one at most
  return {GiveWay, caller};
}

void Shares::Add(const std::string& caller) {
  ++held_[caller];
  ++total_;
}

void Shares::Remove(const std::string& caller) {
  const auto it = held_.find(caller);
  if (it == held_.end()) return;
  --total_;
  if (--it->second == 0) held_.erase(it);
}

std::size_t Shares::Held(const std::string& caller) const {
  const auto it = held_.find(caller);
  return it == held_.end() ? 0 : it->second;
}

// The pointer is to a key inside held_ and lasts until that caller is erased.
std::pair<const std::string*, std::size_t> Shares::Top() const {
  // A scan, only when the table is full: a sorted index would cost every
  // entry's coming and going on the calls' path.
  const std::string* top = nullptr;
  std::size_t most = 0;
  for (const auto& [caller, n] : held_)
    if (n > most) {
      top = &caller;
      most = n;
    }
  return {top, most};
}

std::vector<std::pair<std::string, std::size_t>> Shares::Most(std::size_t n) const {
  std::vector<std::pair<std::string, std::size_t>> all(held_.begin(), held_.end());
  const auto by_most = [](const auto& a, const auto& b) {
    return a.second > b.second || (a.second == b.second && a.first < b.first);
  };
  const std::size_t keep = std::min(n, all.size());
  std::partial_sort(all.begin(), all.begin() + std::ptrdiff_t(keep), all.end(), by_most);
  all.resize(keep);
  return all;
}
