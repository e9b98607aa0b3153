#!/usr/bin/env bash
# Fetches JUCE 8's module sources from Debian's next release (trixie) into .deps/juce,
# through a private apt source list and private state and cache folders, so the
# machine's own apt configuration is never touched. A second run reuses what is there.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
deps="${TONNIKA_DEPS_DIR:-$root/.deps}"
dest="$deps/juce"
stamp="$dest/.fetched"

if [[ -f "$stamp" && -d "$dest/modules/juce_core" ]]; then
    exit 0
fi

# The mirror host is the one the system's own apt sources already name.
mirror=""
for f in /etc/apt/sources.list.d/*.sources /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [[ -r "$f" ]] || continue
    mirror=$(grep -hoE '^(URIs:[[:space:]]*|deb[[:space:]]+(\[[^]]*\][[:space:]]+)?)https?://[^[:space:]]+/debian/?([[:space:]]|$)' "$f" \
             | grep -oE 'https?://[^[:space:]]+' | grep -v -- '-security' | head -n 1 || true)
    [[ -n "$mirror" ]] && break
done
if [[ -z "$mirror" ]]; then
    echo "fetch-juce: no Debian mirror found in /etc/apt sources" >&2
    exit 1
fi
mirror="${mirror%/}"

work="$deps/apt"
mkdir -p "$work/lists/partial" "$work/cache/archives/partial" "$work/download"
keyring=/usr/share/keyrings/debian-archive-keyring.gpg
echo "deb [signed-by=$keyring] $mirror trixie main" > "$work/sources.list"

apt_opts=(
    -o "Dir::Etc::SourceList=$work/sources.list"
    -o "Dir::Etc::SourceParts=/dev/null"
    -o "Dir::State::Lists=$work/lists"
    -o "Dir::Cache=$work/cache"
    -o "Dir::State::status=/dev/null"
    -o "APT::Get::List-Cleanup=0"
    -o "Debug::NoLocking=1"
)

apt-get "${apt_opts[@]}" -q update >/dev/null
( cd "$work/download" && apt-get "${apt_opts[@]}" -q download juce-modules-source-data )

deb=$(ls "$work/download"/juce-modules-source-data_*.deb | head -n 1)
rm -rf "$dest" "$work/extract"
mkdir -p "$work/extract"
dpkg-deb -x "$deb" "$work/extract"
mkdir -p "$dest"
mv "$work/extract/usr/share/juce/modules" "$dest/modules"
dpkg-deb -f "$deb" Version > "$dest/VERSION"
rm -rf "$work/extract"
touch "$stamp"
echo "fetch-juce: JUCE $(cat "$dest/VERSION") in $dest"
