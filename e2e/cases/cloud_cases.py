# Cloud work as a user meets it: what the save panel asks for reaches the uploaded archive, and the
# sidebar's sign-in window stays.
import os
import zipfile

from quova_e2e.failure import check
from quova_e2e.registry import case


def linkora_on_a_local_folder(ctx):
    """An rclone alias named Linkora on a folder of the case: the folder."""
    remote = os.path.join(ctx.home.root, "linkora-remote")
    os.makedirs(remote)
    os.makedirs(os.path.join(ctx.home.config, "rclone"), exist_ok=True)
    with open(os.path.join(ctx.home.config, "rclone", "rclone.conf"), "w") as f:
        f.write(f"[Linkora]\ntype = alias\nremote = {remote}\n")
    return remote


@case("save_to_linkora_with_encrypt_encrypts_every_member")
def save_to_linkora_with_encrypt_encrypts_every_member(ctx):
    remote = linkora_on_a_local_folder(ctx)
    docs = ctx.home.path("Documents", "docs.zip")
    with zipfile.ZipFile(docs, "w") as z:
        z.writestr("one.txt", "one\n")
        z.writestr("folder/two.txt", "two\n")
    ctx.quova.start(docs)
    w = ctx.tree.wait_window("docs.zip")
    actions = ctx.tree.find_one(w, "frame", "Actions")
    ctx.tree.press(ctx.tree.find_one(actions, "push button", "Save"))
    ctx.tree.choose_in_popup(ctx.x, "Save to Linkora...")
    panel = ctx.tree.wait_window("Cloud")
    encrypt = ctx.tree.find_one(panel, "check box", "Encrypt")
    ctx.tree.toggle(encrypt)
    password = ctx.tree.find_one(panel, "password text", "Password:")
    verify = ctx.tree.find_one(panel, "password text", "Verify:")
    ctx.tree.wait_until(lambda: ctx.tree.enabled(password), 5, "ticking Encrypt left the password fields disabled")
    secret = "s3cret pass"
    for field in (password, verify):
        ctx.x.click(*ctx.tree.center(field))
        ctx.x.type(secret)
    name = ctx.tree.find_one(panel, "text", "Save As:")
    ctx.x.click(*ctx.tree.center(name))
    ctx.x.keys("ctrl+a")
    ctx.x.type("enc")
    ctx.shot("save-to-linkora-panel")
    ctx.tree.press(ctx.tree.find_one(panel, "push button", "Save"))
    uploaded = os.path.join(remote, "enc.zip")
    ctx.tree.wait_until(lambda: os.path.exists(uploaded) and not ctx.tree.window("Cloud"), 30,
                        f"enc.zip never arrived on Linkora; it holds {os.listdir(remote)}")
    ctx.tree.wait(lambda: ctx.peer("7z", "t", "-p" + secret, uploaded, check=False).returncode == 0, 10)
    listing = ctx.peer("7z", "l", "-slt", "-p" + secret, uploaded).stdout.decode()
    entries = listing.split("\n----------\n", 1)[-1]
    members = [b for b in entries.split("\n\n") if b.startswith("Path = ") and "\nFolder = -" in b]
    check(len(members) == 2, f"enc.zip holds {len(members)} files, not 2")
    plain = [m.splitlines()[0][7:] for m in members if "Encrypted = +" not in m]
    check(not plain, f"members uploaded without encryption: {plain}")
    check(ctx.peer("7z", "t", "-p" + secret, uploaded, check=False).returncode == 0,
          "enc.zip does not test whole with its password")


@case("sidebar_add_cloud_sign_in_window_stays")
def sidebar_add_cloud_sign_in_window_stays(ctx):
    docs = ctx.home.path("Documents", "docs.zip")
    with zipfile.ZipFile(docs, "w") as z:
        z.writestr("one.txt", "one\n")
    ctx.quova.start(docs)
    w = ctx.tree.wait_window("docs.zip")
    sidebar = ctx.tree.find_one(w, "frame", "Sidebar")
    ctx.x.click(*ctx.tree.center(ctx.tree.find_one(sidebar, "table cell", "Add Cloud")))
    ctx.tree.click_in_popup(ctx.x, "Dropbox")
    ctx.tree.wait_window("Sign in", timeout=10)
    ctx.shot("sign-in-window")
    check(not ctx.tree.wait(lambda: ctx.tree.window("Sign in") is None, 4),
          "the sign-in window closed by itself")
    check(ctx.quova.running(), "the program ended")
