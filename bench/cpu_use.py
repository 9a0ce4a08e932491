"""The CPU a process used over a phase of a load, read from /proc: its
utime + stime in all (cores busy over the phase), per thread (the busiest,
and the time its threads waited ready for a core: /proc/PID/task/*/schedstat),
and the same for this script's own processes. Imported by the load scripts of
bench/; a Watch is made and read by one thread.

    watch = cpu_use.Watch([service_pid], [os.getpid()])
    ... the load ...
    used = watch.read()   # used.seconds, used.cores("service"), used.show()
"""
import os

TICK = os.sysconf("SC_CLK_TCK")


def _stat_seconds(path):
    """utime + stime of /proc/.../stat at `path`, in seconds (0 when it is gone)."""
    try:
        with open(path) as f:
            fields = f.read().rsplit(")", 1)[1].split()
    except OSError:
        return 0.0
    return (int(fields[11]) + int(fields[12])) / TICK


def _ready_seconds(path):
    """The time a thread waited ready for a core (schedstat's second field), in seconds."""
    try:
        with open(path) as f:
            return int(f.read().split()[1]) / 1e9
    except (OSError, IndexError):
        return 0.0


def _threads(pid):
    """{tid: (cpu seconds, seconds waited for a core)} of the process's threads now."""
    threads = {}
    try:
        tids = os.listdir("/proc/%d/task" % pid)
    except OSError:
        return threads
    for tid in tids:
        base = "/proc/%d/task/%s/" % (pid, tid)
        threads[tid] = (_stat_seconds(base + "stat"), _ready_seconds(base + "schedstat"))
    return threads


def _snapshot(pids):
    return {pid: (_stat_seconds("/proc/%d/stat" % pid), _threads(pid)) for pid in pids}


class Used:
    """What the watched processes used between Watch() and read()."""

    def __init__(self, seconds, groups):
        self.seconds = seconds
        self.groups = groups  # name -> (cpu seconds, [per thread cpu seconds], seconds waited for a core)

    def cores(self, name):
        return self.groups[name][0] / self.seconds if self.seconds > 0 else 0.0

    def show(self, name, limit=8):
        """One line: the group's cores busy, its busiest threads and its waits for a core."""
        cpu, per_thread, ready = self.groups[name]
        busy = sorted(per_thread, reverse=True)
        top = " ".join("%.2f" % (c / self.seconds) for c in busy[:limit])
        return "%s: %.2f cores busy (%.1f s CPU in %.1f s), %d threads, busiest (cores): %s; " \
               "waited ready for a core: %.2f threads on average" % (
                   name, self.cores(name), cpu, self.seconds, len(busy), top, ready / self.seconds)


class Watch:
    """CPU use from now on of processes by group: {name: [pid, ...]}."""

    def __init__(self, groups, clock):
        self.groups, self.clock = groups, clock
        self.start = clock()
        self.before = {name: _snapshot(pids) for name, pids in groups.items()}

    def read(self):
        seconds = self.clock() - self.start
        used = {}
        for name, pids in self.groups.items():
            after = _snapshot(pids)
            cpu = ready = 0.0
            per_thread = []
            for pid in pids:
                total0, threads0 = self.before[name][pid]
                total1, threads1 = after[pid]
                cpu += max(0.0, total1 - total0)
                for tid, (c1, r1) in threads1.items():
                    c0, r0 = threads0.get(tid, (0.0, 0.0))
                    per_thread.append(c1 - c0)
                    ready += r1 - r0
            used[name] = (cpu, per_thread, ready)
        return Used(seconds, used)


def own_seconds():
    """The CPU this process has used (all its threads), in seconds."""
    t = os.times()
    return t.user + t.system
