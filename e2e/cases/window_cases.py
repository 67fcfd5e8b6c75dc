# The archive window's commands where they meet the toolbar, the files pane and damaged archives.
import io
import os
import tarfile
import time
import zipfile

from quova_e2e.failure import check
from quova_e2e.registry import case


def toolbar_button(ctx, window, name):
    bar = ctx.tree.find_one(window, "tool bar", "Toolbar")
    return ctx.tree.find_one(bar, "push button", name)


def show_place_in_files_pane(ctx, window, place):
    sidebar = ctx.tree.find_one(window, "frame", "Sidebar")
    ctx.x.click(*ctx.tree.center(ctx.tree.find_one(sidebar, "table cell", place)))
    return ctx.tree.find_one(window, "frame", "Files Pane")


def pane_items(ctx, pane):
    """The names the files pane lists, and those of them that are selected."""
    listed = [i for i in ctx.tree.find(pane, "list item") + ctx.tree.find(pane, "table cell") if i.name]
    return {i.name for i in listed}, {i.name for i in listed if ctx.tree.selected(i)}


@case("toolbar_add_disabled_on_tar_gz")
def toolbar_add_disabled_on_tar_gz(ctx):
    path = ctx.home.path("Documents", "p.tar.gz")
    with tarfile.open(path, "w:gz") as t:
        data = b"a photo, as far as this case cares\n"
        info = tarfile.TarInfo("p.txt")
        info.size = len(data)
        t.addfile(info, io.BytesIO(data))
    ctx.quova.start(path)
    w = ctx.tree.wait_window("p.tar.gz")
    ctx.tree.wait_until(lambda: ctx.tree.find(w, "list item", "p.tar"), 10, "p.tar.gz's window lists no p.tar")
    check(not ctx.tree.enabled(toolbar_button(ctx, w, "Add")),
          "the toolbar's Add is enabled on a tar.gz, which cannot take files")


@case("damaged_zip_from_sidebar_keeps_the_window")
def damaged_zip_from_sidebar_keeps_the_window(ctx):
    good = ctx.home.path("Documents", "a.zip")
    with zipfile.ZipFile(good, "w") as z:
        z.writestr("inside.txt", "inside\n")
    with open(ctx.home.path("Documents", "broken.zip"), "wb") as f:
        f.write(os.urandom(300))
    ctx.quova.start(good)
    w = ctx.tree.wait_window("a.zip")
    pane = show_place_in_files_pane(ctx, w, "Documents")
    broken = ctx.tree.find_one(pane, "list item", "broken.zip")
    ctx.x.click(*ctx.tree.center(broken), repeat=2)
    alert = ctx.tree.wait(lambda: [x for r, n, x in ctx.tree.windows() if r == "alert"], 15)
    check(alert, f"no alert showed for broken.zip; the windows: {ctx.tree.window_names()}")
    texts = " ".join(x.name for x in ctx.tree.find(alert[0], "label"))
    check("broken.zip" in texts, f"the alert does not name broken.zip: {texts!r}")
    ctx.shot("damaged-zip-alert")
    ctx.tree.press(ctx.tree.find_one(alert[0], "push button", "OK"))
    time.sleep(1)
    check(ctx.quova.running(), "the program ended after the alert")
    check(ctx.tree.window("a.zip") is not None, f"a.zip's window is gone; the windows: {ctx.tree.window_names()}")
    archive = ctx.tree.find_one(w, "frame", "Archive")
    check(ctx.tree.find(archive, "list item", "inside.txt"), "a.zip's window no longer lists inside.txt")


@case("toolbar_unzip_into_files_pane_selects_new_items")
def toolbar_unzip_into_files_pane_selects_new_items(ctx):
    archive_path = ctx.home.path("Downloads", "a.zip")
    with zipfile.ZipFile(archive_path, "w") as z:
        z.writestr("first.txt", "first\n")
        z.writestr("second.txt", "second\n")
    with open(ctx.home.path("Documents", "old.txt"), "w") as f:
        f.write("was there\n")
    ctx.quova.start(archive_path)
    w = ctx.tree.wait_window("a.zip")
    pane = show_place_in_files_pane(ctx, w, "Documents")
    ctx.tree.find_one(pane, "list item", "old.txt")
    archive = ctx.tree.find_one(w, "frame", "Archive")
    ctx.x.click(*ctx.tree.center(ctx.tree.find_one(archive, "list item", "second.txt")))
    ctx.tree.press(toolbar_button(ctx, w, "Unzip"))
    ctx.tree.wait_until(lambda: os.path.exists(ctx.home.path("Documents", "second.txt")), 15,
                        "second.txt never arrived in Documents")
    ctx.tree.wait(lambda: "second.txt" in pane_items(ctx, pane)[0], 10)
    listed, selected = pane_items(ctx, pane)
    ctx.shot("unzipped-into-pane")
    check("second.txt" in listed, f"the files pane does not list the unzipped second.txt: {sorted(listed)}")
    check(selected == {"second.txt"}, f"the files pane selects {sorted(selected)}, not the unzipped second.txt")


