"""The typical road, played with the real programs on virtual desktops.

A receiver runs on a desktop of two monitors (2560x1024) with a small application that records
what it receives; senders run on desktops of their own (1280x800), each bound to its own
loopback address. Everything a test does is what a person would do: move the mouse, push it
against an edge, click, type, press the hotkey, or kill a program.

Environment: VX_BIN_DIR (the programs), VX_TESTAPP (the recording application), VX_ARTEFACTS
(where screenshots and logs of a failing test go).
"""

from __future__ import annotations

import os
import re
import signal
import sys
import time
import unittest
from pathlib import Path

sys.path.insert(0, str(Path(__file__).resolve().parent))
from vxe2e import HarnessError, Session, free_tcp_port, free_udp_port, wait_for  # noqa: E402

BIN = Path(os.environ.get("VX_BIN_DIR", Path(__file__).resolve().parents[2] / "build" / "bin"))
TESTAPP = Path(os.environ.get("VX_TESTAPP", BIN.parent / "tests" / "e2e" / "vx_testapp"))
ARTEFACTS = Path(os.environ.get("VX_ARTEFACTS", BIN.parent / "e2e-artefacts"))

RECEIVER_SIZE = (2560, 1024)
SENDER_SIZE = (1280, 800)
APP_RECT = (1500, 200, 800, 600)  # where the recording application stands on the receiver
CTRL_F12 = 0x047B  # the senders' switch hotkey in these tests
HOTSPOT_MAX = 8  # the arrow's hotspot lies this far inside its image at most


