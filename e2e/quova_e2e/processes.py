# Every process a case starts, and their stopping. The runner is made a child subreaper, so whatever a
# started program forks and leaves behind (a daemonised bus, a second quova) becomes the runner's own
# child; stop_all() then stops the started processes in reverse order and every remaining descendant,
# each by its process id, and reaps them.
import ctypes
import os
import signal
import subprocess
import time

PR_SET_CHILD_SUBREAPER = 36


def become_subreaper():
    libc = ctypes.CDLL(None, use_errno=True)
    libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0)


def _children_of(pid):
    out = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/stat", "rb") as f:
                stat = f.read().decode("latin-1")
        except OSError:
            continue
        # the name is in parentheses and may hold spaces: the fields after the last ")" follow
        fields = stat[stat.rfind(")") + 2:].split()
        if len(fields) > 1 and int(fields[1]) == pid:
            out.append(int(entry))
    return out


def descendants(pid):
    out, todo = [], [pid]
    while todo:
        for c in _children_of(todo.pop()):
            out.append(c)
            todo.append(c)
    return out


def _alive(pid):
    try:
        with open(f"/proc/{pid}/stat", "rb") as f:
            stat = f.read().decode("latin-1")
        return stat[stat.rfind(")") + 2] != "Z"
    except OSError:
        return False


def stop_pid(pid, grace=5.0):
    """SIGTERM, then SIGKILL after grace seconds; reaps it when it is our child."""
    try:
        os.kill(pid, signal.SIGTERM)
    except ProcessLookupError:
        return
    end = time.time() + grace
    while time.time() < end and _alive(pid):
        _reap()
        time.sleep(0.05)
    if _alive(pid):
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    end = time.time() + 2
    while time.time() < end and _alive(pid):
        time.sleep(0.05)
    _reap()


def _reap():
    while True:
        try:
            pid, _ = os.waitpid(-1, os.WNOHANG)
        except ChildProcessError:
            return
        if pid == 0:
            return


class Processes:
    def __init__(self):
        self.started = []

    def spawn(self, cmd, env, stdout=subprocess.DEVNULL, **kw):
        p = subprocess.Popen(cmd, env=env, stdout=stdout, stderr=subprocess.STDOUT, stdin=subprocess.DEVNULL, **kw)
        self.started.append(p)
        return p

    def adopt(self, pid):
        """A process started elsewhere (a daemon that a launcher forked) that is ours to stop."""
        self.started.append(pid)

    def stop_all(self):
        for p in reversed(self.started):
            pid = p if isinstance(p, int) else p.pid
            stop_pid(pid)
            if not isinstance(p, int):
                try:
                    p.wait(timeout=1)
                except subprocess.TimeoutExpired:
                    pass
        self.started = []
        # what the started ones left behind
        for _ in range(3):
            rest = descendants(os.getpid())
            if not rest:
                break
            for pid in reversed(rest):
                stop_pid(pid, grace=2.0)
        _reap()
