#!/usr/bin/env bash
# Formats C++ sources by .clang-format, in place.
#   scripts/format.sh              every tracked .cpp and .h (a build folder, whatever
#                                  its name, holds none: git ignores it, see CMakeLists.txt)
#   scripts/format.sh FILE...      only these (e.g. the files a change touches:
#                                  scripts/format.sh $(git diff --name-only main -- '*.cpp' '*.h'))
#   scripts/format.sh --check      changes nothing; lists the files that would change, exits 1 if any
# The files go to clang-format in batches, one batch per core at a time.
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
[ ${#files[@]} -eq 0 ] && exit 0
jobs=$(nproc)
# About four batches per job, so that a slow batch does not hold the others up,
# and at most 50 files a run.
per=$(((${#files[@]} + jobs * 4 - 1) / (jobs * 4)))
[ "$per" -gt 50 ] && per=50
if [ $check -eq 0 ]; then
  printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n "$per" clang-format -i
  exit 0
fi
# A batch that is clean as a whole is done in one run; one that is not is
# checked again file by file, which names the files (whatever made a file fail:
# its format, or a file clang-format cannot read).
listed=$(mktemp)
trap 'rm -f "$listed"' EXIT
printf '%s\0' "${files[@]}" | xargs -0 -P "$jobs" -n "$per" bash -c '
  clang-format --dry-run --Werror "$@" >/dev/null 2>&1 && exit 0
  for f in "$@"; do
    clang-format --dry-run --Werror "$f" >/dev/null 2>&1 || printf "%s\n" "$f"
  done
  exit 0' format-batch >"$listed"
[ -s "$listed" ] || exit 0
# In the order they were given.
printf '%s\n' "${files[@]}" | grep -Fx -f "$listed"
exit 1
