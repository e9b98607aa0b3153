#!/usr/bin/env bash
# One-time set-up on Debian 12: installs the Debian packages the build and the tests need
# (only those missing, non-interactively) and fetches JUCE 8's modules into .deps/.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

packages=(
    # build
    build-essential cmake ninja-build pkg-config ccache
    libfreetype-dev libfontconfig-dev libcurl4-openssl-dev libpng-dev libjpeg-dev zlib1g-dev
    libflac-dev libvorbis-dev libogg-dev
    libx11-dev libxext-dev libxrandr-dev libxinerama-dev libxcursor-dev libxrender-dev
    libavformat-dev libavcodec-dev libswresample-dev libavutil-dev
    # tests and benchmarks
    libgtest-dev libebur128-dev xvfb xauth x11-utils xdotool imagemagick sox ffmpeg lame python3 openbox openssl
    # validates the measurer's results against their JSON Schema
    python3-jsonschema
    # the fuzz targets (scripts/fuzz): clang with libFuzzer and the sanitizers' runtimes
    clang-14 libclang-rt-14-dev
    # the native file dialog
    zenity
    # the Debian package and its checks (scripts/package); GNU parallel for the batch recipes
    librsvg2-bin file dpkg-dev desktop-file-utils appstream lintian libglib2.0-bin parallel
)

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if ((${#missing[@]})); then
    echo "setup: installing ${missing[*]}"
    sudo_cmd=()
    if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -q
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
fi

"$root/scripts/fetch-juce.sh"