class Road:
    """One receiver with its recording application; senders are added by the tests."""

    def __init__(self, session: Session, name: str):
        self.s = session
        self.port = free_tcp_port()
        self.rd = session.desktop("receiver", size="x".join(map(str, RECEIVER_SIZE)), monitors=2)
        home = session.home_for("receiver")
        session.write_config(home / ".config" / "Vellox" / "config.ini", {
            "Network": {"TCPPort": self.port, "UDPPort": free_udp_port()},
            "Updates": {"Mode": 0},
            "Dialogs": {"ShowPortInfo": 0, "ShowVMWarn": 0, "ShowMultRec": 0,
                        "ShowUpdateDlg": 0},
        })
        self.receiver = session.start("receiver", self.rd, "Vellox_Receiver", ["-debug"], home)
        self.app_log = session.tmp / f"{name}-app.log"
        session.start_plain(self.rd, [str(TESTAPP), "--log", str(self.app_log), "--rect",
                                      ",".join(map(str, APP_RECT)), "--title", "Shared desk"])
        wait_for(lambda: self.app_lines("ready"), 20, "the recording application")
        self.receiver.wait_log("Desktop:", 20)
        self.senders: dict[str, tuple] = {}

    # ---- the recording application ----
    def app_lines(self, prefix: str = "") -> list[str]:
        try:
            lines = self.app_log.read_text().splitlines()
        except OSError:
            return []
        return [line for line in lines if line.startswith(prefix)]

    # ---- senders ----
    def add_sender(self, name: str, label: str, address: str, hotkey: int = 0):
        sd = self.s.desktop(name, size="x".join(map(str, SENDER_SIZE)), monitors=1)
        home = self.s.home_for(name)
        self.s.write_config(home / ".config" / "Vellox Sender" / "config.ini", {
            "Mouse": {"Name": label, "SwitchOnSide": 2, "SwitchKey": hotkey},
            "Network": {"IP": "127.0.0.1", "Port": self.port, "AutoConnect": 0},
            "Dialogs": {"ShowPortInfo": 0, "ShowBeginnerInfo": 0, "ShowVMWarn": 0,
                        "ShowHotkeyWarn": 0},
        })
        # The capture layer ignores XTest input unless told that the tests stand for the hand.
        prog = self.s.start(name, sd, "Vellox_Sender", ["-debug", f"-bind={address}"], home,
                            {"VXKEY_ACCEPT_XTEST": "1"})
        prog.wait_log("TCP: Connected to receiver", 20)
        wait_for(lambda: self.receiver.debug_log().count(f"Client added IP: {address}"), 20,
                 f"the receiver to register {name}")
        self.senders[name] = (sd, prog)
        return sd, prog

    def push_left(self, sd, y: int):
        """Pushes the sender's pointer into its left edge at height y and rests there."""
        sd.warp(200, y)
        for _ in range(8):
            sd.move_by(-40, 0)
            time.sleep(0.015)
        time.sleep(0.6)  # rest longer than the switch time (100 ms) and a poll round

    def move(self, sd, dx: int, dy: int, step: int = 25):
        """Moves the sender's mouse by (dx, dy) in small steps, as a hand would."""
        n = max(1, max(abs(dx), abs(dy)) // step)
        done_x = done_y = 0
        for i in range(1, n + 1):
            tx, ty = dx * i // n, dy * i // n
            sd.move_by(tx - done_x, ty - done_y)
            done_x, done_y = tx, ty
            time.sleep(0.012)

    def receiver_pointer_settles(self, timeout: float = 5):
        """Waits until the receiver's pointer stops moving and returns where it rests."""
        last = [None]

        def still():
            p = self.rd.pointer()
            same = p == last[0]
            last[0] = p
            return p if same else None

        time.sleep(0.15)
        return wait_for(still, timeout, "the receiver's pointer to settle", interval=0.15)


class RoadTest(unittest.TestCase):
    def session(self, name: str) -> Session:
        return Session(BIN, ARTEFACTS / name)

    def test_the_road(self):
        with self.session("road") as s:
            road = Road(s, "road")
            sa, a = road.add_sender("senderA", "Desk A", "127.0.0.2")

            # Push against the left edge at 3/4 of the height: the cursor enters at the
            # receiver's right edge at the same relative height.
            road.push_left(sa, 600)
            road.receiver.wait_log("Cursor created #1", 10)
            expected_y = RECEIVER_SIZE[1] * (600 * 100 // SENDER_SIZE[1]) // 100
            p0 = road.receiver_pointer_settles()
            # The entry point is the cursor window's corner; the pointer stands at the arrow's
            # hotspot inside it, a few pixels further in.
            self.assertEqual(p0[0], RECEIVER_SIZE[0] - 1)
            self.assertIn(p0[1] - expected_y, range(0, HOTSPOT_MAX + 1))
            self.assertIn("SetStatus: 2", road.receiver.debug_log())
            a.wait_log("Activating cursor", 5)

            # Moves arrive one for one. (The first report in remote mode only brings the hidden
            # pointer back from the edge it was pushed against; its movement is not sent.)
            sa.move_by(0, -5)
            p0 = road.receiver_pointer_settles()
            road.move(sa, -400, -150)
            p1 = road.receiver_pointer_settles()
            # (The cursor's hotspot may stand beyond the right edge, where the real pointer
            # cannot follow: the first pixels of a move to the left can go there.)
            self.assertIn(p1[0] - (p0[0] - 400), range(0, HOTSPOT_MAX + 1))
            self.assertAlmostEqual(p1[1], p0[1] - 150, delta=3)

            # A click lands in the application under the cursor, where the cursor is.
            target = (APP_RECT[0] + 300, APP_RECT[1] + 250)
            road.move(sa, target[0] - p1[0], target[1] - p1[1])
            at = road.receiver_pointer_settles()
            sa.click(1)
            press = wait_for(lambda: road.app_lines("press left"), 5, "the click to arrive")
            _, _, x, y = press[-1].split()
            self.assertEqual((int(x), int(y)), at)
            wait_for(lambda: road.app_lines("release left"), 5, "the button release")

            # Typed text arrives as typed: letters, digits, Shift, Backspace, Enter.
            sa.type("Ab1x")
            sa.key("BackSpace", "Return")
            wait_for(lambda: any(" 16777220 " in l for l in road.app_lines("key up")), 10,
                     "Enter to arrive")
            downs = [l.split()[3] for l in road.app_lines("key down")]
            texts = [bytes.fromhex(t).decode() for t in downs if t != "-"]
            self.assertEqual("".join(texts), "Ab1x\b\r")
            s.collect("typed")

            # A second sender comes in: its cursor takes the pointer; the first sender's click
            # takes it back and leaves the second one's labelled window behind.
            sb, b = road.add_sender("senderB", "Desk B", "127.0.0.3", hotkey=CTRL_F12)
            road.push_left(sb, 200)
            road.receiver.wait_log("Cursor created #2", 10)
            b_at = road.receiver_pointer_settles()
            self.assertEqual(b_at[0], RECEIVER_SIZE[0] - 1)
            self.assertIn(b_at[1] - RECEIVER_SIZE[1] * 25 // 100, range(0, HOTSPOT_MAX + 1))
            sb.move_by(0, -5)
            road.move(sb, -300, 50)
            b_at = road.receiver_pointer_settles()
            presses = len(road.app_lines("press"))
            sa.click(1)
            wait_for(lambda: len(road.app_lines("press")) > presses, 5, "A's click")
            self.assertEqual(road.receiver_pointer_settles(), at)
            s.collect("two-cursors")
            cursor_windows = [w for w in road.rd.window_names() if "Vellox cursor" in w]
            self.assertGreaterEqual(len(cursor_windows), 1, road.rd.window_names())

            # B's click makes B the active cursor: the pointer jumps to B's window.
            presses = len(road.app_lines("press"))
            sb.click(1)
            self.assertEqual(road.receiver_pointer_settles(), b_at)

            # A's cursor (now a window) rests at the receiver's right edge: it is marked, goes
            # home, and A's pointer reappears at A's left edge at the reported height.
            road.move(sa, RECEIVER_SIZE[0] - at[0] + 40, 0)
            road.receiver.wait_log("Switch!", 10)
            road.receiver.wait_log("Cursor removed #1", 10)
            pct = at[1] * 100 // RECEIVER_SIZE[1]
            wait_for(lambda: sa.pointer()[0] <= 2 and
                     abs(sa.pointer()[1] - SENDER_SIZE[1] * pct // 100) <= 2, 10,
                     "A's pointer at its left edge")
            # Back home, A's mouse moves A's own pointer again.
            before = sa.pointer()
            sa.move_by(50, 0)
            wait_for(lambda: sa.pointer()[0] >= before[0] + 40, 5, "A's pointer to move")

            # The hotkey takes B's cursor home and back out again.
            sb.key("ctrl+F12")
            road.receiver.wait_log("Cursor removed #2", 10)
            b_home = wait_for(lambda: sb.pointer(), 5, "B's pointer")
            sb.key("ctrl+F12")
            road.receiver.wait_log("Cursor created #", 10, count=3)
            road.receiver_pointer_settles()
            sb.key("ctrl+F12")
            road.receiver.wait_log("Cursor removed #", 10, count=3)
            self.assertEqual(wait_for(lambda: sb.pointer(), 5, "B's pointer"), b_home)
            s.collect("final")

    def test_receiver_killed_during_remote_mode_gives_the_pointer_back(self):
        with self.session("receiver-killed") as s:
            road = Road(s, "receiver-killed")
            sa, a = road.add_sender("senderA", "Desk A", "127.0.0.2")
            road.push_left(sa, 400)
            road.receiver.wait_log("Cursor created #1", 10)
            a.wait_log("Activating cursor", 5)
            s.kill(road.receiver)
            a.wait_log("TCP: Disconnected", 10)
            # The sender's own pointer moves with its mouse again.
            time.sleep(0.5)
            before = sa.pointer()
            sa.move_by(60, 30)
            wait_for(lambda: sa.pointer() == (before[0] + 60, before[1] + 30), 5,
                     "the sender's pointer to follow its mouse")
            self.assertTrue(a.alive())

    def test_sender_killed_during_remote_mode_leaves_nothing_held(self):
        with self.session("sender-killed") as s:
            road = Road(s, "sender-killed")
            sa, a = road.add_sender("senderA", "Desk A", "127.0.0.2")
            road.push_left(sa, 400)
            road.receiver.wait_log("Cursor created #1", 10)
            p = road.receiver_pointer_settles()
            road.move(sa, APP_RECT[0] + 200 - p[0], APP_RECT[1] + 200 - p[1])
            road.receiver_pointer_settles()
            sa.click(1)  # focus the application
            wait_for(lambda: road.app_lines("release left"), 5, "the focusing click")
            # Hold Shift and the left button, then the sender dies mid-drag.
            sa.run("xdotool", "keydown", "shift")
            wait_for(lambda: any(" 16777248 " in l for l in road.app_lines("key down")), 5,
                     "Shift down")
            sa.button(1, True)
            wait_for(lambda: len(road.app_lines("press left")) >= 2, 5, "the drag to start")
            s.kill(a)
            # The receiver drops the cursor after the client time-out (15 s, swept every 5 s)
            # and lets go of what it held.
            road.receiver.wait_log("Cursor removed #1", 30)
            wait_for(lambda: len(road.app_lines("release left")) >= 2, 5, "the button release")
            wait_for(lambda: any(" 16777248 " in l for l in road.app_lines("key up")), 5,
                     "the Shift release")
            self.assertIn("SetStatus: 0", road.receiver.debug_log())


if __name__ == "__main__":
    unittest.main(verbosity=2)
