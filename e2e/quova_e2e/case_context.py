# What a case works with: its home, the program, the accessibility tree, the keyboard and mouse, the
# peer tools (run with the case's environment) and named screenshots of the states it reaches.
import os
import subprocess
import time

from .failure import CaseFailed


class CaseContext:
    def __init__(self, name, home, env, quova, tree, xinput, work):
        self.name = name
        self.home = home
        self.env = env
        self.quova = quova
        self.tree = tree
        self.x = xinput
        self.work = work
        self.shots = os.path.join(work, "shots")
        os.makedirs(self.shots, exist_ok=True)
        self.started = time.time()

    def step(self, text):
        print(f"[{time.time() - self.started:6.1f} s] {text}", flush=True)

    def shot(self, name):
        self.x.screenshot(os.path.join(self.shots, name + ".png"))

    def menu(self, window, *path):
        """Chooses a menu bar item of window by clicking, as a mouse user does: menu(w, "Tools", "Send
        Securely...") (a submenu's name between them)."""
        bar = self.tree.find_one(window, "menu bar")
        item = self.tree.find_one(bar, "menu item", path[0])
        self.x.click(*self.tree.center(item))
        for name in path[1:]:
            nxt = self.tree.wait(lambda: [i for i in self.tree.find(item, "menu item", name) if i is not item], 5)
            if not nxt:
                raise CaseFailed(f"the menu {path[0]!r} shows no {name!r}")
            item = nxt[0]
            self.tree.wait(lambda: self.tree.enabled(item), 2)
            if not self.tree.enabled(item):
                raise CaseFailed(f"the menu item {name!r} is disabled")
            self.x.click(*self.tree.center(item))

    def peer(self, *cmd, check=True, stdin=None, timeout=120, cwd=None):
        """Runs a peer tool (zip, 7z, rclone ...) on the case's machine: its CompletedProcess."""
        r = subprocess.run(list(cmd), env=self.env, cwd=cwd or self.home.home, input=stdin, capture_output=True,
                           timeout=timeout)
        if check and r.returncode != 0:
            raise RuntimeError(f"{' '.join(cmd)} failed ({r.returncode}): {r.stderr.decode(errors='replace')}")
        return r

    def fail(self, message):
        raise CaseFailed(message)
