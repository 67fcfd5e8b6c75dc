# The program's frame as a user meets it: closing a window with Save, and opening an archive that a
# script opened without a window.
import zipfile

from quova_e2e.failure import check
from quova_e2e.registry import case


def add_file_through_toolbar(ctx, window, path):
    ctx.tree.press(ctx.tree.find_one(window, "push button", "Add"))
    ctx.tree.wait_window("Select file(s) to add")
    ctx.x.type(path)
    ctx.x.keys("Return")
    done = ctx.tree.wait_window("Add Complete")
    ctx.tree.press(ctx.tree.find_one(done, "push button", "OK"))


@case("close_untitled_with_save_writes_and_quits")
def close_untitled_with_save_writes_and_quits(ctx):
    notes = ctx.home.path("Documents", "notes.txt")
    with open(notes, "w") as f:
        f.write("the notes\n")
    ctx.quova.start()
    w = ctx.tree.wait_window("Untitled.zip")
    add_file_through_toolbar(ctx, w, notes)
    ctx.tree.wait_until(lambda: ctx.tree.find(w, "list item", "notes.txt"), 10, "notes.txt never showed in the window")
    ctx.step("close the window")
    ctx.x.activate("Untitled.zip")
    ctx.x.keys("alt+F4")
    ask = ctx.tree.wait_window("Save Archive")
    ctx.shot("close-save-question")
    ctx.tree.press(ctx.tree.find_one(ask, "push button", "Save"))
    ctx.tree.wait_window("Save Zip File")
    ctx.x.type("saved2")
    ctx.x.keys("Return")
    status = ctx.quova.wait_exit(20)
    saved = ctx.home.path("saved2.zip")
    check(ctx.peer("unzip", "-t", saved, check=False).returncode == 0, "saved2.zip was not written whole")
    with zipfile.ZipFile(saved) as z:
        check(z.read("notes.txt") == b"the notes\n", "saved2.zip does not hold notes.txt as it was")
    check(status is not None, f"the program still runs after the Save; its windows: {ctx.tree.window_names()}")
    check(status == 0, f"the program ended with status {status}")


@case("open_quietly_then_open_shows_a_window")
def open_quietly_then_open_shows_a_window(ctx):
    docs = ctx.home.path("Documents", "docs.zip")
    with zipfile.ZipFile(docs, "w") as z:
        z.writestr("readme.txt", "read me\n")
    ctx.quova.start()
    ctx.tree.wait_window("Untitled.zip")
    status, out = ctx.quova.run("--script", "open-quietly", docs)
    check(status == 0, f"open-quietly failed ({status}): {out}")
    status, out = ctx.quova.run(docs)
    check(status == 0, f"quova docs.zip failed ({status}): {out}")
    w = ctx.tree.wait(lambda: ctx.tree.window("docs.zip"), 15)
    check(w is not None, f"no window shows docs.zip; the windows: {ctx.tree.window_names()}, "
                         f"running: {ctx.quova.running()}")
    check(ctx.tree.wait(lambda: ctx.tree.find(w, "list item", "readme.txt"), 10), "docs.zip's window lists no readme.txt")
    check(ctx.quova.stays_up(3), "the program ended with docs.zip open")
    check(ctx.tree.window("docs.zip") is not None, "docs.zip's window went away")