@case("toolbar_unzip_of_the_whole_archive_selects_its_items_in_files_pane")
def toolbar_unzip_of_the_whole_archive_selects_its_items_in_files_pane(ctx):
    archive_path = ctx.home.path("Downloads", "a.zip")
    with zipfile.ZipFile(archive_path, "w") as z:
        z.writestr("first.txt", "first\n")
        z.writestr("sub/second.txt", "second\n")
    with open(ctx.home.path("Documents", "old.txt"), "w") as f:
        f.write("was there\n")
    ctx.quova.start(archive_path)
    w = ctx.tree.wait_window("a.zip")
    pane = show_place_in_files_pane(ctx, w, "Documents")
    ctx.tree.find_one(pane, "list item", "old.txt")
    ctx.tree.press(toolbar_button(ctx, w, "Unzip"))
    ctx.tree.wait_until(lambda: os.path.exists(ctx.home.path("Documents", "sub", "second.txt")), 15,
                        "the archive's items never arrived in Documents")
    ctx.tree.wait(lambda: {"first.txt", "sub"} <= pane_items(ctx, pane)[1], 10)
    listed, selected = pane_items(ctx, pane)
    check({"first.txt", "sub"} <= listed, f"the files pane does not list the unzipped items: {sorted(listed)}")
    check(selected == {"first.txt", "sub"}, f"the files pane selects {sorted(selected)}, not the unzipped items")


@case("cancel_of_a_big_unzip_stops_it", timeout=180)
def cancel_of_a_big_unzip_stops_it(ctx):
    size = 1 << 30
    source = os.path.join(ctx.work, "big.bin")
    with open(source, "wb") as f:
        f.truncate(size)
    archive_path = ctx.home.path("Downloads", "big.zip")
    ctx.peer("7z", "a", "-tzip", "-mm=BZip2", "-mmt=4", archive_path, source)
    os.unlink(source)
    ctx.quova.start(archive_path)
    w = ctx.tree.wait_window("big.zip")
    pane = show_place_in_files_pane(ctx, w, "Documents")
    archive = ctx.tree.find_one(w, "frame", "Archive")
    ctx.x.click(*ctx.tree.center(ctx.tree.find_one(archive, "list item", "big.bin")))
    ctx.tree.press(toolbar_button(ctx, w, "Unzip"))
    stop = ctx.tree.find_one(archive, "push button", "Cancel", timeout=10)
    ctx.tree.press(stop)
    ctx.step("cancelled")
    target = ctx.home.path("Documents", "big.bin")

    def written():
        try:
            return os.path.getsize(target)
        except OSError:
            return -1
    # the work has stopped once the file stays as it is for two seconds
    last, still_since = written(), time.time()
    while time.time() - still_since < 2 and time.time() - ctx.started < 120:
        time.sleep(0.25)
        now = written()
        if now != last:
            last, still_since = now, time.time()
    ctx.shot("after-cancel")
    check(last < size, "the whole member was written after Cancel")

    def says_stopped():
        for _, _, win in ctx.tree.windows():
            for label in ctx.tree.find(win, "label"):
                if "stopped" in (label.name or "").lower():
                    return True
        return False
    check(ctx.tree.wait(says_stopped, 10), "the program never said that the unzip was stopped")
    check(pane is not None and ctx.quova.running(), "the program ended")


@case("an_archive_opened_later_shows_in_every_windows_recent_list")
def an_archive_opened_later_shows_in_every_windows_recent_list(ctx):
    for name in ("first.zip", "second.zip"):
        with zipfile.ZipFile(ctx.home.path("Documents", name), "w") as z:
            z.writestr("inside.txt", name + "\n")
    ctx.quova.start(ctx.home.path("Documents", "first.zip"))
    first = ctx.tree.wait_window("first.zip")
    sidebar = ctx.tree.find_one(first, "frame", "Sidebar")
    ctx.tree.find_one(sidebar, "table cell", "first.zip")
    status, out = ctx.quova.run(ctx.home.path("Documents", "second.zip"))
    check(status == 0, f"quova second.zip failed ({status}): {out}")
    ctx.tree.wait_window("second.zip")
    listed = ctx.tree.wait(lambda: ctx.tree.find(sidebar, "table cell", "second.zip"), 10)
    ctx.shot("recent-archives-of-the-first-window")
    check(listed, "the first window's sidebar does not list second.zip among its recent archives")
