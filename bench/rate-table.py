#!/usr/bin/env python3
"""Checks the shipped levels against what they are tuned for, on seeds of its own.

Plays every level with each human-like player (`riverpop rate --skill`) and prints one
table: the casual player's win rate against its target (falling evenly from 95% at level
1 to 35% at level 64), the step to the level before, and the shares of the casual wins
that earn two and three stars, with the other skills' win rates beside them. The summary
below it names every level off its target by more than 10 points and every step between
neighbours of more than 15.

Usage: bench/rate-table.py BUILD_DIR [--seeds K] [--other-seeds K] [--first-seed S]
                           [--skills casual,...]
                           [--levels FIRST-LAST|N,N,...] [--jobs N] [--save F] [--load F]
"""
import argparse
import os
import subprocess
import sys
import time

# The targets, the run lines and the level lists are the calibration's own.
from calibrate import FIRST, LAST, level_numbers, parse, target_win_rate

OFF_TARGET, STEP = 0.10, 0.15


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--seeds", type=int, default=200)
    ap.add_argument("--other-seeds", type=int, help="seeds for the skills beside casual "
                    "(default: --seeds)")
    ap.add_argument("--first-seed", type=int, default=5000,
                    help="away from the calibration's seeds (1 on)")
    ap.add_argument("--skills", default="casual,novice,expert")
    ap.add_argument("--levels", default=f"{FIRST}-{LAST}", help="FIRST-LAST or N,N,...")
    ap.add_argument("--jobs", type=int, default=3, help="runs at once (the machine may be shared)")
    ap.add_argument("--save", help="keep each skill's output in FILE.SKILL")
    ap.add_argument("--load", help="use the output saved before instead of playing")
    args = ap.parse_args()
    numbers = level_numbers(args.levels)
    skills = args.skills.split(",")
    if "casual" not in skills:
        sys.exit("rate-table: the table is built on the casual player; list it in --skills")

    runs = {}
    for skill in skills:
        out, seconds = played(args, skill, numbers)
        runs[skill] = parse(out)
        if seconds is not None:
            print(f"{skill}: {len(numbers)} levels in {seconds:.0f} s", file=sys.stderr)
    print_table(runs, skills, numbers, args)


def played(args, skill, numbers):
    seeds = args.seeds if skill == "casual" or not args.other_seeds else args.other_seeds
    if args.load:
        with open(f"{args.load}.{skill}") as f:
            return f.read(), None
    cmd = [os.path.join(args.build, "riverpop"), "rate", "--skill", skill, "--seeds",
           str(seeds), "--first-seed", str(args.first_seed), "--jobs", str(args.jobs),
           "--runs"] + [str(n) for n in numbers]
    start = time.monotonic()
    out = subprocess.run(cmd, capture_output=True, text=True, check=True).stdout
    seconds = time.monotonic() - start
    if args.save:
        with open(f"{args.save}.{skill}", "w") as f:
            f.write(out)
    return out, seconds


def print_table(runs, skills, numbers, args):
    others = [s for s in skills if s != "casual"]
    print(f"casual player, {args.seeds} seeds from {args.first_seed}")
    print("level  mode      target   won   step   2* 3* of the wins" +
          "".join(f"  {s:>7s}" for s in others))
    off, steps, two, three = [], [], [], []
    before = None
    for n in numbers:
        rs = runs["casual"].get(n, [])
        if not rs:
            print(f"{n:5d}  no runs")
            continue
        wins = [r for r in rs if r["state"] == "Win"]
        won = len(wins) / len(rs)
        want = target_win_rate(n)
        step = won - before if before is not None else 0.0
        before = won
        s2 = sum(1 for r in wins if r["stars"] >= 2) / len(wins) if wins else 0.0
        s3 = sum(1 for r in wins if r["stars"] >= 3) / len(wins) if wins else 0.0
        two.append(s2)
        three.append(s3)
        if abs(won - want) > OFF_TARGET:
            off.append(n)
        if abs(step) > STEP:
            steps.append(n)
        rates = ""
        for s in others:
            o = runs[s].get(n, [])
            rates += f"  {sum(1 for r in o if r['state'] == 'Win') / max(1, len(o)):7.2f}"
        print(f"{n:5d}  {rs[0]['mode']:8s}  {want:5.2f}  {won:5.2f}  {step:+5.2f}  "
              f"{s2:4.2f} {s3:4.2f}         {rates}")
    if two:
        print(f"\nshare of casual wins with two stars or more: mean {sum(two) / len(two):.2f}, "
              f"from {min(two):.2f} to {max(two):.2f}; three stars: mean "
              f"{sum(three) / len(three):.2f}, from {min(three):.2f} to {max(three):.2f}")
    print("off target by more than 10 points:", ", ".join(map(str, off)) or "none")
    print("steps of more than 15 points from the level before:",
          ", ".join(map(str, steps)) or "none")


if __name__ == "__main__":
    main()
