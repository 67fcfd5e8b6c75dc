# Every control a user reaches has a name a screen reader can say: the windows of the program, reached
# through its menus and buttons as a user reaches them, each walked for controls without a name.
import os
import time
import zipfile

from quova_e2e.failure import check
from quova_e2e.registry import case


class NameSurvey:
    def __init__(self, ctx):
        self.ctx = ctx
        self.problems = []

    def walk(self, what, root):
        for path in self.ctx.tree.unnamed_controls(root):
            self.problems.append(f"{what}: {path}")

    def new_windows(self, before):
        return [x for _, _, x in self.ctx.tree.windows() if all(x != b for b in before)]

    def visit(self, what, open_it):
        """Opens a window with open_it(), walks it and every other window it brought, and closes them
        again (its Cancel or Close button, else Escape or the window manager's close)."""
        before = [x for _, _, x in self.ctx.tree.windows()]
        open_it()
        if not self.ctx.tree.wait(lambda: self.new_windows(before), 8):
            self.problems.append(f"{what}: no window showed")
            return
        time.sleep(0.8)
        for w in self.new_windows(before):
            self.walk(what, w)
        self.ctx.shot("names-" + "".join(c if c.isalnum() else "-" for c in what))
        walked = self.new_windows(before)
        for attempt in range(10):
            left = self.new_windows(before)
            if not left:
                # a window may follow the one closed (a sign-in after a cancelled picker): it is walked
                # and closed as well
                if not self.ctx.tree.wait(lambda: self.new_windows(before), 2):
                    return
                left = self.new_windows(before)
            for w in left:
                if all(w != x for x in walked):
                    walked.append(w)
                    self.walk(what, w)
            cancel = [b for n in ("Cancel", "Close") for b in self.ctx.tree.find(left[-1], "push button", n)]
            if cancel and attempt == 0:
                self.ctx.tree.press(cancel[0])
            else:
                if left[-1].name:
                    self.ctx.x.activate(left[-1].name)
                self.ctx.x.keys("Escape" if attempt % 2 == 0 else "alt+F4")
            self.ctx.tree.wait(lambda: len(self.new_windows(before)) < len(left), 2)
        self.problems.append(f"{what}: its windows would not close: {[x.name for x in self.new_windows(before)]}")

    def check(self):
        check(not self.problems, "controls without a name:\n  " + "\n  ".join(self.problems))


def archive(ctx):
    docs = ctx.home.path("Documents", "docs.zip")
    with zipfile.ZipFile(docs, "w") as z:
        z.writestr("one.txt", "one\n")
        z.writestr("folder/two.txt", "two\n")
    return docs


def survey_of_docs(ctx):
    """A survey beside quova started on a docs.zip of the case, and the archive's window."""
    survey = NameSurvey(ctx)
    ctx.quova.start(archive(ctx))
    return survey, ctx.tree.wait_window("docs.zip")


def visit_menu_items(ctx, survey, w, paths):
    for path in paths:
        survey.visit(" › ".join(path), lambda: ctx.menu(w, *path))


@case("every_control_of_the_archive_window_has_a_name", timeout=150)
def every_control_of_the_archive_window_has_a_name(ctx):
    survey, w = survey_of_docs(ctx)
    survey.walk("archive window", w)
    bar = ctx.tree.find_one(w, "tool bar", "Toolbar")
    pane = ctx.tree.find_one(w, "frame", "Archive")
    for view in ("List", "Columns", "Cover Flow", "Flat"):
        ctx.x.click(*ctx.tree.center(ctx.tree.find_one(bar, "check box", view)))
        time.sleep(0.8)
        survey.walk(f"archive pane as {view}", pane)
    ctx.x.click(*ctx.tree.center(ctx.tree.find_one(bar, "check box", "List")))
    item = ctx.tree.find_one(pane, None, "one.txt")
    ctx.x.click(*ctx.tree.center(item))
    time.sleep(0.8)
    survey.walk("archive window with a selection", w)
    sidebar = ctx.tree.find_one(w, "frame", "Sidebar")
    ctx.x.click(*ctx.tree.center(ctx.tree.find_one(sidebar, "table cell", "Documents")))
    files = ctx.tree.find_one(w, "frame", "Files Pane")
    ctx.tree.find_one(files, None, "docs.zip")
    for view in ("Icons", "List", "Columns", "Cover Flow", "Flat"):
        boxes = ctx.tree.find(files, "check box", view)
        if boxes:
            ctx.x.click(*ctx.tree.center(boxes[0]))
            time.sleep(0.8)
        survey.walk(f"files pane as {view}", files)
    ctx.x.click(*ctx.tree.center(ctx.tree.find_one(files, None, "docs.zip")))
    time.sleep(0.5)
    survey.walk("files pane with a selection", w)
    survey.check()


