# How a case fails: CaseFailed is a check of the case that did not hold (what the user would see go
# wrong); any other exception is the harness's own trouble.
class CaseFailed(AssertionError):
    pass


def check(condition, message):
    if not condition:
        raise CaseFailed(message)
