#!/usr/bin/env bash
# Formats C++ sources by .clang-format, in place.
#   scripts/format.sh              every tracked .cpp and .h
#   scripts/format.sh FILE...      only these (e.g. the files a change touches:
#                                  scripts/format.sh $(git diff --name-only main -- '*.cpp' '*.h'))
#   scripts/format.sh --check      changes nothing; lists the files that would change, exits 1 if any
set -euo pipefail
cd "$(dirname "$0")/.."
command -v clang-format >/dev/null || { echo "clang-format is missing (apt-get install clang-format)" >&2; exit 2; }
check=0
if [ "${1:-}" = "--check" ]; then
  check=1
  shift
fi
if [ $# -gt 0 ]; then
  files=("$@")
else
  mapfile -t files < <(git ls-files '*.cpp' '*.h')
fi
if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -n 50 clang-format -i
  exit 0
fi
changed=0
for f in "${files[@]}"; do
  if ! clang-format --dry-run --Werror "$f" >/dev/null 2>&1; then
    echo "$f"
    changed=1
  fi
done
exit $changed
