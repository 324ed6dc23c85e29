"""The window tests' checks: each prints its outcome as it goes, and the
failed ones decide the exit status at the end."""

failures = []


def check(name, ok, detail=""):
    print(("ok     " if ok else "FAILED ") + name + ("" if ok else f": {detail}"), flush=True)
    if not ok:
        failures.append(name)


def exit_status(where):
    """0 when every check passed; else 1, after saying how many failed and `where` to look."""
    if failures:
        print(f"{len(failures)} check(s) failed; {where}")
        return 1
    return 0
