#!/usr/bin/env bash
# The demonstration (scripts/run.sh calls it after building into <repo>/build).
#
#   scripts/demo.sh [--virtual] [--out DIR] [--build DIR]
#
# Without a desktop (no $DISPLAY), or with --virtual: starts virtual desktops (Xvfb), a receiver
# and two senders labelled "Desk A" and "Desk B", and plays a scripted session in which both
# steer their cursors, click and type into an application on the shared desktop
# (tests/e2e/demo.py). Screenshots of every desktop at each step, an animated GIF of the shared
# desktop and summary.txt (the steps and the measured pointer latency) go to DIR (default
# <repo>/demo-output). Takes about one to two minutes; every process it starts is stopped at the
# end, also on Ctrl+C and on failure.
#
# With an X11 desktop ($DISPLAY set, no --virtual): prints how to start the receiver and a
# sender on two computers instead.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${VX_BUILD_DIR:-$root/build}
out=$root/demo-output
virtual=0

usage() {
    echo "usage: scripts/demo.sh [--virtual] [--out DIR] [--build DIR]" >&2
    exit 2
}
while [ $# -gt 0 ]; do
    case $1 in
    --virtual) virtual=1; shift ;;
    --out) [ $# -ge 2 ] || usage; out=$2; shift 2 ;;
    --out=*) out=${1#--out=}; shift ;;
    --build) [ $# -ge 2 ] || usage; build=$2; shift 2 ;;
    --build=*) build=${1#--build=}; shift ;;
    -h | --help) usage ;;
    *) echo "demo: unknown option $1" >&2; usage ;;
    esac
done
if ! build_abs=$(cd "$build" 2>/dev/null && pwd); then
    echo "demo: no build folder at $build; build first with scripts/build.sh" >&2
    exit 1
fi
build=$build_abs
bin=$build/bin

missing_built=()
for f in "$bin/Vellox_Receiver" "$bin/Vellox_Sender"; do
    [ -x "$f" ] || missing_built+=("$f")
done
if [ ${#missing_built[@]} -gt 0 ]; then
    echo "demo: not built: ${missing_built[*]}" >&2
    echo "      build with: scripts/build.sh $build" >&2
    exit 1
fi

if [ -n "${DISPLAY:-}" ] && [ $virtual -eq 0 ]; then
    cat <<EOF
An X11 desktop is running here (DISPLAY=$DISPLAY), so the programs are yours to start.
The programs are in $bin.

On the shared computer (the receiver; it listens on TCP port 2048 by default):

    "$bin/Vellox_Receiver"

On each participant's computer (a sender; RECEIVER is the shared computer's address):

    "$bin/Vellox_Sender" -ip=RECEIVER -port=2048 -label="Your name"

Then push your mouse pointer against the left edge of your screen: your labelled cursor comes
in at the shared desktop's right edge; push it back out there to come home. Both programs take
-debug to write a debug log into ~/Desktop/Debug_Vellox_Receiver (or _Sender).
(Port 2048 must be reachable on the shared computer.)

To play the scripted demonstration on virtual desktops instead: $0 --virtual
EOF
    exit 0
fi

# The virtual desktops need these programs (all installed by scripts/deps.sh).
declare -A package=([Xvfb]=xvfb [jwm]=jwm [xdotool]=xdotool [xrandr]=x11-xserver-utils
    [xprop]=x11-utils [xwininfo]=x11-utils [import]=imagemagick [convert]=imagemagick
    [python3]=python3)
missing=()
for cmd in Xvfb jwm xdotool xrandr xprop xwininfo import convert python3; do
    command -v "$cmd" >/dev/null 2>&1 || missing+=("$cmd (package ${package[$cmd]})")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "demo: the virtual desktops cannot run here; missing:" >&2
    printf '      %s\n' "${missing[@]}" >&2
    echo "      install them with scripts/deps.sh (or apt-get install the packages named)," >&2
    echo "      or run the programs on a desktop yourself (run this script with DISPLAY set)." >&2
    exit 1
fi
testapp=$build/tests/e2e/vx_testapp
if [ ! -x "$testapp" ]; then
    echo "demo: the demonstration's application is not built: $testapp" >&2
    echo "      build it with: cmake --build $build --target vx_testapp" >&2
    exit 1
fi
helper=$build/tests/vx_bench_e2elatency
if [ ! -x "$helper" ]; then
    echo "demo: note: $helper is not built (cmake -DVX_BENCH=ON); the latency is not measured" \
        "and the pictures leave the pointer out" >&2
fi

# exec: Ctrl+C and termination signals reach the demo itself, which stops what it started.
PYTHONDONTWRITEBYTECODE=1 exec python3 "$root/tests/e2e/demo.py" --bin "$bin" --testapp "$testapp" \
    --helper "$helper" --out "$out"
