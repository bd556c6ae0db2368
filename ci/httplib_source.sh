#!/usr/bin/env bash
# Unpacks Debian's source of cpp-httplib, of the version that the installed
# libcpp-httplib-dev was built from, with Debian's patches applied, for the
# builds that compile the library themselves (SCENARIO_BUILDER_HTTPLIB_SOURCE:
# the Windows cross build, a static Linux build).
#
#   ci/httplib_source.sh DIR      (e.g. build/httplib-source)
#
# Prints the unpacked folder, DIR/cpp-httplib-VERSION, on standard output.
# Nothing is fetched from outside Debian's archive, and the machine's own
# apt configuration is left as it is: the source index comes from the same
# Debian archives as the machine's package index, read into a private list
# under DIR, where apt checks the files against its signed index. A folder
# unpacked before for the same version is used again.
set -euo pipefail

if [ $# -ne 1 ]; then
  echo "usage: $0 DIR" >&2
  exit 2
fi
mkdir -p "$1"
dir=$(realpath "$1")
say() { echo "httplib source: $*" >&2; }

missing=()
dpkg -s libcpp-httplib-dev >/dev/null 2>&1 || missing+=(libcpp-httplib-dev)
command -v dpkg-source >/dev/null || missing+=(dpkg-dev)
if [ ${#missing[@]} -gt 0 ]; then
  say "installing ${missing[*]}"
  apt-get update >&2
  DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "${missing[@]}" >&2
fi

version=$(dpkg-query -W -f='${source:Version}' libcpp-httplib-dev)
package=$(dpkg-query -W -f='${source:Package}' libcpp-httplib-dev)
unpacked="$dir/$package-$version"
if [ -f "$unpacked/httplib.h" ] && [ -f "$unpacked/.unpacked" ]; then
  echo "$unpacked"
  exit 0
fi

# The machine's Debian archives, as source entries: deb822 stanzas of type
# deb whose URIs are Debian's, and one-line `deb` entries likewise.
apt_dir="$dir/apt"
rm -rf "$apt_dir" "$unpacked"
mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/archives/partial" "$apt_dir/download"
for f in /etc/apt/sources.list.d/*.sources; do
  [ -f "$f" ] || continue
  awk 'BEGIN { RS = ""; ORS = "\n\n" }
       /(^|\n)Types:[^\n]*deb/ && /(^|\n)URIs:[^\n]*debian/ {
         sub(/(^|\n)Types:[^\n]*/, "\nTypes: deb-src"); print }' "$f"
done >"$apt_dir/parts/debian-source.sources"
for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
  [ -f "$f" ] || continue
  sed -n 's/^[[:space:]]*deb\([[:space:]].*debian.*\)$/deb-src\1/p' "$f"
done >"$apt_dir/parts/debian-source.list"
[ -s "$apt_dir/parts/debian-source.sources" ] || [ -s "$apt_dir/parts/debian-source.list" ] ||
  { say "no Debian archive among the machine's apt sources"; exit 1; }

apt_private=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
  -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache::Archives=$apt_dir/archives"
  -o Dir::Cache::pkgcache= -o Dir::Cache::srcpkgcache= -o APT::Sandbox::User=root)
say "fetching the source of $package $version from Debian's archive"
apt-get "${apt_private[@]}" update >"$apt_dir/update.log" 2>&1 ||
  { say "apt-get update of the source index failed:"; cat "$apt_dir/update.log" >&2; exit 1; }
(cd "$apt_dir/download" && apt-get "${apt_private[@]}" source --download-only "$package=$version") \
  >"$apt_dir/source.log" 2>&1 ||
  { say "apt-get source failed:"; cat "$apt_dir/source.log" >&2; exit 1; }
dsc=$(ls "$apt_dir"/download/*.dsc)
dpkg-source -x "$dsc" "$unpacked" >"$apt_dir/unpack.log" 2>&1 ||
  { say "dpkg-source -x failed:"; cat "$apt_dir/unpack.log" >&2; exit 1; }
# dpkg-source leaves a copy of the upstream tarball beside the folder.
rm -f "$dir"/*.orig.tar.*
touch "$unpacked/.unpacked"
rm -rf "$apt_dir"
say "unpacked $package $version with Debian's patches ($(grep -c . "$unpacked/debian/patches/series" 2>/dev/null || echo 0) applied)"
echo "$unpacked"
