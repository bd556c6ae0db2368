#!/usr/bin/env bash
# The language server from a real client: Neovim, headless, drives
# `scenario-builder lsp` through tests/lsp/neovim_check.lua, again in an
# Italian session through tests/lsp/neovim_italian_check.lua, and
# `scenario-builder lsp --preview` on the built-in sources through
# tests/lsp/neovim_preview_check.lua (an unsaved edit and the cursor's row
# in the preview's data, fetched with curl), each with the configuration of
# docs/editors.md. Installs Debian's neovim and curl when missing.
#
#   ci/neovim_lsp_check.sh PROGRAM
set -euo pipefail

exe=$(realpath "${1:?usage: $0 PROGRAM}")
cd "$(dirname "$0")/.."
missing=()
command -v nvim >/dev/null || missing+=(neovim)
command -v curl >/dev/null || missing+=(curl)
if [ ${#missing[@]} -gt 0 ]; then
  apt-get update
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}"
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf '%s\n' '[generale]' 'lunghezza percorso,    40000' '[pendenze]' \
  'pendnza,  100,  2' 'pendenza,  12000, -6' '[fine]' >"$work/T_linea.txt"
printf '%s\n' '[generale]' 'velocita,  0,  80' 'segnale,  3200,  2, 2, 3,  1, 1,  2, 2, 1, 1,  0' \
  '[fine]' >"$work/T_1-.txt"

SB_EXE="$exe" SB_DIR="$work" timeout 120 \
  nvim --headless --clean -n -c "luafile tests/lsp/neovim_check.lua"

# The same client in an Italian session: Neovim takes its language of
# messages (`v:lang`) from the environment, with or without the locale
# installed, and the configuration passes it as the client's `locale`.
mkdir "$work/it"
cp "$work/T_linea.txt" "$work/T_1-.txt" "$work/it/"
env -u LC_ALL -u LANGUAGE LANG=it_IT.UTF-8 LC_MESSAGES=it_IT.UTF-8 SB_EXE="$exe" \
  SB_DIR="$work/it" timeout 120 \
  nvim --headless --clean -n -c "luafile tests/lsp/neovim_italian_check.lua"

# The preview of the buffers, on the built-in sources. Neovim's LSP log,
# where the server's announcement goes, is kept in the scratch folder.
"$exe" sources -o "$work/preview" >/dev/null
SB_EXE="$exe" SB_PREVIEW_DIR="$work/preview" XDG_CACHE_HOME="$work/cache" timeout 120 \
  nvim --headless --clean -n -c "luafile tests/lsp/neovim_preview_check.lua"
