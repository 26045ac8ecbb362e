#!/usr/bin/env python3
"""Plays every shipped level headless in many ways and prints what each play ended with,
so that two builds can be compared byte for byte (a change meant to be faster only).

Per level and seed: the built-in player (--autoplay), twelve random throws (aim points
and cells drawn from the level, the seed and the run, the same for every build), and the
same random play cut off after 150 and 400 frames, where pops and falls are still going on.

Usage: bench/sim-outcomes.py RIVERPOP [--levels DIR] [--seeds 1,2,3] [--jobs N] > out.txt
       diff before.txt after.txt
"""
import argparse
import concurrent.futures
import os
import random
import subprocess
import sys
import tempfile


def runs(levels, seeds):
    for level in levels:
        for seed in seeds:
            yield level, seed, ["--autoplay"]
            rng = random.Random(f"{level}/{seed}")
            shots = []
            for _ in range(12):
                if rng.random() < 0.5:
                    shots += ["--shot", f"{rng.uniform(-4.5, 4.5):.3f},{rng.uniform(-1.5, 6.0):.3f}"]
                else:
                    shots += ["--shot", f"@{rng.randrange(0, 14)},{rng.randrange(0, 11)}"]
            yield level, seed, shots
            for cut in (150, 400):
                yield level, seed, shots + ["--max-frames", str(cut)]


def play(binary, levels_dir, level, seed, extra):
    with tempfile.TemporaryDirectory(prefix="riverpop-outcomes-") as data:
        cmd = [binary, "sim", "--level", str(level), "--seed", str(seed), "--data-dir", data]
        if levels_dir:
            cmd += ["--levels", levels_dir]
        p = subprocess.run(cmd + extra, capture_output=True, text=True, timeout=300)
        label = " ".join(str(a) for a in [level, seed] + extra)
        return f"{label}\nrc={p.returncode}\n{p.stdout.strip()}\n{p.stderr.strip()}\n"


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("binary")
    ap.add_argument("--levels", default="")
    ap.add_argument("--seeds", default="1,2,3")
    ap.add_argument("--jobs", type=int, default=3)
    a = ap.parse_args()
    folder = a.levels or os.path.join(os.path.dirname(os.path.abspath(__file__)), "..",
                                      "assets", "Levels")
    levels = sorted(int(f[:-4]) for f in os.listdir(folder) if f[:-4].isdigit() and f.endswith(".txt"))
    seeds = [int(s) for s in a.seeds.split(",")]
    todo = list(runs(levels, seeds))
    with concurrent.futures.ThreadPoolExecutor(a.jobs) as pool:
        for out in pool.map(lambda r: play(a.binary, a.levels, *r), todo):
            sys.stdout.write(out)
    print(f"{len(todo)} plays", file=sys.stderr)


if __name__ == "__main__":
    main()
