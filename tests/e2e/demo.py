#!/usr/bin/env python3
"""The demonstration: a receiver and two senders ("Desk A", "Desk B") on virtual desktops.

    python3 tests/e2e/demo.py --bin <build>/bin [--out DIR] [--testapp PATH] [--helper PATH]

(scripts/demo.sh calls it.) A shared desktop (2560x1024, two monitors) runs the receiver and a
small application titled "Shared desk"; each sender runs on a desktop of its own (1280x800),
bound to its own loopback address. A scripted session follows, played with XTest input as a
person's hands would: both steer their cursors, click and type into the application, B's cursor
takes over, A's cursor goes home at the edge; then 200 pointer moves are timed.

The output folder gets a screenshot of every desktop at each step (steps/), an animated GIF of
the shared desktop (demo.gif), the programs' logs (logs/) and summary.txt (the steps and the
measured latency). Every process the demo starts is stopped at the end, also on failure and on
Ctrl+C; the session is cut off after three minutes.
"""

from __future__ import annotations

import argparse
import os
import shutil
import signal
import subprocess
import sys
import threading
import time
import traceback
from pathlib import Path

HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
import latency  # noqa: E402
import test_road  # noqa: E402
from test_road import APP_RECT, RECEIVER_SIZE, SENDER_SIZE, Road  # noqa: E402
from vxe2e import HarnessError, Session, wait_for  # noqa: E402

MARKER = ".vellox-demo"  # marks a folder this demo made, which it may clear on the next run
TIME_LIMIT = 140  # seconds for the session; the GIF and the summary follow
GIF_WIDTH = 1024
FRAME_EVERY = 0.5  # seconds between frames of the GIF
LATENCY_MOVES = 200


class Interrupted(BaseException):  # not caught by "except Exception" on its way
    pass


def screenshot(helper: Path, desktop, path: Path, width: int | None = None):
    """What a person would see on the desktop, pointer included, as PNG (scaled to width).

    Screenshot tools leave the pointer out, yet the active sender's labelled cursor on the
    shared desktop is the pointer; the timing tool draws it in. Without the tool: `import`.
    """
    path.parent.mkdir(parents=True, exist_ok=True)
    resize = ["-resize", f"{width}x"] if width else []
    if os.access(helper, os.X_OK):
        raw = path.with_suffix(".ppm")
        try:
            subprocess.run([str(helper), "--screenshot", desktop.display, str(raw),
                            *([str(width)] if width else [])], check=True, capture_output=True,
                           timeout=20)
            subprocess.run(["convert", str(raw), str(path)], check=True, capture_output=True,
                           timeout=30)
        finally:
            raw.unlink(missing_ok=True)
    else:
        desktop.run("import", "-silent", "-window", "root", *resize, str(path), timeout=30)
    return path


class FrameGrabber(threading.Thread):
    """Takes a scaled-down screenshot of one desktop every FRAME_EVERY seconds."""

    def __init__(self, helper: Path, desktop, folder: Path):
        super().__init__(daemon=True)
        self.helper = helper
        self.desktop = desktop
        self.folder = folder
        self.folder.mkdir(parents=True, exist_ok=True)
        self.frames: list[tuple[float, Path]] = []
        self.running = threading.Event()
        self.running.set()
        self.done = threading.Event()

    def run(self):
        n = 0
        while not self.done.is_set():
            if not self.running.is_set():
                self.done.wait(0.1)
                continue
            start = time.monotonic()
            path = self.folder / f"{n:04d}.png"
            try:
                screenshot(self.helper, self.desktop, path, GIF_WIDTH)
                self.frames.append((start, path))
                n += 1
            except Exception:  # a desktop that is going away has no more frames
                pass
            self.done.wait(max(0.0, FRAME_EVERY - (time.monotonic() - start)))

    def pause(self):
        self.running.clear()

    def resume(self):
        self.running.set()

    def stop(self):
        self.done.set()
        self.join(timeout=30)


