#!/usr/bin/env python3
"""End-to-end pointer latency of the real programs on virtual desktops (a benchmark).

    python3 tests/e2e/latency.py --bin <build>/bin [--senders 1|8|both] [--moves N]
                                 [--interval-ms MS] [--helper PATH] [--testapp PATH]

Starts a receiver (2560x1024, two monitors) and one or eight senders (1280x800 each, bound to
127.0.0.2, 127.0.0.3, ...), brings every sender's cursor onto the receiver's desktop and lets
the timing tool vx_bench_e2elatency (tests/bench/e2elatency, built into <build>/tests/) do the
measuring: it injects an XTest motion on the sender displays and times, with X events on the
receiver's display, until the receiver's pointer (XI2 raw motion) or the sender's cursor window
(ConfigureNotify) stands at the matching place. With eight senders all eight move at once, one
step each per round; the last sender to come in holds the receiver's real pointer ("active
pointer"), the other seven are cursor windows. Beside it the tool measures the bare loopback
round trip (TCP echo over 127.0.0.1) in the same run. Prints a table of p50/p95/p99.

Goals (not checked here, printed beside the figures): one sender p50 < 3 ms and p99 < 10 ms;
eight senders p99 < 20 ms. Not part of ctest. Every process started is stopped at the end, also
on Ctrl+C.
"""

from __future__ import annotations

import argparse
import os
import signal
import subprocess
import sys
import time
from dataclasses import dataclass
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import test_road  # noqa: E402
from test_road import RECEIVER_SIZE, SENDER_SIZE, Road  # noqa: E402
from vxe2e import HarnessError, Session  # noqa: E402

GOALS = {1: (3.0, 10.0), 8: (None, 20.0)}  # senders: (p50 ms, p99 ms)


@dataclass
class Row:
    kind: str  # pointer | window | loopback
    display: str
    n: int
    lost: int
    p50: float  # milliseconds
    p95: float
    p99: float
    max: float


def default_helper(bin_dir: Path) -> Path:
    return bin_dir.parent / "tests" / "vx_bench_e2elatency"


def default_testapp(bin_dir: Path) -> Path:
    return bin_dir.parent / "tests" / "e2e" / "vx_testapp"


def place_senders(road: Road, count: int, first_address: int = 2) -> list:
    """Adds `count` senders and brings each one's cursor well inside the receiver's desktop.

    Sender i enters at its own height and is steered to its own column, so no cursor rests at
    an edge (which would send it home). The last one to come in holds the real pointer.
    """
    placed = []
    for i in range(count):
        name = f"sender{i + 1}"
        sd, prog = road.add_sender(name, f"Desk {i + 1}", f"127.0.0.{first_address + i}")
        y = 80 + i * (SENDER_SIZE[1] - 160) // max(1, count - 1) if count > 1 else 400
        road.push_left(sd, y)
        road.receiver.wait_log(f"Cursor created #{i + 1}", 15)
        prog.wait_log("Activating cursor", 10)
        sd.move_by(0, -5)  # the first report only brings the hidden pointer back
        time.sleep(0.1)
        road.move(sd, -(300 + i * 220), 0, step=40)
        road.receiver_pointer_settles()
        placed.append((name, sd, prog))
    return placed


def run_helper(helper: Path, receiver_display: str, sender_displays: list[str], moves: int,
               interval_ms: int = 8, timeout: float = 300) -> tuple[list[Row], str]:
    """Runs the timing tool and returns its rows and its whole output."""
    args = [str(helper), "--receiver", receiver_display, "--moves", str(moves),
            "--interval-ms", str(interval_ms)]
    for d in sender_displays:
        args += ["--sender", d]
    r = subprocess.run(args, capture_output=True, text=True, timeout=timeout)
    if r.returncode != 0:
        raise HarnessError(f"{helper.name} failed ({r.returncode}): {r.stderr.strip()}")
    rows = []
    for line in r.stdout.splitlines():
        parts = line.split()
        if len(parts) < 3 or parts[0] != "result":
            continue
        vals = dict(p.split("=", 1) for p in parts[3:])
        rows.append(Row(parts[1], parts[2], int(vals["n"]), int(vals["lost"]),
                        float(vals["p50"]) / 1000, float(vals["p95"]) / 1000,
                        float(vals["p99"]) / 1000, float(vals["max"]) / 1000))
    return rows, r.stdout


def pooled(rows: list[Row]) -> Row | None:
    """One row for many cursor windows: the percentiles of their samples taken together are
    not derivable from per-window percentiles, so this row shows the worst window instead."""
    if not rows:
        return None
    return Row("window", f"{len(rows)} windows", sum(r.n for r in rows),
               sum(r.lost for r in rows), max(r.p50 for r in rows), max(r.p95 for r in rows),
               max(r.p99 for r in rows), max(r.max for r in rows))


