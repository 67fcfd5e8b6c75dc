# Keys, typing, clicks and screenshots on the case's X display through xdotool and ImageMagick, as a
# user's keyboard and mouse would reach the window that has the focus.
import subprocess
import time


class XInput:
    def __init__(self, env):
        self.env = env

    def _run(self, *args, timeout=20):
        return subprocess.run(list(args), env=self.env, capture_output=True, text=True, timeout=timeout)

    def keys(self, *names):
        self._run("xdotool", "key", "--clearmodifiers", "--delay", "60", *names)
        time.sleep(0.2)

    def type(self, text):
        self._run("xdotool", "type", "--clearmodifiers", "--delay", "15", text, timeout=60)
        time.sleep(0.2)

    def click(self, x, y, button=1, repeat=1):
        self._run("xdotool", "mousemove", "--sync", str(x), str(y))
        time.sleep(0.1)
        self._run("xdotool", "click", "--repeat", str(repeat), "--delay", "80", str(button))
        time.sleep(0.2)

    def drag(self, start, end, steps=12):
        """Presses at start, moves in steps to end and releases there, as a hand would drag."""
        self._run("xdotool", "mousemove", "--sync", str(start[0]), str(start[1]), "mousedown", "1")
        for i in range(1, steps + 1):
            x = start[0] + (end[0] - start[0]) * i // steps
            y = start[1] + (end[1] - start[1]) * i // steps
            self._run("xdotool", "mousemove", "--sync", str(x), str(y))
            time.sleep(0.05)
        time.sleep(0.3)
        self._run("xdotool", "mouseup", "1")
        time.sleep(0.3)

    def activate(self, title):
        """Raises and focuses the first window whose title holds title; False when there is none."""
        ids = self._run("xdotool", "search", "--onlyvisible", "--name", title).stdout.split()
        for i in ids:
            if self._run("xdotool", "windowactivate", "--sync", i).returncode == 0:
                time.sleep(0.2)
                return True
        return False

    def active_title(self):
        r = self._run("xdotool", "getactivewindow", "getwindowname")
        return r.stdout.strip() if r.returncode == 0 else ""

    def screenshot(self, path):
        self._run("import", "-window", "root", path, timeout=30)
