#!/usr/bin/env bash
# The VS Code extension (editors/vscode): installs its npm packages as the
# lock file pins them, compiles it with tsc against @types/vscode, tests the
# grammar under vscode-textmate and vscode-oniguruma (the engine VS Code uses)
# and the extension's own code against the real program, packs the .vsix
# with vsce and requires `vsce ls` to list exactly the files it must hold.
# The preview is tested both ways: offered and started with the program, a
# build with the HTTP server, and not offered by a build without it, which
# this script builds in build/vscode-without-server/ unless given.
#
#   ci/vscode_check.sh LINUX_EXECUTABLE [WITHOUT_SERVER]
#       e.g. build/test/bin/scenario-builder
#
# Leaves build/vscode/scenario-builder-VERSION.vsix, which the Windows
# packages ship (ci/windows_check.sh). Needs Node 20 and npm.
set -euo pipefail

if [ $# -lt 1 ] || [ $# -gt 2 ] || [ ! -x "$1" ]; then
  echo "usage: $0 LINUX_EXECUTABLE [WITHOUT_SERVER]" >&2
  exit 2
fi
program=$(realpath "$1")
cd "$(dirname "$0")/.."
root=$(pwd)
fail() {
  echo "vscode check: FAILED: $*" >&2
  exit 1
}
say() { echo "vscode check: $*"; }
started=$(date +%s)

# The program built without the HTTP server, as a build where the library is
# missing would be. A debug build: it only has to answer, and it compiles
# in less time.
if [ $# -eq 2 ]; then
  without_server=$(realpath "$2")
else
  without_build="$root/build/vscode-without-server"
  cmake -S "$root" -B "$without_build" -DCMAKE_BUILD_TYPE=Debug -DSCENARIO_BUILDER_TESTS=OFF \
    -DSCENARIO_BUILDER_SERVE_LIBRARY=OFF >/dev/null
  cmake --build "$without_build" -j2 --target scenario-builder >"$without_build.log" 2>&1 ||
    fail "the build without the HTTP server: $(tail -30 "$without_build.log")"
  without_server="$without_build/bin/scenario-builder"
fi

{ command -v node && command -v npm; } >/dev/null || fail "node and npm are needed"
[ "$(node -p 'process.versions.node.split(".")[0]')" -ge 20 ] || fail "Node 20 or later is needed, not $(node --version)"

version=$(sed -n 's/^project(scenario_builder VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
cd editors/vscode
[ "$(node -p 'require("./package.json").version')" = "$version" ] ||
  fail "package.json's version is not the program's ($version)"

# --ignore-scripts: no package gets to run code or fetch a binary while it
# installs; esbuild finds its binary in its platform package all the same.
npm ci --ignore-scripts --prefer-offline --no-audit --no-fund --loglevel=error

out="$root/build/vscode"
mkdir -p "$out"
vsix="$out/scenario-builder-$version.vsix"
rm -f "$vsix"
# vsce runs the build first (vscode:prepublish): tsc against @types/vscode,
# which fails on any error, then the bundle. The bundle carries the npm
# packages: none goes into the .vsix as it is.
npx vsce package --no-dependencies --allow-missing-repository -o "$vsix" >"$out/vsce.log" 2>&1 ||
  fail "vsce package: $(cat "$out/vsce.log")"
# The tests read the compiled code (out/) that the build left.
SCENARIO_BUILDER="$program" SCENARIO_BUILDER_WITHOUT_SERVER="$without_server" node --test --test-reporter=spec test/*.test.mjs
npx vsce ls --no-dependencies </dev/null 2>"$out/vsce-ls.err" | LC_ALL=C sort >"$out/vsix-files.txt" ||
  fail "vsce ls: $(cat "$out/vsce-ls.err")"
diff -u test/vsix-files.txt "$out/vsix-files.txt" ||
  fail "the .vsix holds other files than test/vsix-files.txt lists"
say "$(basename "$vsix"): $(wc -l <"$out/vsix-files.txt") files, $(stat -c %s "$vsix") bytes, in build/vscode/"
say "passed in $(($(date +%s) - started)) s"