def measure_case(args, senders: int) -> list[tuple[str, Row]]:
    artefacts = Path(args.artefacts) / f"latency-{senders}"
    with Session(Path(args.bin), artefacts) as s:
        test_road.TESTAPP = Path(args.testapp)
        road = Road(s, f"latency-{senders}")
        placed = place_senders(road, senders)
        displays = [sd.display for _, sd, _ in placed]
        rows, raw = run_helper(Path(args.helper), road.rd.display, displays, args.moves,
                               args.interval_ms)
        (artefacts / "helper.out").write_text(raw)
    names = {sd.display: name for name, sd, _ in placed}
    out = []
    windows = [r for r in rows if r.kind == "window"]
    for r in rows:
        if r.kind == "pointer":
            label = (f"{senders} sender: pointer" if senders == 1 else
                     f"{senders} senders: active pointer ({names.get(r.display, r.display)})")
            out.append((label, r))
        elif r.kind == "loopback":
            out.append((f"{senders} sender{'s' if senders > 1 else ''}: loopback TCP echo", r))
    if windows:
        if args.verbose:
            for r in windows:
                out.append((f"{senders} senders: window of {names.get(r.display, r.display)}",
                            r))
        out.append((f"{senders} senders: {len(windows)} cursor windows (worst window)",
                    pooled(windows)))
    return out


def load_average() -> str:
    try:
        return " ".join(Path("/proc/loadavg").read_text().split()[:3])
    except OSError:
        return "unknown"


def print_table(results: list[tuple[str, Row]], moves: int, interval_ms: int):
    print(f"\nVellox end-to-end pointer latency: {moves} moves per sender, one step every "
          f"{interval_ms} ms, XTest motion on the sender's display -> position on the "
          f"receiver's display")
    print(f"load average at the end: {load_average()}  (cpus: {os.cpu_count()})")
    head = f"{'case':<52} {'n':>6} {'lost':>5} {'p50 ms':>7} {'p95 ms':>7} {'p99 ms':>7} " \
           f"{'max ms':>7}"
    print(head)
    print("-" * len(head))
    for label, r in results:
        print(f"{label:<52} {r.n:>6} {r.lost:>5} {r.p50:>7.2f} {r.p95:>7.2f} {r.p99:>7.2f} "
              f"{r.max:>7.2f}")
    print("goals: 1 sender p50 < 3 ms, p99 < 10 ms; 8 senders p99 < 20 ms")


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", required=True, help="folder of Vellox_Receiver and Vellox_Sender")
    ap.add_argument("--senders", default="both", choices=["1", "8", "both"])
    ap.add_argument("--moves", type=int, default=1000)
    ap.add_argument("--interval-ms", type=int, default=8)
    ap.add_argument("--helper", help="the timing tool (default <bin>/../tests/"
                                     "vx_bench_e2elatency)")
    ap.add_argument("--testapp", help="the recording application (default <bin>/../tests/e2e/"
                                      "vx_testapp)")
    ap.add_argument("--artefacts", help="logs of the run (default <bin>/../e2e-artefacts)")
    ap.add_argument("--verbose", action="store_true", help="one row per cursor window")
    args = ap.parse_args(argv)
    bin_dir = Path(args.bin).resolve()
    args.bin = str(bin_dir)
    args.helper = args.helper or str(default_helper(bin_dir))
    args.testapp = args.testapp or str(default_testapp(bin_dir))
    args.artefacts = args.artefacts or str(bin_dir.parent / "e2e-artefacts")
    if args.moves < 1:
        ap.error("--moves must be at least 1")
    for what, p in (("receiver", bin_dir / "Vellox_Receiver"), ("sender",
                    bin_dir / "Vellox_Sender"), ("timing tool", Path(args.helper)),
                    ("recording application", Path(args.testapp))):
        if not os.access(p, os.X_OK):
            ap.error(f"the {what} is not built: {p}")

    # A termination signal ends the run like Ctrl+C: every started process is stopped.
    signal.signal(signal.SIGTERM, lambda *_: (_ for _ in ()).throw(KeyboardInterrupt()))
    cases = [1, 8] if args.senders == "both" else [int(args.senders)]
    results = []
    try:
        for n in cases:
            results += measure_case(args, n)
    except KeyboardInterrupt:
        print("interrupted; everything started was stopped", file=sys.stderr)
        return 130
    print_table(results, args.moves, args.interval_ms)
    return 0


if __name__ == "__main__":
    sys.exit(main())
