#!/usr/bin/env bash
# Self-test of scripts/check-includes.sh: each case adds one file to a small
# clean tree, a git checkout that tracks it, and expects the checker to pass,
# or to fail naming file:line.
#   check_includes_test.sh PATH/TO/check-includes.sh
set -uo pipefail
CHECKER=$1
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT

base() {
  rm -rf "$WORK/tree" && mkdir -p "$WORK/tree"/{platform,foundation,erp/articles,hotel,service,tests}
  echo '#pragma once' >"$WORK/tree/platform/a.h"
  echo '#include "platform/a.h"' >"$WORK/tree/foundation/b.h"
  printf '#include "foundation/b.h"\n#include "platform/a.h"\n' >"$WORK/tree/erp/articles/c.h"
  echo '#include "erp/articles/c.h"' >"$WORK/tree/hotel/d.h"
  echo '#pragma once' >"$WORK/tree/hotel/y.h"
  echo '#include "support/x.h"' >"$WORK/tree/tests/t.cpp"   # tests are not checked
  git -C "$WORK/tree" init -q
}

failures=0
# expect: "ok", or the "file:line" that the checker must name. Any further
# arguments are files made beside it that git does not track, as a build
# folder's: "path" makes an empty file (a CMakeCache.txt), "path=text" one
# holding text (a generated source).
check() {
  local what=$1 file=$2 content=$3 expect=$4 out rc extra
  base
  mkdir -p "$(dirname "$WORK/tree/$file")"
  printf '%b' "$content" >"$WORK/tree/$file"
  git -C "$WORK/tree" add -A
  for extra in "${@:5}"; do
    mkdir -p "$(dirname "$WORK/tree/${extra%%=*}")"
    case "$extra" in
      *=*) printf '%b' "${extra#*=}" >"$WORK/tree/${extra%%=*}" ;;
      *) : >"$WORK/tree/$extra" ;;
    esac
  done
  out=$(bash "$CHECKER" "$WORK/tree" 2>&1); rc=$?
  if [ "$expect" = ok ]; then
    [ $rc -eq 0 ] && [ -z "$out" ] && return
  else
    [ $rc -ne 0 ] && grep -q "^$expect: " <<<"$out" && return
  fi
  echo "FAILED: $what (expected $expect, exit $rc): $out"
  failures=$((failures + 1))
}

check "allowed includes, system headers, a header beside the file" hotel/x.cpp \
  '#include "hotel/x.h"\n#include <vector>\n#include <boost/asio.hpp>\n#include "erp/articles/c.h"\n#include "y.h"\n' ok
check "platform includes a business header" platform/bad.cpp '#include "platform/a.h"\n#include "hotel/d.h"\n' platform/bad.cpp:2
check "the same through angle brackets" platform/bad.h '#include <foundation/b.h>\n' platform/bad.h:1
check "a document base in erp includes customers" erp/documents/documentoventa.h '#include "customers/e.h"\n' ok
check "foundation includes erp, even a document or the seller" foundation/documentoventa.h '#include "erp/articles/c.h"\n' foundation/documentoventa.h:1
check "foundation includes customers" foundation/serie.cpp '\n#include "customers/e.h"\n' foundation/serie.cpp:2
check "business code includes the service" hotel/x.cpp '#include "service/s.h"\n' hotel/x.cpp:1
check "the service includes the test helpers" service/x.cpp '  #  include "tests/support/x.h"\n' service/x.cpp:1
check "a folder without a place in the layers" gadgets/x.cpp '#include "platform/a.h"\n' gadgets/x.cpp:1
check "a bare name with no such file beside it" hotel/x.cpp '#include "nowhere.h"\n' hotel/x.cpp:1
# erp/ is a stack: masters <- articles <- customers <- documents <- receivables <- pos <- invoices.
check "an erp/ subfolder includes the ones below it" erp/invoices/x.cpp \
  '#include "erp/pos/t.h"\n#include "erp/documents/d.h"\n#include "customers/e.h"\n#include "erp/articles/c.h"\n' ok
check "an erp/ subfolder includes one above it" erp/articles/x.cpp '#include "erp/articles/c.h"\n#include "erp/documents/d.h"\n' erp/articles/x.cpp:2
check "customers includes a document" customers/x.cpp '#include "erp/documents/d.h"\n' customers/x.cpp:1
check "the point of sale includes an invoice" erp/pos/x.cpp '#include "erp/invoices/f.h"\n' erp/pos/x.cpp:1
check "an erp/ folder without a place in the stack" erp/misc/x.cpp '#include "platform/a.h"\n' erp/misc/x.cpp:1
check "a relative include, even of an allowed folder" hotel/x.cpp '#include "hotel/y.h"\n#include "../hotel/y.h"\n' hotel/x.cpp:2
check "a relative include beside the file" erp/documents/x.cpp '#include "./../articles/c.h"\n' erp/documents/x.cpp:1
# A build folder, whatever its name and wherever it is, holds generated sources
# that belong to no layer and that git does not track: they are not read, and a
# CMakeCache.txt anywhere (the root for an in-source build, a layer's folder)
# keeps no tracked source from being checked.
check "a build folder's generated source" hotel/x.cpp '#include "platform/a.h"\n' ok out/CMakeCache.txt \
  'out/CMakeFiles/3.25.1/CompilerIdCXX/CMakeCXXCompilerId.cpp=#include "tests/support/x.h"\n'
check "a build folder inside a source folder" hotel/x.cpp '#include "platform/a.h"\n' ok \
  service/cmake-build-debug/CMakeCache.txt 'service/cmake-build-debug/gen/moc_x.cpp=#include "hotel/../x.h"\n'
check "an in-source build: a cache at the root" platform/bad.cpp '#include "hotel/d.h"\n' platform/bad.cpp:1 \
  CMakeCache.txt 'CMakeFiles/3.25.1/CompilerIdCXX/CMakeCXXCompilerId.cpp=#include "tests/support/x.h"\n'
check "a cache in a layer's folder" hotel/x.cpp '#include "service/s.h"\n' hotel/x.cpp:1 hotel/CMakeCache.txt
check "a folder holding a cache file of another name is checked" out/x.cpp '#include "platform/a.h"\n' out/x.cpp:1 \
  out/CMakeCache.txt.bak

[ $failures -eq 0 ] && echo "all cases passed"
exit $((failures > 0))
