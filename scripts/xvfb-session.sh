#!/usr/bin/env bash
# Starts and stops the virtual desktops used by the X11 tests, the end-to-end tests and the demo.
# One place decides how a desktop looks, so a developer runs exactly what CI runs.
#
#   xvfb-session.sh start [--size WxH] [--monitors 1|2] [--wm jwm|none] [--fbdir DIR]
#                         [--owner PID]
#       Starts Xvfb on a free display (Xvfb picks it with -displayfd), optionally splits the
#       screen into two side-by-side RandR monitors and starts jwm (window manager, work area,
#       active window and a tray along the bottom of the first monitor). Prints shell
#       assignments: DISPLAY=:N, VX_XVFB_PID=..., VX_WM_PID=... (empty without a window manager).
#       The processes keep running after the script ends; stop them with "stop". With --owner,
#       a small watcher also stops them once process PID has ended (a test that crashed).
#   xvfb-session.sh stop PID...
#       Stops the given processes (TERM, then KILL after two seconds).
#   xvfb-session.sh run [start options] -- COMMAND...
#       Runs COMMAND inside a fresh desktop and always stops the desktop afterwards.
#
# Every event a test injects comes from the server's XTest device, which the input-capture
# component ignores as somebody's injection; programs under test run with VXKEY_ACCEPT_XTEST=1
# so that injected input counts as the user's.
#
# Xvfb runs with -noreset (the server survives its last client) and -s 0 (its own screen saver
# would otherwise start after ten minutes). Every wait below has a time-out.
set -euo pipefail

die() { echo "xvfb-session: $*" >&2; exit 1; }

stop_pids() {
    local pid alive
    for pid in "$@"; do
        [ -n "$pid" ] && kill -TERM "$pid" 2>/dev/null || true
    done
    for _ in $(seq 1 20); do
        alive=0
        for pid in "$@"; do
            if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then alive=1; fi
        done
        [ $alive -eq 0 ] && return 0
        sleep 0.1
    done
    for pid in "$@"; do
        [ -n "$pid" ] && kill -KILL "$pid" 2>/dev/null || true
    done
}

write_jwmrc() {
    # Tray at the bottom of the first monitor, 30 pixels high; no desktop switching so the work
    # area stays on desktop 0.
    local width=$1 file=$2
    cat >"$file" <<JWM
<?xml version="1.0"?>
<JWM>
    <Tray x="0" y="-1" width="$width" height="30" autohide="off">
        <TaskList maxwidth="200"/>
        <Dock/>
        <Clock format="%H:%M"/>
    </Tray>
    <Desktops width="1" height="1"/>
    <FocusModel>click</FocusModel>
</JWM>
JWM
}

start() {
    local size=2560x1024 monitors=2 wm=jwm fbdir="" owner=""
    while [ $# -gt 0 ]; do
        case $1 in
        --size) size=$2; shift 2 ;;
        --monitors) monitors=$2; shift 2 ;;
        --wm) wm=$2; shift 2 ;;
        --fbdir) fbdir=$2; shift 2 ;;
        --owner) owner=$2; shift 2 ;;
        *) die "unknown option $1" ;;
        esac
    done
    local width=${size%x*} height=${size#*x}
    command -v Xvfb >/dev/null || die "Xvfb is not installed (scripts/deps.sh)"

    local tmp
    tmp=$(mktemp -d "${TMPDIR:-/tmp}/vx-xvfb.XXXXXX")
    local fifo=$tmp/displayfd
    mkfifo "$fifo"
    local args=(-displayfd 3 -screen 0 "${size}x24" -noreset -s 0 -nolisten tcp +extension RANDR)
    [ -n "$fbdir" ] && args+=(-fbdir "$fbdir")
    # setsid: the server must not die with the shell that started it.
    setsid Xvfb "${args[@]}" 3>"$fifo" >"$tmp/xvfb.log" 2>&1 </dev/null &
    local xvfb_pid=$!
    local display=""
    # The display number arrives on the fifo once the server accepts connections.
    if ! read -r -t 15 display <"$fifo"; then
        stop_pids "$xvfb_pid"
        cat "$tmp/xvfb.log" >&2 || true
        die "Xvfb did not start within 15 s"
    fi
    rm -f "$fifo"
    export DISPLAY=":$display"

    if [ "$monitors" = 2 ]; then
        local half=$((width / 2))
        xrandr --setmonitor vx-left "${half}/340x${height}/270+0+0" screen >/dev/null 2>&1 ||
            xrandr --setmonitor vx-left "${half}/340x${height}/270+0+0" none >/dev/null
        xrandr --setmonitor vx-right "$((width - half))/340x${height}/270+${half}+0" none >/dev/null
    fi

    local wm_pid=""
    if [ "$wm" = jwm ]; then
        local tray_width=$width
        [ "$monitors" = 2 ] && tray_width=$((width / 2))
        write_jwmrc "$tray_width" "$tmp/jwmrc"
        setsid jwm -f "$tmp/jwmrc" >"$tmp/jwm.log" 2>&1 </dev/null &
        wm_pid=$!
        # Ready when jwm has published the work area.
        local ok=0
        for _ in $(seq 1 100); do
            if xprop -root _NET_WORKAREA 2>/dev/null | grep -q '='; then ok=1; break; fi
            sleep 0.05
        done
        if [ $ok -eq 0 ]; then
            stop_pids "$wm_pid" "$xvfb_pid"
            die "jwm did not publish a work area within 5 s"
        fi
    fi
    if [ -n "$owner" ]; then
        setsid bash -c 'while kill -0 "$1" 2>/dev/null && kill -0 "$2" 2>/dev/null; do sleep 1; done
            kill -TERM $3 "$2" 2>/dev/null; sleep 2; kill -KILL $3 "$2" 2>/dev/null; rm -rf "$4"' \
            vx-xvfb-watch "$owner" "$xvfb_pid" "$wm_pid" "$tmp" >/dev/null 2>&1 </dev/null &
    fi
    echo "DISPLAY=:$display"
    echo "VX_XVFB_PID=$xvfb_pid"
    echo "VX_WM_PID=$wm_pid"
    echo "VX_SESSION_DIR=$tmp"
}

case ${1:-} in
start)
    shift
    start "$@"
    ;;
stop)
    shift
    stop_pids "$@"
    ;;
run)
    shift
    opts=()
    while [ $# -gt 0 ] && [ "$1" != "--" ]; do opts+=("$1"); shift; done
    [ "${1:-}" = "--" ] && shift
    [ $# -gt 0 ] || die "run needs a command after --"
    vars=$(start "${opts[@]}")
    eval "$vars"
    export DISPLAY
    rc=0
    trap 'stop_pids "$VX_WM_PID" "$VX_XVFB_PID"; rm -rf "$VX_SESSION_DIR"' EXIT
    "$@" || rc=$?
    exit $rc
    ;;
*)
    die "usage: xvfb-session.sh start|stop|run (see the comment at the top)"
    ;;
esac
