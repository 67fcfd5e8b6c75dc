# The quova executable of a case: started with the accessibility bridge on and its output in a log,
# its first-start windows (the set-up offer, the welcome window) dismissed as a user would, further
# command lines (a second quova, --script) run beside it, and its end awaited.
import os
import subprocess
import time

from .failure import CaseFailed


class Program:
    def __init__(self, path, env, processes, tree, xinput, log_dir):
        self.path = path
        self.env = dict(env, QT_LINUX_ACCESSIBILITY_ALWAYS_ON="1", QT_ACCESSIBILITY="1")
        self.env.pop("QT_QPA_PLATFORM", None)
        self.processes = processes
        self.tree = tree
        self.xinput = xinput
        self.log_path = os.path.join(log_dir, "program.log")
        self.process = None
        self.runs = 0

    def start(self, *args, cwd=None, first_windows=True):
        """Starts quova with args; waits for it on the accessibility bus and, unless first_windows is
        False, dismisses the set-up offer and the welcome window."""
        log = open(self.log_path, "a")
        self.process = self.processes.spawn([self.path, *args], self.env, stdout=log, cwd=cwd or self.env["HOME"])
        if not self.tree.wait(lambda: self.tree.app() or self.process.poll() is not None, 40):
            raise CaseFailed("quova never showed on the accessibility bus")
        if self.process.poll() is not None:
            raise CaseFailed(f"quova ended at its start with status {self.process.returncode}")
        if first_windows:
            self.dismiss_first_windows()
        return self.process

    def dismiss_first_windows(self):
        # a start from a build folder offers the set-up; "Not Now" declines it
        not_now = self.tree.wait(lambda: self.tree.find(None, "push button", "Not Now"), 10)
        if not_now:
            self.tree.press(not_now[0])
            self.tree.wait(lambda: not self.tree.find(None, "push button", "Not Now"), 10)
        # a start may show the welcome window: closed as a user closes it
        if self.tree.wait(lambda: self.tree.window("Welcome to Quova"), 3):
            self.xinput.activate("Welcome to Quova")
            self.xinput.keys("alt+F4")
            self.tree.wait(lambda: not self.tree.window("Welcome to Quova"), 10)

    def run(self, *args, stdin=None, timeout=60, cwd=None):
        """Another quova command line beside the running one: (status, output)."""
        self.runs += 1
        try:
            r = subprocess.run([self.path, *args], env=self.env, cwd=cwd or self.env["HOME"], input=stdin,
                               capture_output=True, text=True, timeout=timeout)
        except subprocess.TimeoutExpired:
            raise CaseFailed(f"quova {' '.join(args)} did not answer within {timeout} s")
        with open(self.log_path, "a") as log:
            log.write(f"--- quova {' '.join(args)}: status {r.returncode}\n{r.stdout}{r.stderr}")
        return r.returncode, r.stdout + r.stderr

    def running(self):
        return self.process is not None and self.process.poll() is None

    def wait_exit(self, timeout):
        """The exit status, or None while it still runs after timeout seconds."""
        try:
            return self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            return None

    def stays_up(self, seconds):
        end = time.time() + seconds
        while time.time() < end:
            if not self.running():
                return False
            time.sleep(0.2)
        return True
