#!/usr/bin/env python3
"""Kills the game at random moments of a fresh start and of a win, then reads what the
profile kept. Every save must be whole or absent: the first launch's five keys all there
or none, a win's life, stars and score all there or none.

    bench/killrun.py RIVERPOP FLOW_LEVELS_DIR [--kills N] [--jobs J] [--seed S]

RIVERPOP is the game binary, FLOW_LEVELS_DIR tests/fixtures/levels/flows (its level 1 is
won with one shot). Prints one line per scenario and a total; exit status 1 when any half
save was found or a profile did not open cleanly.
"""
import argparse
import concurrent.futures
import json
import os
import random
import shutil
import signal
import sqlite3
import subprocess
import sys
import tempfile
import time

FIRST_LAUNCH = {"Lauched": 1, "Music": 1, "Sound": 1, "Lifes": 5, "Gems": 0}


def write_profile(data_dir, values):
    """A profile as a player who launched the game before leaves it (ints only)."""
    os.makedirs(data_dir, exist_ok=True)
    db = sqlite3.connect(os.path.join(data_dir, "profile.sqlite"))
    db.execute("CREATE TABLE store(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, "
               "ival INTEGER, fval REAL, sval TEXT)")
    db.executemany("INSERT INTO store(key, type, ival) VALUES(?, 0, ?)", values.items())
    db.commit()
    db.close()


def read_profile(game, data_dir):
    out = subprocess.run([game, "profile", "--data-dir", data_dir], capture_output=True,
                         text=True, timeout=60)
    if out.returncode != 0 or out.stderr.strip():
        return None, out.stderr.strip() or "exit status %d" % out.returncode
    return json.loads(out.stdout), ""


def fresh_start_verdict(profile):
    present = [k for k in FIRST_LAUNCH if k in profile]
    if not present:
        return "absent"
    if all(profile.get(k) == v for k, v in FIRST_LAUNCH.items()):
        return "whole"
    return "half"


def win_verdict(profile):
    stars, score, lifes = (profile.get("Level.001.StarsCount"), profile.get("Score1"),
                           profile.get("Lifes"))
    if stars is None and score is None and lifes == 2:
        return "absent"
    if stars and score and score > 0 and lifes == 3:
        return "whole"
    return "half"


class Scenario:
    def __init__(self, name, command, prepare, verdict):
        self.name, self.command, self.prepare, self.verdict = name, command, prepare, verdict


def scenarios(game, flow_levels):
    return [
        Scenario("fresh start", lambda d: [game, "sim", "--level", "1", "--max-frames", "30",
                                           "--data-dir", d],
                 lambda d: None, fresh_start_verdict),
        Scenario("win", lambda d: [game, "sim", "--levels", flow_levels, "--level", "1",
                                   "--autoplay", "--data-dir", d],
                 lambda d: write_profile(d, {"Lauched": 1, "Music": 1, "Sound": 1,
                                             "Lifes": 2, "Gems": 7}),
                 win_verdict),
    ]


def run_once(game, scenario, delay):
    """One run killed after delay seconds; (landed, verdict, problem)."""
    data_dir = tempfile.mkdtemp(prefix="riverpop-kill-")
    try:
        scenario.prepare(data_dir)
        proc = subprocess.Popen(scenario.command(data_dir), stdout=subprocess.DEVNULL,
                                stderr=subprocess.DEVNULL)
        time.sleep(delay)
        landed = proc.poll() is None
        if landed:
            proc.send_signal(signal.SIGKILL)
        proc.wait()
        profile, problem = read_profile(game, data_dir)
        if profile is None:
            return landed, "unreadable", problem
        verdict = scenario.verdict(profile)
        return landed, verdict, (json.dumps(profile) if verdict == "half" else "")
    finally:
        shutil.rmtree(data_dir, ignore_errors=True)


def duration(scenario, jobs):
    """Median wall time of runs that are not killed, made as many at once as the kill run
    makes, so that the moments drawn cover the whole of a run under the same load."""
    def timed(_):
        data_dir = tempfile.mkdtemp(prefix="riverpop-kill-")
        try:
            scenario.prepare(data_dir)
            start = time.monotonic()
            subprocess.run(scenario.command(data_dir), stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL, check=True, timeout=120)
            return time.monotonic() - start
        finally:
            shutil.rmtree(data_dir, ignore_errors=True)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        times = sorted(pool.map(timed, range(max(3, jobs * 2))))
    return times[len(times) // 2]


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("game")
    parser.add_argument("flow_levels")
    parser.add_argument("--kills", type=int, default=1000)
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--seed", type=int, default=1)
    args = parser.parse_args()
    rng = random.Random(args.seed)

    total_half = total_unreadable = total_landed = 0
    all_scenarios = scenarios(os.path.abspath(args.game), os.path.abspath(args.flow_levels))
    for index, scenario in enumerate(all_scenarios):
        runs = args.kills // len(all_scenarios) + (index < args.kills % len(all_scenarios))
        # Moments spread over the whole run; runs that had ended before their kill do
        # not count, and more are started until this many kills have landed.
        span = duration(scenario, args.jobs)
        counts = {"absent": 0, "whole": 0, "half": 0, "unreadable": 0}
        landed = started = 0
        problems = []
        with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
            while landed < runs and started < runs * 4:
                delays = [rng.uniform(0, span) for _ in range(runs - landed)]
                started += len(delays)
                for hit, verdict, problem in pool.map(
                        lambda d: run_once(args.game, scenario, d), delays):
                    if not hit:
                        continue
                    landed += 1
                    counts[verdict] += 1
                    if problem and len(problems) < 3:
                        problems.append(problem)
        print("kill run, %-11s: %4d kills (%d runs), %d half saves, %d unreadable; "
              "save absent %d, whole %d" % (scenario.name, landed, started, counts["half"],
                                            counts["unreadable"], counts["absent"],
                                            counts["whole"]))
        for problem in problems:
            print("  " + problem)
        total_half += counts["half"]
        total_unreadable += counts["unreadable"]
        total_landed += landed
    print("kill run: %d kills landed, %d half saves, %d unreadable profiles" %
          (total_landed, total_half, total_unreadable))
    return 1 if total_half or total_unreadable else 0


if __name__ == "__main__":
    sys.exit(main())
