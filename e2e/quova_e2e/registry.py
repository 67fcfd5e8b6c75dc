# The cases: a case is a function of one CaseContext, registered under its name with @case. A case
# whose fault is still being mended is registered with expected_to_fail (ctest runs it as WILL_FAIL
# under a name that says so) until its mend is on main.
import importlib
import os
import pkgutil

CASES = {}


class Case:
    def __init__(self, name, function, expected_to_fail, timeout):
        self.name = name
        self.function = function
        self.expected_to_fail = expected_to_fail
        self.timeout = timeout


def case(name, expected_to_fail=False, timeout=120):
    def register(function):
        if name in CASES:
            raise ValueError(f"two cases named {name}")
        CASES[name] = Case(name, function, expected_to_fail, timeout)
        return function
    return register


def load_cases():
    folder = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "cases")
    for m in pkgutil.iter_modules([folder]):
        importlib.import_module("cases." + m.name)
    return CASES
