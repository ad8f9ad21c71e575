#!/usr/bin/env bash
# Installs the Debian packages Vellox needs to build, run and test, and only those that are
# missing, so a second run installs nothing. Run as root or with sudo available.
set -euo pipefail

PACKAGES=(
    # build
    build-essential cmake ninja-build pkg-config clang libclang-rt-14-dev clang-format
    # Qt 6 and X11
    qt6-base-dev qt6-base-dev-tools libx11-dev libxtst-dev libxi-dev libxfixes-dev libxrandr-dev
    libxext-dev libxss-dev libxcursor-dev libxres-dev libsecret-1-dev
    # tests
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    xvfb xauth xdotool x11-utils x11-xserver-utils imagemagick jwm dbus-x11 fonts-dejavu-core
    python3
)

missing=()
for p in "${PACKAGES[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done

if [ ${#missing[@]} -eq 0 ]; then
    echo "deps: all packages present"
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then SUDO="sudo"; fi
echo "deps: installing ${missing[*]}"
$SUDO apt-get update -qq
DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}"
