/*
 * Cleans up path texts without touching the disk; only the program's folder is looked up, through
 * /proc.
 */
#include "platform/paths.h"

#include <filesystem>

std::string NativePath(std::string path) {
  std::string out;
  out.reserve(path.size());
  for (char c : path) {
    if (c == '\\') c = '/';
    // Tested after the backslash is turned, so a mixed run such as "\/" collapses too.
    if (c == '/' && !out.empty() && out.back() == '/') continue;
    out.push_back(c);
  }
  return out;
}

std::string PathJoin(const std::string& a, const std::string& b) {
  if (a.empty()) return NativePath(b);
  if (b.empty()) return NativePath(a);
  // A doubled separator at the seam collapses: "/x/" and "/y" give "/x/y".
  return NativePath(a + "/" + b);
}

std::string ProgramFolder() {
  std::error_code ec;
  const std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  if (ec || exe.empty()) return "./";
  return exe.parent_path().string() + "/";
}
