#!/usr/bin/env python3
"""Calibrates the shipped levels with a human-like player (`riverpop rate --skill`).

Two passes of `riverpop rate`, on the same seeds:

  1. LIMIT. The player's game does not depend on the move limit until the moves run out,
     so one set of runs with a generous limit tells, for every seed, how many moves the
     level took to win. The limit is the one with which the share of those runs that won
     comes closest to the target: a win rate falling evenly from 95% at level 1 to 35% at
     level 64.
  2. STARS. The remaining moves score when a level is won (they fall into the pots), so
     the scores depend on the limit: the levels are played again with the limits of pass 1
     and the thresholds are set on the scores of those wins: one star for nearly every win
     (99%), two for about half of them, three for about one in eight.

Usage: bench/calibrate.py BUILD_DIR [--skill casual] [--seeds K] [--first-seed S]
                          [--levels FIRST-LAST|N,N,...] [--jobs N] [--write] [--save F] [--load F]
Prints the proposal per level; --write puts LIMIT and STARS into assets/Levels/N.txt.
Check the result on other seeds with
  BUILD_DIR/riverpop rate --skill casual --seeds 200 --first-seed 5000 --jobs 4
--save keeps the output of both passes (FILE.limits, FILE.stars); --load reuses it.
"""
import argparse
import json
import os
import re
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LEVELS = os.path.join(ROOT, "assets", "Levels")
GENEROUS = 150
FIRST, LAST = 1, 64
START_RATE, END_RATE = 0.95, 0.35
SHARES = (0.99, 0.50, 0.12)  # of the wins that reach one, two and three stars


def target_win_rate(level):
    return START_RATE - (START_RATE - END_RATE) * (level - FIRST) / (LAST - FIRST)


def reached(scores, s):
    return sum(1 for x in scores if x >= s) / len(scores)


def at_least(scores, share):
    """The highest score that this share of the wins reaches."""
    return max(s for s in set(scores) if reached(scores, s) >= share)


def nearest(scores, share, above):
    """The score above `above` whose share of the wins reaching it is nearest `share`."""
    fits = [s for s in set(scores) if s > above]
    if not fits:
        return above + 10
    return min(fits, key=lambda s: (abs(reached(scores, s) - share), s))


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("build")
    ap.add_argument("--skill", default="casual")
    ap.add_argument("--seeds", type=int, default=100)
    ap.add_argument("--first-seed", type=int, default=1)
    ap.add_argument("--write", action="store_true")
    ap.add_argument("--levels", default=f"{FIRST}-{LAST}", help="FIRST-LAST or N,N,...")
    ap.add_argument("--jobs", type=int, default=4, help="runs at once (the machine may be shared)")
    ap.add_argument("--save", help="keep the runs' output in FILE.limits and FILE.stars")
    ap.add_argument("--load", help="use the runs' output saved before instead of playing")
    ap.add_argument("--room", type=float, default=0,
                    help="pass 1 with ROOM times each level's present limit instead of "
                         f"{GENEROUS} moves (quicker once the limits are close)")
    args = ap.parse_args()
    binary = os.path.join(args.build, "riverpop")
    args.numbers = level_numbers(args.levels)

    texts = {}
    for n in args.numbers:
        with open(os.path.join(LEVELS, f"{n}.txt")) as f:
            texts[n] = f.read()

    args.generous = {n: generous(t, args.room) for n, t in texts.items()}
    out = passed(args, "limits", lambda: play(binary, args, {n: limited(t, args.generous[n]) for n, t in texts.items()}))
    limits = propose_limits(parse(out), args)
    if not limits:
        sys.exit(1)
    out = passed(args, "stars", lambda: play(binary, args, {n: limited(texts[n], limits[n][0]) for n in limits}))
    proposals = propose_stars(parse(out), limits, args)

    if args.write:
        for n, (limit, s1, s2, s3) in proposals.items():
            text = limited(texts[n], limit)
            text = re.sub(r"(?m)^STARS \d+/\d+/\d+", f"STARS {s1}/{s2}/{s3}", text)
            with open(os.path.join(LEVELS, f"{n}.txt"), "w") as f:
                f.write(text)
        print("written to", LEVELS)


