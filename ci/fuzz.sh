#!/usr/bin/env bash
# Fuzzes one of the three parsers of the program under AddressSanitizer and
# UndefinedBehaviorSanitizer, with libFuzzer:
#
#   compile  the whole compile of two sources (fuzz/compile_fuzzer, seeds in
#            fuzz/corpus, dictionary fuzz/keywords.dict, checks in
#            fuzz/invariants.h)
#   decode   the decoders of the compiled files and the dump, diff, viewer and
#            decompiler that read them (fuzz/decode_fuzzer, seeds in
#            fuzz/decode_corpus, checks in fuzz/decode_checks.h)
#   lsp      the language server, with streams of client messages
#            (fuzz/lsp_fuzzer, seeds in fuzz/lsp_corpus)
#
#   ci/fuzz.sh SECONDS [compile|decode|lsp]        explore for that long
#   ci/fuzz.sh --runs N [compile|decode|lsp]       the check CI runs
#
# With SECONDS, the fuzzer explores from the committed corpus and from what
# earlier runs on this machine found (kept in build/fuzz/<which>_found/), for
# hours if you like; what it finds new is kept there for the next run.
#
# With --runs, it first runs every input of the committed corpus (the seeds
# and every input that ever broke a property), then N more inputs made from
# them with a fixed seed, from the committed corpus alone: the same inputs on
# every machine, so that a failure in CI is a fault of the change, found again
# by running the same command, and never the luck of the draw.
#
# Fails when the fuzzer finds a crash, a leak, undefined behaviour, a hang or
# a violated property; the input is left in build/fuzz/artifacts/. Mend the
# fault, then copy the input into the committed corpus: the unit tests run
# every input of fuzz/decode_corpus (tests/fuzz/decode_checks_test.cpp), and
# inputs of the compile fuzzer belong in tests/fuzz/invariants_test.cpp too.
#
# Builds the fuzzers with clang in build/fuzz; installs clang and its fuzzer
# runtime from Debian's packages when they are missing.
set -euo pipefail

usage() {
  echo "usage: $0 SECONDS|--runs N [compile|decode|lsp]" >&2
  exit 2
}

mode=time
limit=${1:-60}
if [ "$limit" = --runs ]; then
  mode=runs
  limit=${2:-}
  shift
fi
which=${2:-compile}
case "$limit" in '' | *[!0-9]*) usage ;; esac
case "$which" in
  compile) seeds=corpus ;;
  decode) seeds=decode_corpus ;;
  lsp) seeds=lsp_corpus ;;
  *) usage ;;
esac
cd "$(dirname "$0")/.."
root=$(pwd)
build="$root/build/fuzz"

say() { echo "fuzz $which: $*"; }

# --- Tools -------------------------------------------------------------------

missing=()
command -v cmake >/dev/null || missing+=(cmake make)
command -v clang++ >/dev/null || missing+=(clang)
clang_rt_fuzzer() {
  compgen -G "$(clang++ -print-resource-dir 2>/dev/null)/lib/linux/libclang_rt.fuzzer-x86_64.a" \
    >/dev/null
}
{ command -v clang++ >/dev/null && clang_rt_fuzzer; } || missing+=(libclang-rt-14-dev)
[ -e /usr/include/CLI/CLI.hpp ] || missing+=(libcli11-dev)
[ -e /usr/include/nlohmann/json.hpp ] || missing+=(nlohmann-json3-dev)
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

# --- Build ---------------------------------------------------------------------

cmake -S "$root" -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DSCENARIO_BUILDER_TESTS=OFF -DSCENARIO_BUILDER_FUZZ=ON >/dev/null
cmake --build "$build" --target "${which}_fuzzer" -j2

# --- Run -------------------------------------------------------------------------

options=(-max_len=65536 -timeout=30 -rss_limit_mb=2048 -print_final_stats=1
  -artifact_prefix="$build/artifacts/")
[ "$which" = decode ] || options+=(-dict="$root/fuzz/keywords.dict")
mkdir -p "$build/artifacts"
if [ "$mode" = time ]; then
  # New inputs go to the first corpus directory; the committed one stays as it is.
  found="$build/${which}_found"
  mkdir -p "$found"
  options+=(-max_total_time="$limit" "$found" "$root/fuzz/$seeds")
  say "exploring for $limit s"
else
  # A scratch directory takes what this run finds, so that the next run on
  # this machine starts from the committed corpus again.
  scratch=$(mktemp -d)
  trap 'rm -rf "$scratch"' EXIT
  # libFuzzer counts the corpus's own inputs among its runs.
  inputs=$(find "$root/fuzz/$seeds" -type f | wc -l)
  options+=(-runs=$((inputs + limit)) -seed=1 "$scratch" "$root/fuzz/$seeds")
  say "the committed corpus, then $limit inputs of seed 1"
fi
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
if ! "$build/fuzz/${which}_fuzzer" "${options[@]}"; then
  echo "fuzz $which: FAILED: the input is in $build/artifacts/" >&2
  ls -l "$build/artifacts" >&2
  exit 1
fi
say "no failure"
