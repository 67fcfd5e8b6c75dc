#!/usr/bin/python3
# Runs one end-to-end case on a desktop of its own and stops everything it started, by process id,
# whatever the case did. A failing case leaves a screenshot, the widget tree, the program's output and
# log and the desktop's logs in KEPT/NAME.
#   run_case.py --list                                   the cases, "NAME|EXPECTED_TO_FAIL|TIMEOUT" a line
#   run_case.py --program bin/quova [--kept DIR] [--expect-fail] NAME
# The case's machine lives in a short-named folder of the temporary directory (its runtime folder holds
# the program's local socket, whose path has a short limit), removed at the end.
# Exit status: 0 the case held; 1 it failed; 2 the harness could not run it. With --expect-fail the case
# is one whose fault is not mended yet: 1 only when its own check failed, 0 otherwise (ctest's WILL_FAIL
# then fails a case that holds or could not run).
import argparse
import os
import shutil
import sys
import tempfile
import traceback

sys.dont_write_bytecode = True  # nothing of a run lands in the source tree
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from quova_e2e.failure import CaseFailed  # noqa: E402
from quova_e2e.processes import Processes, become_subreaper  # noqa: E402
from quova_e2e.registry import load_cases  # noqa: E402


def keep_failure(kept, work, ctx_parts):
    os.makedirs(kept, exist_ok=True)
    xinput, tree, home = ctx_parts
    if xinput is not None:
        xinput.screenshot(os.path.join(kept, "screen.png"))
    if tree is not None:
        try:
            with open(os.path.join(kept, "tree.txt"), "w") as f:
                f.write(tree.dump() + "\n")
        except Exception as e:
            print(f"the widget tree could not be read: {e}")
    for name in os.listdir(os.path.join(work, "logs")):
        shutil.copy(os.path.join(work, "logs", name), kept)
    shots = os.path.join(work, "shots")
    if os.path.isdir(shots) and os.listdir(shots):
        shutil.copytree(shots, os.path.join(kept, "shots"), dirs_exist_ok=True)
    if home is not None:
        own_log = os.path.join(home.state, "Quova", "Quova-Mac.log")
        if os.path.exists(own_log):
            shutil.copy(own_log, os.path.join(kept, "quova-own.log"))


def run(case, program, work, kept):
    from quova_e2e.case_context import CaseContext
    from quova_e2e.case_home import CaseHome
    from quova_e2e.desktop import Desktop
    from quova_e2e.program import Program
    from quova_e2e.x_input import XInput

    processes = Processes()
    xinput = tree = home = None
    outcome = 2
    try:
        os.makedirs(os.path.join(work, "logs"))
        home = CaseHome(os.path.join(work, "machine"))
        env = Desktop(processes, os.path.join(work, "logs")).start(home.environment())
        # the accessibility library reads the bus and display from this process's environment
        os.environ.update(DISPLAY=env["DISPLAY"], DBUS_SESSION_BUS_ADDRESS=env["DBUS_SESSION_BUS_ADDRESS"])
        from quova_e2e.accessible_tree import AccessibleTree
        tree = AccessibleTree()
        xinput = XInput(env)
        quova = Program(program, env, processes, tree, xinput, os.path.join(work, "logs"))
        ctx = CaseContext(case.name, home, env, quova, tree, xinput, work)
        case.function(ctx)
        outcome = 0
        print(f"case {case.name} held")
    except CaseFailed as e:
        outcome = 1
        print(f"case {case.name} failed: {e}")
    except Exception:
        print(f"case {case.name} could not run:")
        traceback.print_exc()
    finally:
        if outcome != 0:
            try:
                keep_failure(kept, work, (xinput, tree, home))
                print(f"kept for this case: {kept}")
            except Exception as e:
                print(f"could not keep what the case left: {e}")
        processes.stop_all()
    return outcome


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--list", action="store_true")
    ap.add_argument("--program")
    ap.add_argument("--kept")
    ap.add_argument("--expect-fail", action="store_true")
    ap.add_argument("name", nargs="?")
    a = ap.parse_args()
    cases = load_cases()
    if a.list:
        for c in sorted(cases.values(), key=lambda c: c.name):
            print(f"{c.name}|{int(bool(c.expected_to_fail))}|{c.timeout}")
        return 0
    if not a.program or a.name not in cases:
        ap.error("a program and one of the cases: " + ", ".join(sorted(cases)))
    program = os.path.abspath(a.program)
    work = tempfile.mkdtemp(prefix="qve2e-")
    kept = os.path.join(os.path.abspath(a.kept or "e2e-failed"), a.name)
    shutil.rmtree(kept, ignore_errors=True)
    become_subreaper()
    try:
        outcome = run(cases[a.name], program, work, kept)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    if a.expect_fail:
        if outcome == 0:
            print("this case is marked expected to fail, but it held: unmark it")
        elif outcome == 2:
            print("this case is marked expected to fail, but it could not run")
        return 1 if outcome == 1 else 0
    return outcome


if __name__ == "__main__":
    sys.exit(main())
