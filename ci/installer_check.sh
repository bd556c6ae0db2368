#!/usr/bin/env bash
# The Windows installer under Wine, as an administrator and as a user would
# run it from a script:
#
# - for all users: a silent install (/S) puts the files of the Windows zip,
#   byte for byte, into Program Files, the folder on the machine's PATH (a new
#   `wine cmd` finds `scenario-builder --version` through it, where before the
#   install it found nothing), a Start menu entry for the docs and the
#   uninstall key; the one-shot run of the installed .exe leaves the same six
#   files as the Linux program; the installed console program's language
#   server answers over pipes as the Linux program does, byte for byte; the
#   silent uninstall that the uninstall key names leaves no file, no
#   shortcut, no key, and the PATH as it was;
# - for the current user (/CurrentUser) with a PATH of their own that holds an
#   unexpanded variable: the folder is added at its end and taken off again,
#   the rest of the value kept as it was, to the byte;
# - with a user PATH too long for the installer's strings: neither the install
#   nor the uninstall writes it (a value cut short would lose folders); this
#   install goes into a folder given with /D=;
# - in Italian, for a user whose Wine speaks Italian (an Italian locale): the
#   installer's first page, whose picture is kept, and its window are in
#   Italian, and a cancel there installs nothing; the install for the current
#   user names the docs' Start menu entry in Italian and points it at the
#   Italian pages, and an uninstall in English removes it all the same.
#
#   ci/installer_check.sh INSTALLER ZIP_FOLDER LINUX_RUN_FOLDER LINUX_EXECUTABLE [PICTURES]
#
# ci/windows_check.sh calls it with its Wine prefix and display running
# (WINEPREFIX and DISPLAY exported); ZIP_FOLDER is the unpacked zip's folder,
# LINUX_RUN_FOLDER the files of the Linux program's one-shot run.
set -euo pipefail

installer=$1 zip_dir=$2 linux_dir=$3 linux_exe=$4 shots=${5:-}
wine=/usr/lib/wine/wine64
wineserver=/usr/lib/wine/wineserver
: "${WINEPREFIX:?run from ci/windows_check.sh}"
# No desktop entries on the machine for the shortcuts the installer makes.
export WINEDLLOVERRIDES="${WINEDLLOVERRIDES:-};winemenubuilder.exe=d"

fail() {
  echo "installer check: FAILED: $*" >&2
  exit 1
}
say() { echo "installer check: $*"; }

started=$(date +%s)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
drive_c="$WINEPREFIX/drive_c"
env_all='HKLM\SYSTEM\CurrentControlSet\Control\Session Manager\Environment'
env_user='HKCU\Environment'

# The data and the type of a registry value, as "TYPE DATA"; fails when
# the value is not there.
reg_value() {  # KEY NAME
  local out
  out=$("$wine" reg query "$1" /v "$2" 2>/dev/null | tr -d '\r') || return 1
  sed -n "s/^ *$2 *\(REG_[A-Z_]*\) *\(.*\)$/\1 \2/p" <<<"$out" | grep . || return 1
}
key_exists() { "$wine" reg query "$1" >/dev/null 2>&1; }

# What `scenario-builder --version` says in a new `wine cmd` started in an
# empty folder, so that only the PATH can find the program; its exit status
# is that of the command.
version_from_cmd() {
  local dir="$scratch/cmd.$RANDOM"
  mkdir -p "$dir"
  "$wineserver" -w
  (cd "$dir" && timeout 120 "$wine" cmd /c 'scenario-builder --version > version.txt 2> error.txt') >/dev/null 2>&1 ||
    return 1
  tr -d '\r' <"$dir/version.txt"
}

