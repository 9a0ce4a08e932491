"""The load scripts' verdicts for bench/attacks.sh: one line per figure held
against its goal, "PASS name: figure (goal ...)" or "FAIL ...". Imported by
the scripts of bench/; used from their main thread once their load is over.
"""
import sys

failed = [False]


def verdict(name, ok, figure, goal):
    """Prints one verdict line; a FAIL is remembered for exit_status()."""
    print("%s %s: %s (goal %s)" % ("PASS" if ok else "FAIL", name, figure, goal), flush=True)
    failed[0] = failed[0] or not ok


def within(name, count, of, at_least, seconds):
    """The verdict on COUNT of OF calls answered within SECONDS, against AT_LEAST of them."""
    goal = "%s within %g s" % ("all" if at_least >= of else "%d of %d" % (at_least, of), seconds)
    verdict(name, of > 0 and count >= at_least, "%d of %d within %g s" % (count, of, seconds), goal)


def share(name, count, of, percent, seconds):
    """The verdict on COUNT of OF calls answered within SECONDS, against PERCENT of them."""
    ok = of > 0 and 100.0 * count >= percent * of
    verdict(name, ok, "%d of %d within %g s" % (count, of, seconds), "%g %% within %g s" % (percent, seconds))


def exit_status():
    """1 when a verdict failed, else 0: for sys.exit at the script's end."""
    sys.stdout.flush()
    return 1 if failed[0] else 0