def generous(text, room):
    if room <= 0:
        return GENEROUS
    present = int(re.search(r"(?m)^LIMIT 0/(\d+)", text).group(1))
    return min(GENEROUS, max(15, round(room * present)))


def limited(text, moves):
    return re.sub(r"(?m)^LIMIT 0/\d+", f"LIMIT 0/{moves}", text)


def passed(args, name, run):
    if args.load:
        with open(f"{args.load}.{name}") as f:
            return f.read()
    out = run()
    if args.save:
        with open(f"{args.save}.{name}", "w") as f:
            f.write(out)
    return out


def play(binary, args, texts):
    with tempfile.TemporaryDirectory() as tmp:
        for n, text in texts.items():
            with open(os.path.join(tmp, f"{n}.txt"), "w") as f:
                f.write(text)
        cmd = [binary, "rate", "--levels", tmp, "--skill", args.skill, "--seeds", str(args.seeds),
               "--first-seed", str(args.first_seed), "--jobs", str(args.jobs), "--runs"]
        return subprocess.run(cmd + [str(n) for n in texts], capture_output=True, text=True,
                              check=True).stdout


def parse(out):
    runs = {}
    for line in out.splitlines():
        if line.startswith("{") and '"seed"' in line:
            r = json.loads(line)
            runs.setdefault(r["level"], []).append(r)
    return runs


def propose_limits(runs, args):
    print(f"pass 1 ({args.skill}, {args.seeds} seeds from {args.first_seed}, a generous limit)")
    print("level  mode      target  limit  won   median need  (generous limit)")
    limits, ok = {}, True
    for n in args.numbers:
        rs = runs.get(n, [])
        room = args.generous[n]
        need = sorted(room - r["moves_left_at_win"] for r in rs if r["state"] == "Win")
        want = target_win_rate(n)
        if len(need) < want * len(rs) or not need:
            # Kept at the generous limit, so that pass 2 still shows what it scores.
            print(f"{n:5d}  too hard: {len(need)} of {len(rs)} runs won even with {room} moves")
            limits[n] = (room, len(need) / max(1, len(rs)))
            ok = False
            continue
        # The limit whose share of won runs comes closest to the target.
        limit = min(range(1, need[-1] + 1), key=lambda moves: abs(sum(1 for x in need if x <= moves) / len(rs) - want))
        won = sum(1 for x in need if x <= limit) / len(rs)
        limits[n] = (limit, won)
        print(f"{n:5d}  {rs[0]['mode']:8s}  {want:5.2f}  {limit:5d}  {won:4.2f}  {need[len(need) // 2]:6d}"
              f"        ({room})")
    if not ok:
        print("some levels are too hard for this player: make them easier, or give --room more")
    return limits


def propose_stars(runs, limits, args):
    print(f"\npass 2 (the limits above)")
    print("level  limit  won   stars               shares of the wins: 1* 2* 3*")
    proposals = {}
    for n in args.numbers:
        rs = runs.get(n, [])
        scores = sorted(r["score"] for r in rs if r["state"] == "Win")
        limit = limits[n][0]
        if not scores:
            print(f"{n:5d}  never won with {limit} moves: left as it is")
            continue
        star1 = max(10, at_least(scores, SHARES[0]))
        star2 = nearest(scores, SHARES[1], star1)
        star3 = nearest(scores, SHARES[2], star2)
        proposals[n] = (limit, star1, star2, star3)
        won = len(scores) / len(rs)
        print(f"{n:5d}  {limit:5d}  {won:4.2f}  {star1:6d}/{star2}/{star3}"
              f"   {reached(scores, star1):4.2f} {reached(scores, star2):4.2f} {reached(scores, star3):4.2f}")
    return proposals


def level_numbers(text):
    """The levels of "FIRST-LAST" or of a list "6,11,16"."""
    if "," in text:
        return [int(n) for n in text.split(",")]
    first, _, last = text.partition("-")
    return list(range(int(first), int(last or first) + 1))


if __name__ == "__main__":
    main()
