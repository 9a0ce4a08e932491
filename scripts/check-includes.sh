#!/usr/bin/env bash
# Checks that every #include of the sources follows the layers of
# docs/ARCHITECTURE.md. No build needed; runs in well under a second.
#
#   scripts/check-includes.sh          checks this checkout
#   scripts/check-includes.sh ROOT     checks the tree below ROOT (the self-test uses this)
#
# Prints "file:line: rule broken" for each offending include and exits 1 when
# there is one; exits 0 when the tree is clean. It reads the sources git tracks
# below ROOT (a new file is checked once it is added), so a build folder's
# generated sources, which git leaves out, are never read, wherever the build
# folder is (the root itself for an in-source build). tests/, bench/ and fuzz/
# may include anything and are not checked.
set -euo pipefail

ROOT=${1:-"$(dirname "$0")/.."}
cd "$ROOT"

# The folders each folder may include besides itself. A folder that is not
# listed here is an error: a new folder gets its place in the layers first.
# erp/ is a stack of its own, with customers/ inside it, and has one key per
# subfolder (erp/documents); naming erp on the right allows all of them.
RULES='
cmake:
platform:
schema:platform
foundation:platform
erp/masters:platform foundation
erp/articles:platform foundation erp/masters
customers:platform foundation erp/masters erp/articles
erp/documents:platform foundation erp/masters erp/articles customers
erp/receivables:platform foundation erp/masters erp/articles customers erp/documents
erp/pos:platform foundation erp/masters erp/articles customers erp/documents erp/receivables
erp/invoices:platform foundation erp/masters erp/articles customers erp/documents erp/receivables erp/pos
hotel:platform foundation customers erp
channel:platform foundation customers erp hotel
api:platform foundation customers erp hotel channel
service:platform foundation customers erp hotel channel api schema
components:platform foundation
config_app:platform foundation components updater
updater:platform foundation components
restclient:platform
'

# Upward includes of the erp/ stack that are still to go, one "file include"
# a line: each is let through in that file only. A line whose file no longer has
# its include is an error, so the list only shrinks; never add to it.
PENDING='
'

# The tracked sources, those a checkout has on disk (a file deleted but not yet
# committed is passed over).
if ! git rev-parse --is-inside-work-tree >/dev/null 2>&1; then
  echo "check-includes.sh: $PWD is not a git checkout; it checks the sources git tracks" >&2
  exit 2
fi
files=()
while IFS= read -r -d '' f; do
  case "$f" in tests/* | bench/* | fuzz/*) continue ;; esac
  [ -f "$f" ] && files+=("./$f")
done < <(git ls-files -z --cached -- '*.h' '*.hpp' '*.cpp' | sort -z)
[ ${#files[@]} -eq 0 ] && exit 0

awk -v rules="$RULES" -v pending="$PENDING" '
BEGIN {
  n = split(rules, lines, "\n")
  for (i = 1; i <= n; i++) {
    if (lines[i] == "") continue
    split(lines[i], kv, ":")
    known[kv[1]] = 1
    if (kv[1] ~ /\//) { top = kv[1]; sub(/\/.*/, "", top); stacked[top] = 1 }
    m = split(kv[2], deps, " ")
    for (j = 1; j <= m; j++) allowed[kv[1], deps[j]] = 1
    text[kv[1]] = kv[2] == "" ? "nothing outside itself" : kv[2]
  }
  n = split(pending, lines, "\n")
  for (i = 1; i <= n; i++) if (lines[i] != "") { split(lines[i], kv, " "); waiting[kv[1], kv[2]] = 1 }
  bad = 0
}
# The layer of a path: its top-level folder, or its first two folders below a
# folder with a stack of its own (erp/documents/x.h -> erp/documents).
function layer(path,    top, rest) {
  top = path; sub(/\/.*/, "", top)
  if (!(top in stacked)) return top
  rest = substr(path, length(top) + 2)
  if (rest !~ /\//) return top
  sub(/\/.*/, "", rest)
  return top "/" rest
}
function report(line, why) {
  printf "%s:%d: %s\n", file, line, why
  bad = 1
}
FNR == 1 {
  file = substr(FILENAME, 3)                       # drop "./"
  folder = layer(file)
  dir = file; sub(/\/[^\/]*$/, "", dir)
  if (file !~ /\//) { report(1, "source file outside the source folders"); nextfile }
  if (!(folder in known)) { report(1, "folder " folder "/ has no place in the layers (scripts/check-includes.sh)"); nextfile }
}
/^[ \t]*#[ \t]*include[ \t]*["<]/ {
  inc = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", inc)
  quoted = substr(inc, 1, 1) == "\""
  name = substr(inc, 2); sub(/[">].*/, "", name)
  if (quoted && name ~ /\.\./) {
    report(FNR, "#include \"" name "\": relative include; name project headers from the source root (folder/file.h)")
    next
  }
  if (name !~ /\//) {
    # A bare name: a header beside the including file (only quoted), the
    # generated version header of platform/, or a system header (<...>).
    if (!quoted) next
    if (folder == "platform" && name == "build_version.h") next
    if ((getline tmp < (dir "/" name)) >= 0) { close(dir "/" name); next }
    report(FNR, "#include \"" name "\": name project headers from the source root (folder/file.h)")
    next
  }
  target = layer(name)
  if (target == "tests" || target == "bench" || target == "fuzz") {
    report(FNR, "#include \"" name "\": only tests, benchmarks and fuzzers include " target "/")
    next
  }
  top = target; sub(/\/.*/, "", top)
  if (top in stacked && !(target in known)) {
    report(FNR, "#include \"" name "\": " target "/ has no place in the layers (scripts/check-includes.sh)")
    next
  }
  if (!(target in known)) next                     # <boost/...>, <nlohmann/...>
  if (target == folder || allowed[folder, target] || allowed[folder, top]) next
  if ((file, name) in waiting) { seen[file, name] = 1; next }
  report(FNR, "#include \"" name "\": " folder "/ may include " text[folder])
}
END {
  for (k in waiting) {           # a listed file that is not there (the self-test trees) is passed over
    if (k in seen) continue
    split(k, kv, SUBSEP)
    if ((getline tmp < kv[1]) < 0) continue
    close(kv[1])
    printf "%s: #include \"%s\" is gone: remove its line from PENDING (scripts/check-includes.sh)\n", kv[1], kv[2]
    bad = 1
  }
  exit bad
}
' "${files[@]}"
