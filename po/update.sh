#!/usr/bin/env bash
# Extracts the messages of the program into po/scenario-builder.pot and merges
# them into each language's catalogue (po/LANG.po), with Debian's gettext
# tools. Run it after changing a message; then translate what msgmerge left
# empty or marked fuzzy. With --check, changes nothing and fails when the
# committed template is not the one the code gives.
set -euo pipefail
cd "$(dirname "$0")/.."

check=false
[ "${1:-}" = "--check" ] && check=true

template=$(mktemp)
trap 'rm -f "$template"' EXIT
# tr("...", ...) makes a message, N_("...") marks a table entry. No dates and
# no source lines in the template, so that the same code gives the same bytes.
git ls-files 'src/*.cpp' 'src/*.h' | LC_ALL=C sort | xgettext --files-from=- \
  --language=C++ --from-code=UTF-8 --keyword= --keyword=tr:1 --keyword=N_:1 \
  --add-comments=TRANSLATORS: --no-location --sort-output --no-wrap \
  --package-name=scenario-builder --copyright-holder="the scenario-builder authors" \
  --msgid-bugs-address="the scenario-builder authors" \
  --output="$template"
# xgettext dates the template; the date is no fact of the code.
sed -i 's/^"POT-Creation-Date: .*\\n"$/"POT-Creation-Date: \\n"/' "$template"

if $check; then
  if ! cmp -s "$template" po/scenario-builder.pot; then
    echo "po/scenario-builder.pot is stale: run po/update.sh and commit the catalogues" >&2
    diff -u po/scenario-builder.pot "$template" >&2 || true
    exit 1
  fi
  for po in po/*.po; do
    msgfmt --check --output-file=/dev/null "$po"
  done
  exit 0
fi

cp "$template" po/scenario-builder.pot
for po in po/*.po; do
  msgmerge --quiet --update --backup=none --no-wrap --no-location --sort-output "$po" \
    po/scenario-builder.pot
done
