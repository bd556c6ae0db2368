#!/usr/bin/env bash
# The live preview in a real browser (ci/serve_check.mjs): `serve` on the
# built-in scenario, its page in headless Chromium, the sources edited as an
# author would. Installs Debian's chromium when missing; needs Node 20 or
# later (its WebSocket drives the browser). About 10 s.
#
#   ci/serve_check.sh PROGRAM
#
# SERVE_CHECK_KEEP=DIR keeps the sources and the screenshots in DIR.
set -euo pipefail
exe=$(realpath "${1:?usage: $0 PROGRAM}")
cd "$(dirname "$0")/.."
command -v chromium >/dev/null || {
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends chromium
}
command -v node >/dev/null || { echo "serve check: node is needed" >&2; exit 1; }
[ "$(node -p 'process.versions.node.split(".")[0]')" -ge 20 ] ||
  { echo "serve check: Node 20 or later is needed, not $(node --version)" >&2; exit 1; }
if [ -n "${SERVE_CHECK_KEEP:-}" ]; then
  work=$(realpath -m "$SERVE_CHECK_KEEP")
  rm -rf "$work" && mkdir -p "$work"
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
timeout 300 node --experimental-websocket --no-warnings ci/serve_check.mjs "$exe" "$work"
