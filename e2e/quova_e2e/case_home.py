# The machine a case sees: its own HOME with the usual folders, XDG folders, TMPDIR and runtime folder,
# and system data and configuration folders of its own. These hold links to the machine's MIME
# database, icon and window themes, settings schemas and window manager configuration, and nothing else: no
# desktop entry, MIME default or autostart of the machine.
import os

SYSTEM_DATA_KEPT = ("mime", "icons", "themes", "fonts", "glib-2.0")
SYSTEM_CONFIG_KEPT = ("openbox",)


class CaseHome:
    def __init__(self, root):
        self.root = root
        self.home = os.path.join(root, "home")
        self.tmp = os.path.join(root, "tmp")
        self.data = os.path.join(self.home, ".local", "share")
        self.config = os.path.join(self.home, ".config")
        self.state = os.path.join(self.home, ".local", "state")
        self.cache = os.path.join(self.home, ".cache")
        self.runtime = os.path.join(root, "run")
        self.system_data = os.path.join(root, "share")
        self.system_config = os.path.join(root, "etc", "xdg")
        for d in (self.home, self.tmp, self.data, self.config, self.state, self.cache, self.runtime,
                  self.system_data, self.system_config):
            os.makedirs(d, mode=0o700, exist_ok=True)
        os.chmod(self.runtime, 0o700)
        for d in ("Documents", "Desktop", "Downloads"):
            os.makedirs(os.path.join(self.home, d), exist_ok=True)
        for name in SYSTEM_DATA_KEPT:
            src = os.path.join("/usr/share", name)
            if os.path.isdir(src) and not os.path.exists(os.path.join(self.system_data, name)):
                os.symlink(src, os.path.join(self.system_data, name))
        for name in SYSTEM_CONFIG_KEPT:
            src = os.path.join("/etc/xdg", name)
            if os.path.isdir(src) and not os.path.exists(os.path.join(self.system_config, name)):
                os.symlink(src, os.path.join(self.system_config, name))

    def path(self, *parts):
        return os.path.join(self.home, *parts)

    def environment(self):
        keep = ("LANG", "LC_ALL", "USER", "LOGNAME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS")
        env = {k: v for k, v in os.environ.items() if k in keep}
        env.setdefault("LANG", "C.UTF-8")
        env["PATH"] = "/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin"
        env.update(HOME=self.home, TMPDIR=self.tmp, XDG_RUNTIME_DIR=self.runtime,
                   XDG_CONFIG_HOME=self.config, XDG_DATA_HOME=self.data, XDG_STATE_HOME=self.state,
                   XDG_CACHE_HOME=self.cache, XDG_DATA_DIRS=self.system_data,
                   XDG_CONFIG_DIRS=self.system_config)
        return env
