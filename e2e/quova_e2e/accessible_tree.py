# The program's widgets as the accessibility bus shows them: find by role and name, wait for a window
# or a state, press, toggle, read and set text, the extents to click at, and a dump of the whole tree
# for a failing case. Pop-up menus are no children of the program on the bus, so the tree also follows
# the bus's events: the pop-ups that show and the widget that has the focus. pyatspi is imported only
# here, once the case's session bus is in the environment.
import time

from .failure import CaseFailed

# The roles of what a user works: each needs a name that says what it is.
CONTROL_ROLES = {"push button", "toggle button", "check box", "radio button", "text", "password text", "entry",
                 "combo box", "spin button", "slider", "list", "tree", "table", "tree table", "page tab",
                 "menu item", "dial", "dialog", "frame", "alert", "window"}
WINDOW_ROLES = {"dialog", "frame", "alert", "window"}


class AccessibleTree:
    def __init__(self, app_name="Quova"):
        import pyatspi
        from gi.repository import GLib
        self.at = pyatspi
        self.main_context = GLib.MainContext.default()
        self.app_name = app_name
        self.popups = []
        self.focus = None
        pyatspi.Registry.registerEventListener(self._event, "object:state-changed:focused",
                                               "object:state-changed:showing")

    def _event(self, event):
        try:
            if not event.detail1:
                return
            if event.type.endswith("focused"):
                self.focus = event.source
            elif event.source.getRoleName() == "popup menu":
                self.popups.append(event.source)
        except Exception:
            pass

    def pump(self):
        """Delivers the bus's waiting events."""
        while self.main_context.iteration(False):
            pass

    # the program and its windows

    def app(self):
        desktop = self.at.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            try:
                x = desktop.getChildAtIndex(i)
                if x is not None and x.name == self.app_name:
                    return x
            except Exception:
                pass
        return None

    def windows(self):
        """(role, name, object) of each top-level window the program shows."""
        a = self.app()
        out = []
        if a is None:
            return out
        try:
            for i in range(a.childCount):
                c = a.getChildAtIndex(i)
                if c is not None and self.showing(c):
                    out.append((c.getRoleName(), c.name or "", c))
        except Exception:
            pass
        return out

    def window(self, name=None, contains=None):
        for _, n, w in self.windows():
            if (name is not None and n == name) or (contains is not None and contains in n):
                return w
        return None

    def wait_window(self, name=None, contains=None, timeout=15):
        w = self.wait(lambda: self.window(name, contains), timeout)
        if w is None:
            raise CaseFailed(f"no window {name or contains!r} showed; the windows: {self.window_names()}")
        return w

    def window_names(self):
        return [n for _, n, _ in self.windows()]

    # finding

    def find(self, root, role=None, name=None, contains=None, showing=True):
        out = []

        def walk(x, depth):
            if x is None or depth > 60:
                return
            try:
                r, n = x.getRoleName(), x.name or ""
                if (showing and not self.showing(x)) and depth > 0:
                    return
                if (role is None or r == role) and (name is None or n == name) and \
                        (contains is None or contains in n):
                    out.append(x)
                for i in range(x.childCount):
                    walk(x.getChildAtIndex(i), depth + 1)
            except Exception:
                pass

        walk(root if root is not None else self.app(), 0)
        return out

    def find_one(self, root, role=None, name=None, contains=None, timeout=10):
        found = self.wait(lambda: self.find(root, role, name, contains), timeout)
        if not found:
            raise CaseFailed(f"no {role or 'widget'} {name or contains!r} shows")
        return found[0]

    def wait(self, f, timeout, step=0.2):
        end = time.time() + timeout
        while True:
            self.pump()
            try:
                v = f()
                if v:
                    return v
            except Exception:
                pass
            if time.time() >= end:
                return None
            time.sleep(step)

    def wait_until(self, f, timeout, message):
        if not self.wait(f, timeout):
            raise CaseFailed(message)

    # states

    def _has(self, x, state):
        try:
            return x.getState().contains(state)
        except Exception:
            return False

    def showing(self, x):
        return self._has(x, self.at.STATE_SHOWING)

    def enabled(self, x):
        return self._has(x, self.at.STATE_ENABLED)

    def checked(self, x):
        return self._has(x, self.at.STATE_CHECKED)

    def selected(self, x):
        return self._has(x, self.at.STATE_SELECTED)

    def focused(self, x):
        return self._has(x, self.at.STATE_FOCUSED)

    # pop-up menus

    def popup_menu(self, timeout=10):
        """The pop-up menu that showed last and still shows."""
        def showing_popup():
            for p in reversed(self.popups):
                if self.showing(p):
                    return p
            return None
        p = self.wait(showing_popup, timeout)
        if p is None:
            raise CaseFailed("no pop-up menu showed")
        return p

    def choose_in_popup(self, xinput, name, timeout=10):
        """Chooses the item name of the pop-up menu that shows, with the arrow keys and Return, as a
        keyboard user does."""
        popup = self.popup_menu(timeout)
        names = [c.name for c in self.children(popup) if c.getRoleName() == "menu item"]
        if name not in names:
            raise CaseFailed(f"the pop-up menu has no {name!r}; it has {names}")
        for _ in range(len(self.children(popup)) + 1):
            xinput.keys("Down")
            if self.wait(lambda: self.focus is not None and self.focus.name == name, 1, step=0.05):
                xinput.keys("Return")
                return
        raise CaseFailed(f"the arrow keys never reached {name!r} in the pop-up menu")

    def click_in_popup(self, xinput, name, timeout=10):
        """Clicks the item name of the pop-up menu that shows, as a mouse user does."""
        popup = self.popup_menu(timeout)
        items = [c for c in self.children(popup) if c.getRoleName() == "menu item" and c.name == name]
        if not items:
            raise CaseFailed(f"the pop-up menu has no {name!r}")
        xinput.click(*self.center(items[0]))

    # acting

    def action_names(self, x):
        try:
            a = x.queryAction()
            return [a.getName(i) for i in range(a.nActions)]
        except Exception:
            return []

    def do_action(self, x, *names):
        a = x.queryAction()
        have = [a.getName(i) for i in range(a.nActions)]
        for want in names:
            for i, n in enumerate(have):
                if n.lower() == want.lower():
                    a.doAction(i)
                    return
        raise CaseFailed(f"{self.describe(x)} has no action {names} (it has {have})")

    def press(self, x):
        self.do_action(x, "Press", "Click", "Toggle")

    def toggle(self, x):
        self.do_action(x, "Toggle", "Press")

    def text(self, x):
        try:
            t = x.queryText()
            return t.getText(0, -1)
        except Exception:
            return x.name or ""

    def set_text(self, x, value):
        x.queryEditableText().setTextContents(value)

    def center(self, x):
        e = x.queryComponent().getExtents(self.at.DESKTOP_COORDS)
        return e.x + e.width // 2, e.y + e.height // 2

    def grab_focus(self, x):
        x.queryComponent().grabFocus()

    def select_child(self, parent, child):
        """Selects child (a cell or item of parent) through the selection interface."""
        s = parent.querySelection()
        s.clearSelection()
        s.selectChild(child.getIndexInParent())

    def children(self, x):
        try:
            return [x.getChildAtIndex(i) for i in range(x.childCount)]
        except Exception:
            return []

    def describe(self, x):
        try:
            return f"{x.getRoleName()} {x.name!r}"
        except Exception:
            return "a gone widget"

    def unnamed_controls(self, root):
        """The showing controls under root (root too when it is a window) that have no name, or only
        signs for one, each as the path of roles and names that leads to it."""
        out = []

        def walk(x, path, depth):
            if x is None or depth > 60:
                return
            try:
                if depth > 0 and not self.showing(x):
                    return
                r, n = x.getRoleName(), (x.name or "").strip()
                here = path + [f"{r} {n[:30]!r}" if n else r]
                # a frame that is only a part of a window is no window of its own
                wants_name = r in CONTROL_ROLES and (r not in WINDOW_ROLES or depth == 0)
                # "...", "<" or "+" says nothing: a sign shown as the title is no name
                if wants_name and not any(c.isalnum() for c in n):
                    out.append(" > ".join(here[-5:]))
                for i in range(x.childCount):
                    walk(x.getChildAtIndex(i), here, depth + 1)
            except Exception:
                pass

        walk(root, [], 0)
        return out

    def dump(self):
        out = []

        def walk(x, depth):
            if x is None or depth > 60:
                return
            try:
                flags = []
                if not self.enabled(x):
                    flags.append("disabled")
                if not self.showing(x):
                    flags.append("hidden")
                if self.checked(x):
                    flags.append("checked")
                if self.selected(x):
                    flags.append("selected")
                out.append("  " * depth + f"{x.getRoleName()} {x.name!r}" + "".join(f" [{f}]" for f in flags))
                for i in range(x.childCount):
                    walk(x.getChildAtIndex(i), depth + 1)
            except Exception as e:
                out.append("  " * depth + f"(unreadable: {e})")

        walk(self.app(), 0)
        return "\n".join(out) if out else "(the program shows nothing on the accessibility bus)"
