"""End-to-end harness: real programs on virtual X displays.

One Xvfb display stands for one computer. Every program gets its own $HOME and
$XDG_RUNTIME_DIR so that the receiver and each sender count as separate computers; each sender
binds its connection to its own loopback address so that the receiver sees separate peers.
Input is injected with XTest (xdotool), as a person would move and type. Every process the
harness starts is tracked and stopped by its id, every wait has a time-out, and a failing run
leaves its screenshots and logs in the artefact folder.
"""

from __future__ import annotations

import configparser
import os
import shutil
import signal
import socket
import subprocess
import tempfile
import time
from dataclasses import dataclass, field
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
XVFB_SESSION = ROOT / "scripts" / "xvfb-session.sh"


class HarnessError(AssertionError):
    pass


def wait_for(predicate, timeout: float, what: str, interval: float = 0.02):
    """Polls predicate until it returns a truthy value; raises with `what` on time-out."""
    deadline = time.monotonic() + timeout
    last = None
    while time.monotonic() < deadline:
        last = predicate()
        if last:
            return last
        time.sleep(interval)
    raise HarnessError(f"timed out after {timeout:.1f} s waiting for {what} (last: {last!r})")


def free_tcp_port() -> int:
    with socket.socket(socket.AF_INET, socket.SOCK_STREAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def free_udp_port() -> int:
    with socket.socket(socket.AF_INET, socket.SOCK_DGRAM) as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


@dataclass
class Desktop:
    name: str
    display: str
    pids: list[int]
    session_dir: str
    width: int
    height: int

    def env(self) -> dict:
        e = dict(os.environ)
        e["DISPLAY"] = self.display
        # The receiver's start-up announcement stays on this machine.
        e.setdefault("VELLOX_BROADCAST_ADDRESS", "127.255.255.255")
        e.pop("WAYLAND_DISPLAY", None)
        return e

    def run(self, *args: str, check: bool = True, timeout: float = 10) -> str:
        r = subprocess.run(list(args), env=self.env(), capture_output=True, text=True,
                           timeout=timeout)
        if check and r.returncode != 0:
            raise HarnessError(f"{' '.join(args)} failed on {self.name}: {r.stderr.strip()}")
        return r.stdout

    # ---- input, as a person's hand would make it (XTest) ----
    def move_to(self, x: int, y: int):
        # Absolute XTest motion (xdotool mousemove warps without a raw event; this does not).
        px, py = self.pointer()
        self.move_by(x - px, y - py)

    def move_by(self, dx: int, dy: int):
        self.run("xdotool", "mousemove_relative", "--", str(dx), str(dy))

    def warp(self, x: int, y: int):
        """Places the pointer without producing motion events (set-up only)."""
        self.run("xdotool", "mousemove", "--sync", str(x), str(y))

    def click(self, button: int = 1):
        self.run("xdotool", "click", str(button))

    def button(self, button: int, down: bool):
        self.run("xdotool", "mousedown" if down else "mouseup", str(button))

    def key(self, *keys: str):
        self.run("xdotool", "key", "--delay", "30", *keys)

    def type(self, text: str):
        self.run("xdotool", "type", "--delay", "40", text)

    # ---- what a person would see ----
    def pointer(self) -> tuple[int, int]:
        out = self.run("xdotool", "getmouselocation", "--shell")
        vals = dict(line.split("=", 1) for line in out.split() if "=" in line)
        return int(vals["X"]), int(vals["Y"])

    def screenshot(self, path: Path):
        path.parent.mkdir(parents=True, exist_ok=True)
        self.run("import", "-silent", "-window", "root", str(path), timeout=30)
        return path

    def window_names(self) -> list[str]:
        out = self.run("xwininfo", "-root", "-tree", check=False)
        return [line.strip() for line in out.splitlines() if '"' in line]


@dataclass
class Program:
    name: str
    proc: subprocess.Popen
    home: Path
    log_dir: Path
    stdout_path: Path

    def alive(self) -> bool:
        return self.proc.poll() is None

    def debug_log(self) -> str:
        """The text of the program's newest debug log file ("" when there is none yet)."""
        files = sorted(self.log_dir.rglob("*_debug_*.txt"), key=lambda p: p.stat().st_mtime)
        if not files:
            return ""
        return files[-1].read_text(encoding="utf-8", errors="replace")

    def wait_log(self, text: str, timeout: float = 10, count: int = 1) -> str:
        return wait_for(lambda: self.debug_log().count(text) >= count and self.debug_log(),
                        timeout, f"{self.name} to log {text!r} x{count}")

    def output(self) -> str:
        try:
            return self.stdout_path.read_text(errors="replace")
        except OSError:
            return ""


@dataclass
class Session:
    """Owns every process and folder of one end-to-end run."""

    bin_dir: Path
    artefacts: Path
    keep: bool = False
    desktops: list[Desktop] = field(default_factory=list)
    programs: list[Program] = field(default_factory=list)
    extra: list[subprocess.Popen] = field(default_factory=list)

    def __post_init__(self):
        self.artefacts.mkdir(parents=True, exist_ok=True)
        self.tmp = Path(tempfile.mkdtemp(prefix="vx-e2e-"))

    # ---- desktops ----
    def desktop(self, name: str, size: str = "1280x800", monitors: int = 1,
                wm: str = "jwm") -> Desktop:
        out = subprocess.run([str(XVFB_SESSION), "start", "--size", size, "--monitors",
                              str(monitors), "--wm", wm, "--owner", str(os.getpid())],
                             capture_output=True, text=True, timeout=60)
        if out.returncode != 0:
            raise HarnessError(f"desktop {name} did not start: {out.stderr}")
        vals = dict(line.split("=", 1) for line in out.stdout.splitlines() if "=" in line)
        pids = [int(p) for p in (vals.get("VX_XVFB_PID"), vals.get("VX_WM_PID")) if p]
        w, h = (int(v) for v in size.split("x"))
        d = Desktop(name, vals["DISPLAY"], pids, vals.get("VX_SESSION_DIR", ""), w, h)
        self.desktops.append(d)
        return d

    # ---- programs ----
    def home_for(self, name: str) -> Path:
        home = self.tmp / name
        (home / "run").mkdir(parents=True, exist_ok=True)
        os.chmod(home / "run", 0o700)
        (home / "Desktop").mkdir(exist_ok=True)
        return home

    @staticmethod
    def write_config(path: Path, sections: dict):
        cp = configparser.ConfigParser()
        cp.optionxform = str  # keys keep their case
        for sec, values in sections.items():
            cp[sec] = {k: str(v) for k, v in values.items()}
        path.parent.mkdir(parents=True, exist_ok=True)
        with path.open("w", encoding="utf-8") as f:
            cp.write(f, space_around_delimiters=False)

    def start(self, name: str, desktop: Desktop, exe: str, args: list[str], home: Path,
              env_extra: dict | None = None) -> Program:
        env = desktop.env()
        env["HOME"] = str(home)
        env["XDG_RUNTIME_DIR"] = str(home / "run")
        env["XDG_CONFIG_HOME"] = str(home / ".config")
        env["TMPDIR"] = str(home / "tmp")
        (home / "tmp").mkdir(exist_ok=True)
        env.pop("DBUS_SESSION_BUS_ADDRESS", None)
        env.update(env_extra or {})
        stdout_path = self.artefacts / f"{name}.out"
        with stdout_path.open("w") as f:
            proc = subprocess.Popen([str(self.bin_dir / exe), *args], env=env, stdout=f,
                                    stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL,
                                    start_new_session=True)
        p = Program(name, proc, home, home / "Desktop", stdout_path)
        self.programs.append(p)
        return p

    def start_plain(self, desktop: Desktop, args: list[str]) -> subprocess.Popen:
        proc = subprocess.Popen(args, env=desktop.env(), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL, start_new_session=True)
        self.extra.append(proc)
        return proc

    def kill(self, program: Program, sig=signal.SIGKILL):
        try:
            os.killpg(program.proc.pid, sig)
        except ProcessLookupError:
            pass
        try:
            program.proc.wait(timeout=10)
        except subprocess.TimeoutExpired:
            os.killpg(program.proc.pid, signal.SIGKILL)

    # ---- ending ----
    def collect(self, label: str = "final"):
        for d in self.desktops:
            try:
                d.screenshot(self.artefacts / f"{label}-{d.name}.png")
            except Exception:  # a dead display has nothing to show
                pass
        for p in self.programs:
            log = p.debug_log()
            if log:
                (self.artefacts / f"{p.name}-debug.txt").write_text(log)

    def close(self, failed: bool):
        if failed:
            self.collect("failure")
        for p in self.programs:
            if p.alive():
                self.kill(p, signal.SIGTERM)
        for proc in self.extra:
            if proc.poll() is None:
                try:
                    os.killpg(proc.pid, signal.SIGKILL)
                except ProcessLookupError:
                    pass
            proc.wait(timeout=10)
        for d in self.desktops:
            subprocess.run([str(XVFB_SESSION), "stop", *map(str, d.pids)], timeout=30)
            if d.session_dir:
                shutil.rmtree(d.session_dir, ignore_errors=True)
        if not self.keep:
            shutil.rmtree(self.tmp, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, exc_type, exc, tb):
        self.close(exc_type is not None)
        return False
