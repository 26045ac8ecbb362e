#!/usr/bin/env python3
"""Calibrates the shipped levels with the built-in player.

The player's game does not depend on the move limit until the moves run out, so one set
of runs with a generous limit tells, for every seed, how many moves the level took to win
and what it scored. From that:

  LIMIT   the moves with which the share of those runs won comes closest to a target that
          falls smoothly from nearly every run at level 1 to about a third at level 32;
  STARS   one star for nearly every win (98%), two for at most the best quarter, three
          for at most the best 4%.

Levels 33-48 bring in the special bubbles: a level that brings one in aims at about two
wins in three, the one after it a little lower, and the mixes that close the set fall from
a half to about a third.

Usage: bench/calibrate.py BUILD_DIR [--seeds K] [--levels FIRST-LAST] [--write]
Prints the proposal per level; --write puts LIMIT and STARS into assets/Levels/N.txt.
Check the result with `riverpop rate` on other seeds (bench/run.sh does).
"""
import argparse
import json
import math
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = os.path.join(ROOT, "assets", "Levels")
GENEROUS = 150


INTRODUCTIONS = (33, 35, 37, 39, 41)


def target_win_rate(level):
    if level > 42:
        return 0.5 - 0.15 * (level - 43) / 5
    if level > 32:
        return 0.66 if level in INTRODUCTIONS else 0.55
    return 0.28 + 0.72 / (1 + math.exp((level - 20) / 4.5))


# Scores come in steps (groups pop for fixed points), so thresholds sit on scores seen:
def at_least(scores, share):
    """The highest score that this share of the wins reaches."""
    return max(s for s in set(scores) if sum(1 for x in scores if x >= s) >= share * len(scores))


def at_most(scores, share):
    """The lowest score that no more than this share of the wins reaches."""
    fits = [s for s in set(scores) if sum(1 for x in scores if x >= s) <= share * len(scores)]
    return min(fits) if fits else max(scores) + 10


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seeds", type=int, default=100)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--levels", default="1-32", help="FIRST-LAST (default 1-32)")
    ap.add_argument("--jobs", type=int, default=6, help="runs at once (the machine may be shared)")
    ap.add_argument("--save", help="keep the runs' output in this file")
    ap.add_argument("--load", help="use the runs' output saved before instead of playing")
    args = ap.parse_args()
    binary = os.path.join(args.build, "riverpop")
    first, _, last = args.levels.partition("-")
    args.numbers = list(range(int(first), int(last or first) + 1))

    if args.load:
        with open(args.load) as f:
            out = f.read()
    else:
        out = play(binary, args)
        if args.save:
            with open(args.save, "w") as f:
                f.write(out)
    summarise(out, args)


def play(binary, args):
    with tempfile.TemporaryDirectory() as tmp:
        for n in args.numbers:
            with open(os.path.join(LEVELS, f"{n}.txt")) as f:
                text = f.read()
            with open(os.path.join(tmp, f"{n}.txt"), "w") as f:
                f.write(re.sub(r"(?m)^LIMIT 0/\d+", f"LIMIT 0/{GENEROUS}", text))
        out = subprocess.run([binary, "rate", "--levels", tmp, "--seeds", str(args.seeds), "--first-seed",
                              str(args.first_seed), "--jobs", str(args.jobs), "--runs"] + [str(n) for n in args.numbers],
                             capture_output=True, text=True, check=True).stdout
    return out


def summarise(out, args):
    runs = {}
    for line in out.splitlines():
        if line.startswith("{") and '"seed"' in line:
            r = json.loads(line)
            runs.setdefault(r["level"], []).append(r)

    print("level  mode      target  limit  won   median need  stars")
    proposals = {}
    for n in args.numbers:
        rs = runs.get(n, [])
        need = sorted(GENEROUS - r["moves_left_at_win"] for r in rs if r["state"] == "Win")
        if not need:
            sys.exit(f"level {n}: never won, even with {GENEROUS} moves")
        want = target_win_rate(n)
        # The limit whose share of won runs comes closest to the target.
        limit = min(range(1, need[-1] + 1),
                    key=lambda moves: abs(sum(1 for x in need if x <= moves) / len(rs) - want))
        scores = sorted(r["score"] for r in rs if r["state"] == "Win" and GENEROUS - r["moves_left_at_win"] <= limit)
        star1 = max(10, at_least(scores, 0.98))
        star2 = max(star1 + 10, at_most(scores, 0.24))
        star3 = max(star2 + 10, at_most(scores, 0.04))
        won = sum(1 for x in need if x <= limit) / len(rs)
        proposals[n] = (limit, star1, star2, star3)
        print(f"{n:5d}  {rs[0]['mode']:8s}  {want:5.2f}  {limit:5d}  {won:4.2f}  {need[len(need) // 2]:6d}"
              f"       {star1}/{star2}/{star3}")

    if args.write:
        for n, (limit, s1, s2, s3) in proposals.items():
            path = os.path.join(LEVELS, f"{n}.txt")
            with open(path) as f:
                text = f.read()
            text = re.sub(r"(?m)^LIMIT 0/\d+", f"LIMIT 0/{limit}", text)
            text = re.sub(r"(?m)^STARS \d+/\d+/\d+", f"STARS {s1}/{s2}/{s3}", text)
            with open(path, "w") as f:
                f.write(text)
        print("written to", LEVELS)


if __name__ == "__main__":
    main()