@case("every_control_of_the_menus_windows_has_a_name", timeout=240)
def every_control_of_the_menus_windows_has_a_name(ctx):
    survey, w = survey_of_docs(ctx)
    pane = ctx.tree.find_one(w, "frame", "Archive")
    visit_menu_items(ctx, survey, w, [
        ("File", "Rename Zip..."), ("File", "New Folder..."), ("File", "Test"), ("File", "Unzip To..."),
        ("File", "Save a Copy..."), ("File", "Burn..."), ("File", "Open..."), ("File", "Open from Linkora..."),
        ("File", "Add Files..."), ("View", "Customize Toolbar..."), ("Help", "About Quova"),
        ("Help", "Welcome to Quova"), ("Tools", "Watermark Settings..."), ("Tools", "Filter Settings...")])
    ctx.x.click(*ctx.tree.center(ctx.tree.find_one(pane, None, "one.txt")))
    visit_menu_items(ctx, survey, w, [
        ("File", "Get Info"), ("File", "Rename Selected File..."), ("File", "Move Selected File(s) To..."),
        ("File", "Convert Selected File(s)...")])
    survey.check()


@case("every_control_of_the_tools_windows_has_a_name", timeout=240)
def every_control_of_the_tools_windows_has_a_name(ctx):
    survey, w = survey_of_docs(ctx)
    visit_menu_items(ctx, survey, w, [
        ("Tools", "Create Quova Job..."), ("Tools", "Deletion Schedule..."), ("Tools", "Duplicate File Finder..."),
        ("Tools", "Send Securely..."), ("Tools", "Run Quova Job..."), ("Tools", "Edit Quova Job...")])
    survey.check()


@case("every_control_of_the_preferences_has_a_name", timeout=180)
def every_control_of_the_preferences_has_a_name(ctx):
    survey, w = survey_of_docs(ctx)
    ctx.menu(w, "Tools", "Preferences...")
    prefs = ctx.tree.wait_window("Preferences")
    bar = ctx.tree.find(prefs, "tool bar")
    pages = [x for x in ctx.tree.find(bar[0] if bar else prefs) if x.getRoleName() in ("check box", "push button",
                                                                                        "toggle button")]
    check(pages, "the preferences show no page buttons")
    for p in [p.name for p in pages]:
        button = [x for x in ctx.tree.find(prefs) if x.name == p and x.getRoleName() in (
            "check box", "push button", "toggle button")][0]
        ctx.x.click(*ctx.tree.center(button))
        time.sleep(0.8)
        survey.walk(f"preferences › {p or '(a page without a name)'}", prefs)
        ctx.shot(f"names-preferences-{p}")
    survey.check()


@case("every_control_of_the_first_start_and_cloud_windows_has_a_name", timeout=180)
def every_control_of_the_first_start_and_cloud_windows_has_a_name(ctx):
    survey = NameSurvey(ctx)
    os.makedirs(os.path.join(ctx.home.config, "rclone"), exist_ok=True)
    remote = os.path.join(ctx.home.root, "linkora-remote")
    os.makedirs(remote)
    with open(os.path.join(ctx.home.config, "rclone", "rclone.conf"), "w") as f:
        f.write(f"[Linkora]\ntype = alias\nremote = {remote}\n")
    ctx.quova.start(archive(ctx), first_windows=False)
    setup = ctx.tree.wait(lambda: ctx.tree.find(None, "push button", "Not Now"), 10)
    if setup:
        for _, n, x in ctx.tree.windows():
            if ctx.tree.find(x, "push button", "Not Now"):
                survey.walk("the set-up offer", x)
        ctx.tree.press(setup[0])
    ctx.quova.dismiss_first_windows()
    w = ctx.tree.wait_window("docs.zip")
    actions = ctx.tree.find_one(w, "frame", "Actions")
    for item in ("Save to Linkora...",):
        survey.visit(f"Save › {item}", lambda: (ctx.tree.press(ctx.tree.find_one(actions, "push button", "Save")),
                                               ctx.tree.choose_in_popup(ctx.x, item)))
    sidebar = ctx.tree.find_one(w, "frame", "Sidebar")
    for service in ("Dropbox",):
        survey.visit(f"Add Cloud › {service}",
                     lambda: (ctx.x.click(*ctx.tree.center(ctx.tree.find_one(sidebar, "table cell", "Add Cloud"))),
                              ctx.tree.click_in_popup(ctx.x, service)))
    ctx.x.click(*ctx.tree.center(ctx.tree.find_one(sidebar, "table cell", "Linkora")))
    time.sleep(1.5)
    survey.walk("files pane on Linkora", ctx.tree.find_one(w, "frame", "Files Pane"))
    survey.check()
