# The desktop a case runs on: Xvfb on a display it picks itself (-displayfd, so parallel cases never
# meet), openbox as its window manager, a session bus from dbus-launch and the accessibility bus
# launcher on it. start() gives back the environment that reaches them.
import os
import subprocess
import time


class DesktopError(Exception):
    pass


class Desktop:
    def __init__(self, processes, log_dir):
        self.processes = processes
        self.log_dir = log_dir
        self.display = None

    def _log(self, name):
        return open(os.path.join(self.log_dir, name + ".log"), "w")

    def start(self, env, size="1400x900x24"):
        env = dict(env)
        read_fd, write_fd = os.pipe()
        self.processes.spawn(["Xvfb", "-displayfd", str(write_fd), "-screen", "0", size, "-nolisten", "tcp",
                              "-noreset"], env, stdout=self._log("xvfb"), pass_fds=(write_fd,))
        os.close(write_fd)
        number = b""
        with os.fdopen(read_fd, "rb") as r:
            while not number.endswith(b"\n"):
                chunk = r.read(1)
                if not chunk:
                    raise DesktopError("Xvfb did not start")
                number += chunk
        self.display = ":" + number.decode().strip()
        env["DISPLAY"] = self.display
        out = subprocess.run(["dbus-launch", "--sh-syntax"], env=env, capture_output=True, text=True, timeout=20)
        values = {}
        for part in out.stdout.split(";"):
            key, _, value = part.strip().partition("=")
            if key.startswith("DBUS_SESSION_BUS_"):
                values[key] = value.strip("'")
        if "DBUS_SESSION_BUS_ADDRESS" not in values or "DBUS_SESSION_BUS_PID" not in values:
            raise DesktopError("dbus-launch gave no session bus: " + out.stderr.strip())
        self.processes.adopt(int(values["DBUS_SESSION_BUS_PID"]))
        env["DBUS_SESSION_BUS_ADDRESS"] = values["DBUS_SESSION_BUS_ADDRESS"]
        wm = self.processes.spawn(["openbox", "--sm-disable"], env, stdout=self._log("openbox"))
        self._wait_for_window_manager(env, wm)
        self.processes.spawn(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env,
                             stdout=self._log("at-spi"))
        self._wait_for_accessibility_bus(env)
        return env

    def _wait_for_window_manager(self, env, wm):
        end = time.time() + 15
        while time.time() < end and wm.poll() is None:
            r = subprocess.run(["xprop", "-root", "_NET_SUPPORTING_WM_CHECK"], env=env, capture_output=True, text=True)
            if "window id" in r.stdout:
                return
            time.sleep(0.1)
        raise DesktopError("openbox did not start (see its log)")

    def _wait_for_accessibility_bus(self, env):
        end = time.time() + 15
        while time.time() < end:
            r = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
                                "org.a11y.Bus.GetAddress"], env=env, capture_output=True, text=True)
            if r.returncode == 0 and "unix:" in r.stdout:
                return
            time.sleep(0.1)
        raise DesktopError("the accessibility bus did not start")
