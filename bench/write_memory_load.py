#!/usr/bin/env python3
"""The load of bench/write_memory.sh against one running service instance.

  write_memory_load.py PORT PID SEARCH_SECONDS WRITE_SECONDS IDLE_SECONDS DNI

1. Searches (the room types with their free counts, GetTiposHabitacionJSON)
   at 1, 4 and 16 connections, SEARCH_SECONDS each; then 5 s idle and the
   service's resident memory: "before".
2. Web saves in the background, 5 a second spread over 16 connections (each
   a new guest with a document number from DNI on, a night of its own from
   day 30), with the searches going on at 4 connections, for WRITE_SECONDS;
   resident memory every 5 s: "during" (the highest and the last).
3. Nothing, IDLE_SECONDS; resident memory every 10 s: "after" (the last).
Prints each figure in MB, how the saves went, and after / before.
"""
import os
import sys
import threading
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "scripts"))
import fbserver_saves as saves  # noqa: E402

SAVES_PER_SECOND = 5
WRITERS = 16


def rss_mb(pid):
    with open(f"/proc/{pid}/status") as f:
        for line in f:
            if line.startswith("VmRSS:"):
                return int(line.split()[1]) / 1024
    return 0.0


def search_loop(port, stop, counts):
    while not stop.is_set():
        status, _ = saves.request(port, saves.BASE + "GetTiposHabitacionJSON", timeout=30)
        counts["search" if status == 200 else "search failed"] += 1


def searches(port, connections, seconds, counts):
    stop = threading.Event()
    threads = [threading.Thread(target=search_loop, args=(port, stop, counts)) for _ in range(connections)]
    for t in threads:
        t.start()
    time.sleep(seconds)
    stop.set()
    for t in threads:
        t.join()


def writes(port, dni, seconds, pid):
    """Saves paced at SAVES_PER_SECOND over WRITERS connections; RSS samples."""
    results, lock = {}, threading.Lock()
    start = time.monotonic()
    end = start + seconds
    ticket = iter(range(10_000_000))

    def writer():
        while True:
            with lock:
                n = next(ticket)
            due = start + n / SAVES_PER_SECOND
            if due >= end:
                return
            time.sleep(max(0.0, due - time.monotonic()))
            path = saves.save_path(dni + n, f"MEM-{n}", "text" if n % 2 == 0 else "json", "DOB", 30 + n)
            outcome, _ = saves.outcome(*saves.request(port, path, 90))
            with lock:
                results[outcome] = results.get(outcome, 0) + 1

    stop = threading.Event()
    counts = {"search": 0, "search failed": 0}
    background = [threading.Thread(target=search_loop, args=(port, stop, counts)) for _ in range(4)]
    threads = [threading.Thread(target=writer) for _ in range(WRITERS)]
    for t in background + threads:
        t.start()
    samples = []
    while any(t.is_alive() for t in threads):
        time.sleep(5)
        samples.append(rss_mb(pid))
    for t in threads:
        t.join()
    stop.set()
    for t in background:
        t.join()
    return results, samples


def main(argv):
    port, pid = int(argv[1]), int(argv[2])
    search_s, write_s, idle_s, dni = float(argv[3]), float(argv[4]), float(argv[5]), int(argv[6])
    print(f"at start: {rss_mb(pid):.0f} MB", flush=True)
    counts = {"search": 0, "search failed": 0}
    for connections in (1, 4, 16):
        searches(port, connections, search_s, counts)
        print(f"after searches at {connections} connections: {rss_mb(pid):.0f} MB", flush=True)
    time.sleep(5)
    before = rss_mb(pid)
    print(f"before the writes: {before:.0f} MB ({counts['search']} searches, {counts['search failed']} failed)",
          flush=True)
    results, during = writes(port, dni, write_s, pid)
    print(f"during the writes: highest {max(during):.0f} MB, last {during[-1]:.0f} MB "
          f"(saves: {', '.join(f'{v} {k}' for k, v in sorted(results.items()))})", flush=True)
    after = 0.0
    for waited in range(10, int(idle_s) + 1, 10):
        time.sleep(10)
        after = rss_mb(pid)
        print(f"  idle {waited} s: {after:.0f} MB", flush=True)
    print(f"after the writes, idle: {after:.0f} MB; after / before: {after / before:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
