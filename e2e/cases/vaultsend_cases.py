# The secure-sharing wizard as an assistive tool drives it: its boxes toggled through their
# accessibility action (which sends no click) take effect as a click does.
from quova_e2e.failure import check
from quova_e2e.registry import case


@case("vaultsend_boxes_toggled_by_an_assistive_tool_take_effect")
def vaultsend_boxes_toggled_by_an_assistive_tool_take_effect(ctx):
    report = ctx.home.path("Documents", "report.txt")
    with open(report, "w") as f:
        f.write("the report\n")
    ctx.quova.start()
    ctx.tree.wait_window("Untitled.zip")
    status, out = ctx.quova.run("--script", "vaultsend", "--TheFile", report)
    check(status == 0, f"vaultsend failed ({status}): {out}")
    wizard = ctx.tree.wait_window("Quova Vaultsend")
    ctx.tree.press(ctx.tree.find_one(wizard, "push button", "Continue"))
    encrypt = ctx.tree.find_one(wizard, "check box", "Protect with a password")
    ctx.tree.toggle(encrypt)
    check(ctx.tree.wait(lambda: ctx.tree.checked(encrypt), 3), "the password box did not take the toggle")
    check(ctx.tree.wait(lambda: ctx.tree.find(wizard, "push button", "Copy"), 5),
          "a toggled password box shows no password to copy")
    link = ctx.tree.find_one(wizard, "check box", "Email a link through")
    attachment = ctx.tree.find_one(wizard, "check box", "Email as attachment")
    ctx.tree.toggle(link)
    check(ctx.tree.wait(lambda: not ctx.tree.checked(attachment), 3),
          "a toggled link delivery left the attachment delivery chosen as well")
    check(ctx.tree.find(wizard, "label", "Add a cloud account to share a link to the archive."),
          "a link delivery without an account shows no notice to add one")
    ctx.shot("vaultsend-toggled")
    ctx.tree.toggle(encrypt)
    check(ctx.tree.wait(lambda: not ctx.tree.find(wizard, "push button", "Copy"), 3),
          "the password stays shown after the box was toggled off")