# Runs the uninstaller as the uninstall key names it for a silent uninstall.
uninstall() {  # KEY
  local quiet exe args
  quiet=$(reg_value "$1" QuietUninstallString) || fail "$1 has no QuietUninstallString"
  quiet=${quiet#REG_SZ }
  exe=$(sed -n 's/^"\([^"]*\)".*/\1/p' <<<"$quiet")
  read -r -a args <<<"${quiet#\""$exe"\"}"
  [[ " ${args[*]} " == *" /S "* ]] || fail "the QuietUninstallString is not silent: $quiet"
  timeout 300 "$wine" "$exe" "${args[@]}" || fail "$quiet ended with status $?"
  # The uninstaller goes on from a copy of itself in the temporary folder.
  "$wineserver" -w
}

install() {  # ARGUMENTS...
  local started
  started=$(date +%s%N)
  timeout 300 "${in_locale[@]}" "$wine" "$installer" "$@" || fail "$(basename "$installer") $* ended with status $?"
  "$wineserver" -w
  say "$(basename "$installer") $*: $((($(date +%s%N) - started) / 1000000)) ms"
}

# The folder on this machine of a Windows path.
unix_path() { "$wine" winepath -u "$1" 2>/dev/null | tr -d '\r'; }

# Wine takes the language of a program's interface from the process's
# LC_MESSAGES, which must be a locale the C library has: one is compiled
# into the scratch folder when the machine has none. install() runs the
# installer in the locale in_locale gives, the check's own when it is empty.
in_locale=()
italian=(env -u LC_ALL -u LC_MESSAGES -u LANGUAGE LANG=it_IT.UTF-8)
if ! locale -a 2>/dev/null | grep -qix 'it_IT\.utf-\?8'; then
  mkdir -p "$scratch/locale"
  localedef -i it_IT -f UTF-8 "$scratch/locale/it_IT.UTF-8" >/dev/null 2>&1 ||
    [ -e "$scratch/locale/it_IT.UTF-8/LC_MESSAGES" ] || fail "localedef could not make an Italian locale"
  italian+=("LOCPATH=$scratch/locale")
fi

uninstall_key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\scenario-builder'
settings_key='HKLM\Software\scenario-builder'
start_menu="$drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/scenario-builder documentation.lnk"
installed="$drive_c/Program Files/scenario-builder"
expected_version=$("$linux_exe" --version)
# The version the installer's title names: the second word of --version.
version_number=$(sed -n '1s/^scenario-builder \([^ ]*\).*/\1/p' <<<"$expected_version")

# --- In Italian: the first page ---------------------------------------------------

# The installer as an Italian administrator starts it: its window has the
# Italian title, and its first page is pictured. Escape and the default
# answer to "Sei sicuro...?" cancel it, which installs nothing (the checks
# before the install below).
("${italian[@]}" timeout 120 "$wine" "$installer" >/dev/null 2>&1) &
gui_pid=$!
caption="Installazione di scenario-builder $version_number"
window=""
for _ in $(seq 1 300); do
  window=$(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null | head -1) || true
  [ -n "$window" ] && break
  kill -0 "$gui_pid" 2>/dev/null || fail "the installer in Italian ended without a window titled $caption"
  sleep 0.1
done
[ -n "$window" ] || fail "no installer window titled $caption: $(xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | sort -u | tr '\n' ' ')"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
picture="${shots:-$scratch}/installer_it.png"
import -window root "$picture"
drawn=$(/usr/bin/convert "$picture" -crop "${WIDTH}x${HEIGHT}+${X}+${Y}" +repage -colorspace Gray -threshold 50% -negate \
  -format '%[fx:round(mean*w*h)]' info:)
[ "$drawn" -ge 500 ] || fail "the installer's first page shows $drawn dark pixels: is it drawn?"
say "in Italian: the installer's window is titled \"$caption\", its first page ${WIDTH} x ${HEIGHT} with $drawn dark pixels ($picture)"
xdotool key --window "$window" Escape 2>/dev/null || true
for _ in $(seq 1 100); do
  kill -0 "$gui_pid" 2>/dev/null || break
  for box in $(xdotool search --onlyvisible --name "^$caption\$" 2>/dev/null); do
    [ "$box" = "$window" ] || xdotool key --window "$box" Return 2>/dev/null || true
  done
  sleep 0.2
done
gui_rc=0
wait "$gui_pid" || gui_rc=$?
# NSIS ends with status 1 when the user cancels.
[ "$gui_rc" -eq 1 ] || fail "the installer in Italian, cancelled, ended with status $gui_rc"
"$wineserver" -w

# --- For all users ------------------------------------------------------------

path_before=$(reg_value "$env_all" Path) || fail "the machine has no PATH"
! version_from_cmd >/dev/null || fail "scenario-builder is found before the install"
[ ! -e "$installed" ] || fail "$installed is there before the install"

install /S

# The files of the zip, each byte for byte, and the uninstaller beside them.
diff <(cd "$zip_dir" && find . -type f | LC_ALL=C sort) \
  <(cd "$installed" && find . -type f ! -name scenario-builder-uninstall.exe | LC_ALL=C sort) >"$scratch/files.diff" ||
  fail "the installed files are not the zip's:"$'\n'"$(cat "$scratch/files.diff")"
while IFS= read -r f; do
  cmp "$zip_dir/$f" "$installed/$f" || fail "$f differs from the zip's"
done < <(cd "$zip_dir" && find . -type f)
[ -f "$installed/scenario-builder-uninstall.exe" ] || fail "no uninstaller"
ls "$installed"/*.vsix >/dev/null 2>&1 || fail "no VS Code extension installed"
say "installed $(cd "$installed" && find . -type f | wc -l) files into C:\\Program Files\\scenario-builder, those of the zip byte for byte and the uninstaller"

[ -f "$start_menu" ] || fail "no Start menu entry for the docs"
for name in DisplayName DisplayVersion Publisher UninstallString QuietUninstallString InstallLocation; do
  reg_value "$uninstall_key" "$name" >/dev/null || fail "the uninstall key has no $name"
done
say "Apps and Features: $(reg_value "$uninstall_key" DisplayName | cut -d' ' -f2-) $(reg_value "$uninstall_key" DisplayVersion | cut -d' ' -f2-), uninstalled by $(reg_value "$uninstall_key" UninstallString | cut -d' ' -f2-)"

path_after=$(reg_value "$env_all" Path)
[ "$path_after" = "$path_before;C:\\Program Files\\scenario-builder" ] ||
  fail "the machine's PATH is $path_after"
version=$(version_from_cmd) || fail "a new wine cmd does not find scenario-builder through the PATH"
[ "$version" = "$expected_version" ] || fail "scenario-builder --version in a new wine cmd says $version"
say "a new wine cmd finds scenario-builder through the PATH: $(head -1 <<<"$version")"

# The language server of the installed console program, over pipes, as the
# VS Code extension starts it on Windows: the Linux program's answers, byte
# for byte, framed as LSP requires (ci/lsp_frames.mjs; ci/windows_check.sh
# says more).
frames="$(cd "$(dirname "$0")" && pwd)/lsp_frames.mjs"
node "$frames" session "$scratch/lsp.in"
"$linux_exe" lsp <"$scratch/lsp.in" >"$scratch/lsp-linux.out" 2>/dev/null || fail "the Linux program's lsp failed"
lsp_rc=0
# shellcheck disable=SC2002 # a pipe, not a file, is the program's input
cat "$scratch/lsp.in" | (cd "$scratch" && timeout 60 "$wine" "$installed/scenario-builder.com" lsp 2>"$scratch/lsp.err") |
  cat >"$scratch/lsp.out" || lsp_rc=$?
[ "$lsp_rc" -eq 0 ] || fail "the installed scenario-builder.com lsp ended with status $lsp_rc: $(cat "$scratch/lsp.err")"
node "$frames" check "$scratch/lsp.out" 1,2,null,3 >/dev/null ||
  fail "the installed scenario-builder.com lsp's answers are not framed as LSP requires"
cmp "$scratch/lsp-linux.out" "$scratch/lsp.out" || fail "the installed scenario-builder.com lsp's answers differ from the Linux program's"
say "the installed scenario-builder.com serves the language over pipes: $(stat -c %s "$scratch/lsp.out") bytes of answers, framed as LSP requires, the Linux program's byte for byte"

# The one-shot run of the installed program, in its own folder.
(cd "$scratch" && timeout 120 "$wine" "$installed/scenario-builder.exe") || fail "the installed program's one-shot run failed"
"$wineserver" -w
n=0
while IFS= read -r f; do
  cmp "$linux_dir/$f" "$installed/$f" || fail "the installed program's $f differs from the Linux run's"
  n=$((n + 1))
done < <(cd "$linux_dir" && find . -type f ! -name 'scenario-builder*')
[ "$n" -eq 6 ] || fail "the Linux run left $n files, not 6"
say "the installed scenario-builder.exe's one-shot run: $n files, byte for byte the same as on Linux"
# They are the run's, not the installation's: the uninstaller would keep
# them, and the folder with them.
(cd "$linux_dir" && find . -type f ! -name 'scenario-builder*' -print0) | (cd "$installed" && xargs -0 rm --)

uninstall "$uninstall_key"
[ ! -e "$installed" ] || fail "the uninstall left $(cd "$installed" && find . | head -5)"
[ ! -e "$start_menu" ] || fail "the uninstall left the Start menu entry"
! key_exists "$uninstall_key" || fail "the uninstall left the uninstall key"
! key_exists "$settings_key" || fail "the uninstall left $settings_key"
[ "$(reg_value "$env_all" Path)" = "$path_before" ] || fail "the machine's PATH is $(reg_value "$env_all" Path) after the uninstall"
! version_from_cmd >/dev/null || fail "scenario-builder is still found after the uninstall"
say "silent uninstall: no file, no Start menu entry, no key left, the machine's PATH as before"

# --- For the current user, with a PATH of their own -------------------------------

# Installed in Italian, uninstalled in English.
user_path='C:\Tools;%USERPROFILE%\bin'
"$wine" reg add "$env_user" /v Path /t REG_EXPAND_SZ /d "$user_path" /f >/dev/null
in_locale=("${italian[@]}")
install /S /CurrentUser
in_locale=()
user_key='HKCU\Software\Microsoft\Windows\CurrentVersion\Uninstall\scenario-builder'
folder=$(reg_value "$user_key" InstallLocation) || fail "no uninstall key of the current user"
folder=${folder#REG_SZ }
[[ "$folder" == *'\AppData\Local\Programs\scenario-builder' ]] || fail "installed for the current user into $folder"
! key_exists "$uninstall_key" || fail "an install for the current user wrote the machine's uninstall key"
profile=${folder%%\\AppData\\*}
user_programs="$(unix_path "$profile")/AppData/Roaming/Microsoft/Windows/Start Menu/Programs"
user_start_menu="$user_programs/Documentazione di scenario-builder.lnk"
[ -f "$user_start_menu" ] || fail "no Italian Start menu entry for the docs in the current user's menu: $(ls "$user_programs")"
[ ! -e "$user_programs/scenario-builder documentation.lnk" ] || fail "the install in Italian made the English Start menu entry too"
grep -qaF "$folder\\docs\\it" "$user_start_menu" || fail "the Italian Start menu entry does not open $folder\\docs\\it"
[ "$(reg_value "$env_user" Path)" = "REG_EXPAND_SZ $user_path;$folder" ] ||
  fail "the user's PATH is $(reg_value "$env_user" Path)"
[ "$(reg_value "$env_all" Path)" = "$path_before" ] || fail "an install for the current user changed the machine's PATH"
version=$(version_from_cmd) || fail "a new wine cmd does not find the current user's scenario-builder"
[ "$version" = "$expected_version" ] || fail "the current user's scenario-builder --version says $version"
uninstall "$user_key"
[ ! -e "$user_start_menu" ] || fail "the uninstall left the current user's Start menu entry"
! key_exists 'HKCU\Software\scenario-builder' || fail "the uninstall left HKCU\Software\scenario-builder"
[ "$(reg_value "$env_user" Path)" = "REG_EXPAND_SZ $user_path" ] ||
  fail "after the uninstall the user's PATH is $(reg_value "$env_user" Path)"
! key_exists "$user_key" || fail "the uninstall left the current user's uninstall key"
[ ! -e "$(unix_path "$folder")" ] || fail "the uninstall left $folder"
say "for the current user, installed in Italian and uninstalled in English: $folder, on the user's PATH after $user_path, and off it again; the docs' entry \"$(basename "$user_start_menu" .lnk)\" opened docs\\it, and went"

# --- A PATH too long to be changed safely, and a folder of one's own -------------

long_path="C:\\Tools$(printf ';C:\\Long\\folder%04d' $(seq 1 70))"
"$wine" reg add "$env_user" /v Path /t REG_EXPAND_SZ /d "$long_path" /f >/dev/null
folder='C:\Tools\scenario-builder'
install /S /CurrentUser "/D=$folder"
[ -f "$(unix_path "$folder")/scenario-builder.com" ] || fail "/D=$folder did not install there"
[ "$(reg_value "$env_user" Path)" = "REG_EXPAND_SZ $long_path" ] || fail "the installer changed a PATH of ${#long_path} characters"
uninstall "$user_key"
[ ! -e "$(unix_path "$folder")" ] || fail "the uninstall left $folder"
[ "$(reg_value "$env_user" Path)" = "REG_EXPAND_SZ $long_path" ] || fail "the uninstaller changed a PATH of ${#long_path} characters"
"$wine" reg delete "$env_user" /v Path /f >/dev/null
say "/D=$folder: installed there; a user PATH of ${#long_path} characters left as it was by the install and the uninstall"
say "passed in $(($(date +%s) - started)) s"
