#!/usr/bin/env bash
# Checks that every #include of the sources follows the layers of
# docs/ARCHITECTURE.md. No build needed; runs in well under a second.
#
#   scripts/check-includes.sh          checks this checkout
#   scripts/check-includes.sh ROOT     checks the tree below ROOT (the self-test uses this)
#
# Prints "file:line: rule broken" for each offending include and exits 1 when
# there is one; exits 0 when the tree is clean. tests/, bench/ and fuzz/ may
# include anything and are not checked.
set -euo pipefail

ROOT=${1:-"$(dirname "$0")/.."}
cd "$ROOT"

# The folders each top-level folder may include besides itself. A folder that is
# not listed here is an error: a new folder gets its place in the layers first.
RULES='
cmake:
platform:
schema:platform
foundation:platform
customers:platform foundation erp
erp:platform foundation customers
hotel:platform foundation customers erp
channel:platform foundation customers erp hotel
api:platform foundation customers erp hotel channel
service:platform foundation customers erp hotel channel api schema
components:platform foundation
config_app:platform foundation components updater
updater:platform foundation components
restclient:platform
'

mapfile -d '' files < <(find . \( -path ./.git -o -path './build*' -o -path ./tests -o -path ./bench \
                                   -o -path ./fuzz -o -path ./demo-data \) -prune \
                                -o -type f \( -name '*.h' -o -name '*.hpp' -o -name '*.cpp' \) -print0 | sort -z)
[ ${#files[@]} -eq 0 ] && exit 0

awk -v rules="$RULES" '
BEGIN {
  n = split(rules, lines, "\n")
  for (i = 1; i <= n; i++) {
    if (lines[i] == "") continue
    split(lines[i], kv, ":")
    known[kv[1]] = 1
    m = split(kv[2], deps, " ")
    for (j = 1; j <= m; j++) allowed[kv[1], deps[j]] = 1
    text[kv[1]] = kv[2] == "" ? "nothing outside itself" : kv[2]
  }
  bad = 0
}
function report(line, why) {
  printf "%s:%d: %s\n", file, line, why
  bad = 1
}
FNR == 1 {
  file = substr(FILENAME, 3)                       # drop "./"
  folder = file; sub(/\/.*/, "", folder)
  dir = file; sub(/\/[^\/]*$/, "", dir)
  if (file !~ /\//) { report(1, "source file outside the source folders"); nextfile }
  if (!(folder in known)) { report(1, "folder " folder "/ has no place in the layers (scripts/check-includes.sh)"); nextfile }
}
/^[ \t]*#[ \t]*include[ \t]*["<]/ {
  inc = $0
  sub(/^[ \t]*#[ \t]*include[ \t]*/, "", inc)
  quoted = substr(inc, 1, 1) == "\""
  name = substr(inc, 2); sub(/[">].*/, "", name)
  if (name !~ /\//) {
    # A bare name: a header beside the including file (only quoted), the
    # generated version header of platform/, or a system header (<...>).
    if (!quoted) next
    if (folder == "platform" && name == "build_version.h") next
    if ((getline tmp < (dir "/" name)) >= 0) { close(dir "/" name); next }
    report(FNR, "#include \"" name "\": name project headers from the source root (folder/file.h)")
    next
  }
  target = name; sub(/\/.*/, "", target)
  if (target == "tests" || target == "bench" || target == "fuzz") {
    report(FNR, "#include \"" name "\": only tests, benchmarks and fuzzers include " target "/")
    next
  }
  if (!(target in known)) next                     # <boost/...>, <nlohmann/...>
  if (target == folder || allowed[folder, target]) next
  report(FNR, "#include \"" name "\": " folder "/ may include " text[folder])
}
END { exit bad }
' "${files[@]}"
