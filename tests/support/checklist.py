"""How the suite's scripts tell their checks: each that failed by name, then
"N passed, N failed" alone on a line, and the exit code to match. Nothing
here needs more than Python itself, so a check that has no desktop can use it."""
import sys


def report(results, tag):
    """Prints each failed (what, held) pair and "N passed, N failed", and exits with the outcome."""
    passed = failed = 0
    for what, held in results:
        if held:
            passed += 1
        else:
            failed += 1
            print(f"FAIL [{tag}]: {what}")
    print(f"{passed} passed, {failed} failed")
    sys.exit(0 if failed == 0 else 1)
