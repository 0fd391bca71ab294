#!/usr/bin/env python3
# A bounded soak: every scene of the build list played headless on seeded random input
# (tools/random_script.py) for a stretch of virtual time, several at once, in the given build
# (the sanitizer build in the test command). Fails on any run that does not end cleanly (a
# sanitizer report, a crash, a hang past its time) and prints each run's peak memory.
# tools/soak.py --game build/asan/skyhunt [--seconds-each 20] [--seed 1] [--jobs N]
import argparse
import concurrent.futures
import json
import os
import resource
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.dirname(HERE)


def play(game, scene, seed, seconds, work):
    script = os.path.join(work, scene + ".txt")
    subprocess.run([sys.executable, os.path.join(HERE, "random_script.py"), "--seed", str(seed), "--seconds",
                    str(seconds), "--wild", "--ops", "--dense", "-o", script], check=True)
    data = os.path.join(work, scene + "-data")
    cmd = [game, "--headless", "--scene", scene, "--script", script, "--seconds", str(seconds), "--seed", str(seed),
           "--data-dir", data]
    # Peak memory of this run alone: GNU time reports the child's maximum resident set.
    timed = ["/usr/bin/time", "-f", "%M"] if os.path.exists("/usr/bin/time") else []
    try:
        p = subprocess.run(timed + cmd, stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, text=True,
                           timeout=seconds * 40 + 120)
    except subprocess.TimeoutExpired:
        return scene, False, "did not end in time", 0
    lines = p.stderr.strip().splitlines()
    peak_kb = int(lines[-1]) if timed and lines and lines[-1].isdigit() else 0
    bad = p.returncode != 0 or "ERROR: AddressSanitizer" in p.stderr or "runtime error:" in p.stderr
    detail = "\n".join(lines[-40:]) if bad else ""
    return scene, not bad, detail, peak_kb


def main():
    ap = argparse.ArgumentParser(description=__doc__)
    ap.add_argument("--game", default=os.path.join(ROOT, "build", "asan", "skyhunt"))
    ap.add_argument("--seconds-each", type=float, default=20.0, help="virtual seconds per scene")
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=os.cpu_count() or 2)
    args = ap.parse_args()
    with open(os.path.join(ROOT, "scenes", "build.json")) as fh:
        scenes = json.load(fh)["scenes"]
    failed = 0
    with tempfile.TemporaryDirectory(prefix="skyhunt-soak-") as work, \
            concurrent.futures.ThreadPoolExecutor(max_workers=args.jobs) as pool:
        runs = [pool.submit(play, args.game, s, args.seed + i, args.seconds_each, work) for i, s in enumerate(scenes)]
        for r in runs:
            scene, ok, detail, peak_kb = r.result()
            print("soak %-22s %s  peak %6.1f MB" % (scene, "ok  " if ok else "FAIL", peak_kb / 1024.0))
            if not ok:
                failed += 1
                print(detail)
    total = args.seconds_each * len(scenes)
    peak = resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss / 1024.0
    print("soak: %d scenes, %.0f s of virtual time in all, largest run %.1f MB; %d failed" %
          (len(scenes), total, peak, failed))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