class Demo:
    def __init__(self, out: Path, bin_dir: Path, helper: Path):
        self.out = out
        self.bin_dir = bin_dir
        self.helper = helper
        self.steps: list[tuple[float, str, str]] = []
        self.t0 = time.monotonic()
        self.session: Session | None = None
        self.road: Road | None = None
        self.grabber: FrameGrabber | None = None
        self.latency_rows: list = []
        self.latency_note = ""

    # ---- the record ----
    def step(self, slug: str, title: str, detail: str = ""):
        """Records a step and takes a screenshot of every desktop (steps/NN-slug-desktop.png)."""
        n = len(self.steps) + 1
        for d in self.session.desktops:
            try:
                screenshot(self.helper, d, self.out / "steps" / f"{n:02d}-{slug}-{d.name}.png")
            except Exception as e:  # noqa: BLE001 - a missing picture is noted, not fatal
                detail += f" (no screenshot of {d.name}: {e})"
        self.steps.append((time.monotonic() - self.t0, title, detail))
        print(f"[{time.monotonic() - self.t0:5.1f} s] {n:2d}. {title}", flush=True)

    def typed(self) -> str:
        """The text the application received, as it shows it."""
        text = ""
        for line in self.road.app_lines("key down"):
            parts = line.split()
            if len(parts) >= 4 and parts[3] != "-":
                text += bytes.fromhex(parts[3]).decode(errors="replace")
        return text

    def presses(self) -> list[tuple[int, int]]:
        out = []
        for line in self.road.app_lines("press left"):
            _, _, x, y = line.split()
            out.append((int(x), int(y)))
        return out

    def click_and_check(self, sd, expect_at=None) -> tuple[int, int]:
        before = len(self.presses())
        sd.click(1)
        wait_for(lambda: len(self.presses()) > before, 10, "the click in the application")
        at = self.presses()[-1]
        if expect_at and at != tuple(expect_at):
            raise HarnessError(f"the click landed at {at}, the cursor stood at {expect_at}")
        return at

    # ---- the session ----
    def play(self):
        s = self.session
        road = self.road = Road(s, "demo")
        self.grabber = FrameGrabber(self.helper, road.rd, self.out / "frames")
        self.grabber.start()
        self.step("start",
                  "The shared desktop runs the receiver and an application, \"Shared desk\"",
                  f"receiver on {road.rd.display} ({RECEIVER_SIZE[0]}x{RECEIVER_SIZE[1]}, two "
                  f"monitors), TCP port {road.port}")

        sa, a = road.add_sender("deskA", "Desk A", "127.0.0.2")
        sb, b = road.add_sender("deskB", "Desk B", "127.0.0.3")
        self.step("connected", "Desk A and Desk B connect to the receiver",
                  f"Desk A on {sa.display} from 127.0.0.2, Desk B on {sb.display} from "
                  f"127.0.0.3 ({SENDER_SIZE[0]}x{SENDER_SIZE[1]} each)")

        # A hands its mouse over at its left edge.
        road.push_left(sa, 500)
        road.receiver.wait_log("Cursor created #1", 15)
        a.wait_log("Activating cursor", 10)
        sa.move_by(0, -5)  # the first report only brings A's hidden pointer back
        p = road.receiver_pointer_settles()
        self.step("a-enters", "Desk A pushes its pointer against its left edge",
                  f"A's labelled cursor comes in at the shared desktop's right edge, at {p}")

        target = (APP_RECT[0] + 120, APP_RECT[1] + 200)
        road.move(sa, target[0] - p[0], target[1] - p[1])
        at_a = road.receiver_pointer_settles()
        self.click_and_check(sa, at_a)
        self.step("a-clicks", "Desk A steers into the application and clicks",
                  f"click at {at_a}")

        sa.type("Hello from Desk A")
        wait_for(lambda: self.typed().endswith("Hello from Desk A"), 15, "A's text")
        self.step("a-types", "Desk A types \"Hello from Desk A\"", f"the application got "
                  f"{self.typed()!r}")

        # B comes in: its cursor takes the pointer, A's stays behind as a labelled window.
        road.push_left(sb, 250)
        road.receiver.wait_log("Cursor created #2", 15)
        b.wait_log("Activating cursor", 10)
        sb.move_by(0, -5)
        p = road.receiver_pointer_settles()
        self.step("b-enters", "Desk B pushes against its left edge: B's cursor comes in and "
                  "takes the pointer", f"B's cursor at {p}; A's cursor waits at {at_a}")

        target = (APP_RECT[0] + 420, APP_RECT[1] + 330)
        road.move(sb, target[0] - p[0], target[1] - p[1])
        at_b = road.receiver_pointer_settles()
        self.click_and_check(sb, at_b)
        sb.type(" and Desk B")
        wait_for(lambda: self.typed().endswith("Hello from Desk A and Desk B"), 15,
                 "B's text")
        self.step("b-types", "Desk B clicks into the application and types \" and Desk B\"",
                  f"click at {at_b}; the application shows {self.typed()!r}")

        # A few clicks: A's click takes the pointer back to A's cursor.
        self.click_and_check(sa, at_a)
        road.move(sa, 80, 60)
        at_a = road.receiver_pointer_settles()
        self.click_and_check(sa, at_a)
        self.step("a-clicks-twice", "Desk A clicks twice: the pointer is A's again",
                  f"clicks at {self.presses()[-2]} and {at_a}")

        self.click_and_check(sb, at_b)
        if road.receiver_pointer_settles() != at_b:
            raise HarnessError("the pointer did not go to B's cursor")
        self.step("b-takes-over", "Desk B clicks: B's cursor takes over",
                  f"the pointer is at B's {at_b}")

        # A's cursor, now a window, goes to the shared desktop's right edge and home.
        road.move(sa, RECEIVER_SIZE[0] - at_a[0] + 40, 0)
        road.receiver.wait_log("Switch!", 15)
        road.receiver.wait_log("Cursor removed #1", 15)
        pct = at_a[1] * 100 // RECEIVER_SIZE[1]
        home = wait_for(lambda: sa.pointer()[0] <= 2 and
                        abs(sa.pointer()[1] - SENDER_SIZE[1] * pct // 100) <= 2 and
                        sa.pointer(), 15, "A's pointer at its left edge")
        self.step("a-goes-home",
                  "Desk A's cursor reaches the shared desktop's right edge and goes home",
                  f"A's own pointer is back at its left edge at {home}; B keeps the pointer")

        # Pointer latency of B, the active cursor, with the frames paused (they cost CPU).
        if self.latency_note:
            self.step("no-latency", "The pointer latency is not measured", self.latency_note)
        else:
            self.grabber.pause()
            try:
                rows, raw = latency.run_helper(self.helper, road.rd.display, [sb.display],
                                               LATENCY_MOVES, timeout=60)
                (self.out / "logs" / "latency.out").write_text(raw)
                self.latency_rows = rows
            except (HarnessError, subprocess.SubprocessError, OSError) as e:
                self.latency_note = f"the timing tool failed: {e}"
            finally:
                self.grabber.resume()
            pointer = next((r for r in self.latency_rows if r.kind == "pointer"), None)
            detail = (f"p50 {pointer.p50:.2f} ms, p95 {pointer.p95:.2f} ms, p99 "
                      f"{pointer.p99:.2f} ms over {pointer.n} moves" if pointer else
                      self.latency_note or "no pointer figures")
            self.step("latency", f"{LATENCY_MOVES} moves of Desk B timed from its mouse to the "
                      "shared pointer", detail)

        # B goes home too.
        at_b = road.receiver_pointer_settles()
        road.move(sb, RECEIVER_SIZE[0] - at_b[0] + 40, 0)
        road.receiver.wait_log("Cursor removed #2", 15)
        wait_for(lambda: sb.pointer()[0] <= 2, 15, "B's pointer at its left edge")
        self.step("b-goes-home", "Desk B goes home at the edge too",
                  "no cursor is left on the shared desktop")

    # ---- the results ----
    def make_gif(self) -> str:
        if not self.grabber or not self.grabber.frames:
            return "no frames were taken"
        frames = self.grabber.frames
        args = ["convert"]
        for i, (t, path) in enumerate(frames):
            nxt = frames[i + 1][0] if i + 1 < len(frames) else t + 2.0
            delay = max(2, int(round((nxt - t) * 100)))  # hundredths of a second
            args += ["-delay", str(delay), str(path)]
        args += ["-loop", "0", "-layers", "Optimize", str(self.out / "demo.gif")]
        try:
            subprocess.run(args, check=True, capture_output=True, timeout=90)
        except (subprocess.SubprocessError, OSError) as e:
            return f"the GIF could not be made: {e}"
        return f"{len(frames)} frames"

    def write_summary(self, outcome: str, gif: str):
        lines = ["Vellox demonstration: a receiver and two senders on virtual desktops", "",
                 f"Result: {outcome}", f"Load average: {latency.load_average()} "
                 f"(cpus: {os.cpu_count()})", "", "Steps (seconds from the start):"]
        for i, (t, title, detail) in enumerate(self.steps, 1):
            lines.append(f"{i:2d}. [{t:5.1f} s] {title}")
            if detail:
                lines.append(f"       {detail}")
        lines += ["", f"Pointer latency ({LATENCY_MOVES} moves of Desk B, XTest motion on B's "
                  "display until the shared desktop's pointer stands at the matching place):"]
        if self.latency_rows:
            for r in self.latency_rows:
                what = "pointer" if r.kind == "pointer" else "loopback TCP echo (same run)"
                lines.append(f"  {what:<30} p50 {r.p50:6.2f} ms  p95 {r.p95:6.2f} ms  "
                             f"p99 {r.p99:6.2f} ms  (n={r.n}, lost {r.lost})")
        else:
            lines.append(f"  not measured{': ' + self.latency_note if self.latency_note else ''}")
        lines += ["", "Files:",
                  "  steps/NN-<step>-<desktop>.png  every desktop at each step "
                  "(receiver = the shared desktop)",
                  f"  demo.gif                      the shared desktop during the session "
                  f"({gif})",
                  "  logs/                         the programs' output and debug logs"]
        (self.out / "summary.txt").write_text("\n".join(lines) + "\n")


def prepare_output(out: Path):
    """Creates the output folder, or clears what an earlier demo left in it."""
    if out.exists() and any(out.iterdir()) and not (out / MARKER).exists():
        raise SystemExit(f"demo: {out} exists and was not made by the demo; choose another "
                         "folder with --out")
    out.mkdir(parents=True, exist_ok=True)
    for name in ("steps", "frames", "logs"):
        shutil.rmtree(out / name, ignore_errors=True)
    for name in ("demo.gif", "summary.txt"):
        (out / name).unlink(missing_ok=True)
    (out / MARKER).write_text("made by tests/e2e/demo.py; cleared on its next run\n")


def main(argv=None) -> int:
    ap = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    ap.add_argument("--bin", required=True, help="folder of Vellox_Receiver and Vellox_Sender")
    ap.add_argument("--out", help="output folder (default <repo>/demo-output)")
    ap.add_argument("--testapp", help="default <bin>/../tests/e2e/vx_testapp")
    ap.add_argument("--helper", help="the timing tool (default <bin>/../tests/"
                                     "vx_bench_e2elatency)")
    args = ap.parse_args(argv)
    bin_dir = Path(args.bin).resolve()
    out = Path(args.out or HERE.parents[1] / "demo-output").resolve()
    test_road.TESTAPP = Path(args.testapp or latency.default_testapp(bin_dir))
    helper = Path(args.helper or latency.default_helper(bin_dir))
    for what, p in (("receiver", bin_dir / "Vellox_Receiver"),
                    ("sender", bin_dir / "Vellox_Sender"),
                    ("recording application", test_road.TESTAPP)):
        if not os.access(p, os.X_OK):
            print(f"demo: the {what} is not built: {p}", file=sys.stderr)
            return 1
    prepare_output(out)

    demo = Demo(out, bin_dir, helper)
    stopping = [False]

    def on_signal(signum, _frame):
        # The first signal ends the demo (cleanup follows); later ones wait for the cleanup.
        if stopping[0]:
            return
        stopping[0] = True
        raise Interrupted(signal.Signals(signum).name)

    for sig in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP, signal.SIGALRM):
        signal.signal(sig, on_signal)
    signal.alarm(TIME_LIMIT)

    outcome = "the whole session was played"
    failed = False
    status = 0
    try:
        demo.session = Session(bin_dir, out / "logs")
        if not os.access(helper, os.X_OK):
            demo.latency_note = f"the timing tool is not built ({helper})"
        demo.play()
    except Interrupted as e:
        failed = True
        status = 1 if str(e) == "SIGALRM" else 130
        outcome = ("stopped after the time limit" if str(e) == "SIGALRM"
                   else f"stopped by {e}")
    except Exception as e:  # noqa: BLE001 - the summary says what went wrong
        failed = True
        status = 1
        outcome = f"FAILED at step {len(demo.steps) + 1}: {e}"
        traceback.print_exc()
    finally:
        stopping[0] = True  # signals from here on no longer interrupt the cleanup
        if demo.grabber:
            demo.grabber.stop()
        if demo.session:
            try:
                demo.session.collect("final")
            except Exception:  # noqa: BLE001
                pass
            demo.session.close(failed)
    signal.alarm(0)
    gif = demo.make_gif()
    demo.write_summary(outcome, gif)
    shutil.rmtree(out / "frames", ignore_errors=True)
    print(f"\n{outcome}.")
    print(f"Screenshots, demo.gif and summary.txt are in {out}")
    return status


if __name__ == "__main__":
    sys.exit(main())
