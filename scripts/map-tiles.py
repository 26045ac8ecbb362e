#!/usr/bin/env python3
"""Writes the level map's two tiles, assets/sprites/map_river_a.svg and map_river_b.svg.

Each tile is one screen (1080 x 1920) of meadow with the river winding up through it:
the centre line is x = 540 + side * 300 * sin(3 * pi * t), t = 0 at the bottom edge and 1
at the top, side = +1 for tile a and -1 for tile b. One and a half waves per tile make
the river leave a tile at the centre with the slope the mirrored tile starts with, so a
stack a, b, a, b ... flows on without a kink. The level buttons sit on that line at
t = 0.0625 + 0.125 * i (src/progress/LevelMapItem.cpp uses the same formula), each
whole inside its own tile, since the tile above is drawn over it; the scenery
keeps clear of it and of the tile's edges.

It also writes map_meadow_a.svg and map_meadow_b.svg, the meadow that a wide screen shows
beside the map.

Single shapes take fill-opacity or stroke-opacity rather than opacity: the same picture,
and the rasteriser needs no layer of its own for each (a third of the time).

Run from the repository root: scripts/map-tiles.py
"""
import math
import random

W, H = 1080, 1920
AMPLITUDE = 300
WAVES = 1.5
RIVER = 190  # water width, px
BANK = 232


def centre_x(t, side):
    return 540 + side * AMPLITUDE * math.sin(2 * math.pi * WAVES * t)


def river_path(side):
    pts = []
    steps = 160
    # Well past both edges: the stroke's square ends must lie outside the tile.
    for k in range(-20, steps + 21):
        t = k / steps
        pts.append((centre_x(t, side), H * (1 - t)))
    return "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in pts)


def clear_of_river(x, y, side, margin):
    # Distance to the centre line, sampled: the river is steep in places.
    best = 1e9
    for k in range(-10, 171):
        t = k / 160
        cx, cy = centre_x(t, side), H * (1 - t)
        best = min(best, math.hypot(x - cx, y - cy))
    return best > margin


def tree(x, y, s):
    return (f'<g transform="translate({x:.0f},{y:.0f}) scale({s:.2f})">'
            '<ellipse cx="6" cy="40" rx="46" ry="12" fill="#8DBE80" fill-opacity="0.6"/>'
            '<rect x="-8" y="0" width="16" height="40" rx="6" fill="#B08A5E"/>'
            '<circle cx="0" cy="-22" r="42" fill="#6DB866"/>'
            '<circle cx="-26" cy="-2" r="28" fill="#6DB866"/>'
            '<circle cx="26" cy="-4" r="30" fill="#5DAE5A"/>'
            '<circle cx="-12" cy="-36" r="20" fill="#8FCF7A" fill-opacity="0.8"/>'
            '</g>')


def bush(x, y, s):
    return (f'<g transform="translate({x:.0f},{y:.0f}) scale({s:.2f})">'
            '<ellipse cx="0" cy="18" rx="44" ry="10" fill="#8DBE80" fill-opacity="0.6"/>'
            '<circle cx="-18" cy="0" r="22" fill="#79BF6C"/>'
            '<circle cx="14" cy="-4" r="26" fill="#6DB866"/>'
            '<circle cx="-4" cy="-14" r="14" fill="#9AD486" fill-opacity="0.8"/>'
            '</g>')


def flowers(x, y, rnd):
    out = [f'<g transform="translate({x:.0f},{y:.0f})">']
    for _ in range(5):
        dx, dy = rnd.uniform(-40, 40), rnd.uniform(-18, 18)
        colour = rnd.choice(["#FFF3C4", "#F7C6D0", "#FFFFFF", "#FBE38E"])
        out.append(f'<circle cx="{dx:.0f}" cy="{dy:.0f}" r="7" fill="{colour}"/>'
                   f'<circle cx="{dx:.0f}" cy="{dy:.0f}" r="2.5" fill="#F2B51E"/>')
    out.append('</g>')
    return "".join(out)


def rock(x, y, s):
    return (f'<g transform="translate({x:.0f},{y:.0f}) scale({s:.2f})">'
            '<ellipse cx="0" cy="6" rx="34" ry="20" fill="#B7AC9C"/>'
            '<ellipse cx="-6" cy="0" rx="28" ry="16" fill="#D5CCBF"/>'
            '<ellipse cx="-12" cy="-5" rx="10" ry="5" fill="#FFFFFF" fill-opacity="0.45"/>'
            '</g>')


def reeds(x, y):
    return (f'<g transform="translate({x:.0f},{y:.0f})" stroke-linecap="round" fill="none">'
            '<path d="M0,20 C-2,0 -6,-20 -10,-40" stroke="#7DB56E" stroke-width="6"/>'
            '<path d="M8,20 C8,0 10,-24 14,-46" stroke="#6AA85E" stroke-width="6"/>'
            '<path d="M-8,20 C-10,6 -18,-6 -26,-14" stroke="#8CC27C" stroke-width="5"/>'
            '<rect x="-16" y="-58" width="10" height="24" rx="5" fill="#B08A5E" stroke="none"/>'
            '<rect x="10" y="-66" width="10" height="24" rx="5" fill="#A37C50" stroke="none"/>'
            '</g>')


BUTTON_CLEAR = 105  # a button's radius with its lock and its stars, px


def reed_spot(k, side):
    """Where the reeds between buttons k - 1 and k stand: on a bank, as near halfway as
    keeps them clear of both buttons, their locks and their stars. Halfway up the tile a
    steep reach of the river brings a button right above the bank."""
    def clearance(x, y):
        # From a button's centre to the nearest point of the reeds' box.
        x0, x1, y0, y1 = x - 26, x + 20, y - 66, y + 20
        return min(math.hypot(max(x0 - bx, 0, bx - x1), max(y0 - by, 0, by - y1))
                   for bx, by in (button_place(k - 1, side), button_place(k, side)))

    alternate = 1 if (k + (side > 0)) % 2 else -1
    for dt in (0, 0.008, -0.008, 0.016, -0.016, 0.024, -0.024, 0.032, -0.032):
        for off in (BANK / 2 + 6, BANK / 2 + 20):
            for s in (alternate, -alternate):
                t = 0.125 * k + dt
                x, y = centre_x(t, side) + s * off, H * (1 - t)
                if clearance(x, y) >= BUTTON_CLEAR:
                    return x, y
    raise ValueError(f"no room for reeds {k} beside the buttons")


def button_place(i, side):
    t = 0.0625 + 0.125 * i
    return centre_x(t, side), H * (1 - t)


def ripples(side, rnd):
    out = ['<g fill="none" stroke="#E4F4F6" stroke-width="5" stroke-linecap="round" stroke-opacity="0.6">']
    for k in range(14):
        t = (k + rnd.uniform(0.2, 0.8)) / 14
        cx, cy = centre_x(t, side) + rnd.uniform(-45, 45), H * (1 - t)
        out.append(f'<path d="M{cx - 28:.0f},{cy:.0f} C{cx - 12:.0f},{cy - 9:.0f} '
                   f'{cx + 12:.0f},{cy + 9:.0f} {cx + 28:.0f},{cy:.0f}"/>')
    out.append('</g>')
    return "".join(out)


def tile(side, seed):
    rnd = random.Random(seed)
    river = river_path(side)
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">',
        '<defs>'
        '<linearGradient id="meadow" x1="0" y1="0" x2="1" y2="0">'
        '<stop offset="0" stop-color="#CFE6C3"/><stop offset="0.5" stop-color="#C2DEB4"/>'
        '<stop offset="1" stop-color="#CFE6C3"/></linearGradient>'
        '<linearGradient id="water" x1="0" y1="0" x2="1" y2="0">'
        '<stop offset="0" stop-color="#A7D8E2"/><stop offset="1" stop-color="#7DBCCF"/>'
        '</linearGradient></defs>',
        f'<rect width="{W}" height="{H}" fill="url(#meadow)"/>',
    ]
    # Soft patches of lighter and darker grass. The meadow's shading runs across, so that
    # the tiles meet without a seam.
    # They stay inside the tile: its edges meet the meadow beside the map in one colour.
    for _ in range(18):
        x, y = rnd.uniform(0, W), rnd.uniform(100, H - 100)
        colour = rnd.choice(["#D8ECCB", "#B7D6AC"])
        rx, ry = rnd.uniform(60, 140), rnd.uniform(24, 50)
        x = min(max(x, rx + 4), W - rx - 4)
        parts.append(f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{rx:.0f}" '
                     f'ry="{ry:.0f}" fill="{colour}" fill-opacity="0.55"/>')
    parts += [
        f'<path d="{river}" fill="none" stroke="#A9CF98" stroke-width="{BANK + 26}" '
        'stroke-linejoin="round" stroke-opacity="0.7"/>',
        f'<path d="{river}" fill="none" stroke="#E8DDB5" stroke-width="{BANK}" '
        'stroke-linejoin="round"/>',
        f'<path d="{river}" fill="none" stroke="url(#water)" stroke-width="{RIVER}" '
        'stroke-linejoin="round"/>',
        f'<path d="{river}" fill="none" stroke="#C4E8EE" stroke-width="70" '
        'stroke-linejoin="round" stroke-opacity="0.45"/>',
        ripples(side, rnd),
    ]
    # Reeds along the banks, between the buttons.
    for k in range(1, 8):
        parts.append(reeds(*reed_spot(k, side)))
    placed = []

    def free(x, y, r):
        if x < 50 or x > W - 50 or y < 90 or y > H - 90:
            return False
        if not clear_of_river(x, y, side, BANK / 2 + r + 20):
            return False
        return all(math.hypot(x - px, y - py) > r + pr + 10 for px, py, pr in placed)

    for kind, count, r in (("tree", 9, 80), ("bush", 10, 50), ("rock", 7, 40), ("flowers", 12, 45)):
        made = tries = 0
        while made < count and tries < 2000:
            tries += 1
            x, y = rnd.uniform(0, W), rnd.uniform(0, H)
            s = rnd.uniform(0.8, 1.15)
            if not free(x, y, r * s):
                continue
            placed.append((x, y, r * s))
            made += 1
            if kind == "tree":
                parts.append(tree(x, y, s))
            elif kind == "bush":
                parts.append(bush(x, y, s))
            elif kind == "rock":
                parts.append(rock(x, y, s))
            else:
                parts.append(flowers(x, y, rnd))
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


def meadow(seed, pond):
    """More meadow for beside the map on a wide screen (SIDE x H): the tiles' edge colour
    at both edges and nothing near any edge, so a piece meets a tile, another piece and
    the pieces above and below without a seam, on either side of the map."""
    rnd = random.Random(seed)
    parts = [
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{SIDE}" height="{H}" '
        f'viewBox="0 0 {SIDE} {H}">',
        '<defs>'
        '<linearGradient id="meadow" x1="0" y1="0" x2="1" y2="0">'
        '<stop offset="0" stop-color="#CFE6C3"/><stop offset="0.5" stop-color="#C6E1B9"/>'
        '<stop offset="1" stop-color="#CFE6C3"/></linearGradient>'
        '<linearGradient id="pond" x1="0" y1="0" x2="1" y2="1">'
        '<stop offset="0" stop-color="#B5E0E8"/><stop offset="1" stop-color="#86C4D4"/>'
        '</linearGradient></defs>',
        f'<rect width="{SIDE}" height="{H}" fill="url(#meadow)"/>',
    ]
    for _ in range(30):
        rx, ry = rnd.uniform(60, 140), rnd.uniform(26, 50)
        x, y = rnd.uniform(rx + 40, SIDE - rx - 40), rnd.uniform(ry + 60, H - ry - 60)
        colour = rnd.choice(["#B7D6AC", "#D8ECCB"])
        parts.append(f'<ellipse cx="{x:.0f}" cy="{y:.0f}" rx="{rx:.0f}" ry="{ry:.0f}" '
                     f'fill="{colour}" fill-opacity="0.55"/>')
    placed, items = [], []
    if pond:
        px, py = pond
        placed.append((px, py, 230))
        parts += [
            f'<ellipse cx="{px}" cy="{py + 6}" rx="190" ry="110" fill="#D9CDA8"/>',
            f'<ellipse cx="{px}" cy="{py}" rx="176" ry="98" fill="url(#pond)"/>',
            '<g fill="none" stroke="#E4F4F6" stroke-width="5" stroke-linecap="round" '
            f'stroke-opacity="0.6"><path d="M{px - 80},{py - 20} c16,-9 40,9 56,0"/>'
            f'<path d="M{px + 10},{py + 30} c16,-9 40,9 56,0"/></g>',
            f'<path transform="translate({px + 70},{py - 30}) scale(0.8)" fill="#9CCB98" '
            'd="M0,0 L25,-22 C50,-18 70,-10 72,2 C70,16 40,24 8,24 C-24,24 -54,16 -56,2 '
            'C-54,-10 -34,-18 -14,-22 Z"/>',
        ]
        items += [(py + 70, reeds(px - 160, py + 50)), (py + 60, reeds(px + 170, py + 40))]
    for kind, count, r in (("tree", 12, 90), ("bush", 14, 60), ("rock", 10, 45), ("flowers", 22, 45)):
        made = tries = 0
        while made < count and tries < 4000:
            tries += 1
            x = rnd.uniform(90 + r, SIDE - 90 - r)
            y = rnd.uniform(110 + r, H - 110 - r)
            if any(math.hypot(x - a, y - b) <= r + c for a, b, c in placed):
                continue
            placed.append((x, y, r))
            made += 1
            s = rnd.uniform(0.85, 1.15)
            # Drawn from the top down, so that lower things stand in front.
            if kind == "tree":
                items.append((y + 40, tree(x, y, s)))
            elif kind == "bush":
                items.append((y + 18, bush(x, y, s)))
            elif kind == "rock":
                items.append((y, rock(x, y, s * 0.95)))
            else:
                items.append((y - 100, flowers(x, y, rnd)))
    items.sort(key=lambda t: t[0])
    parts += [svg for _, svg in items]
    parts.append('</svg>')
    return "\n".join(parts) + "\n"


SIDE = 1800

if __name__ == "__main__":
    for name, side, seed in (("a", 1, 11), ("b", -1, 23)):
        with open(f"assets/sprites/map_river_{name}.svg", "w") as f:
            f.write(tile(side, seed))
    for name, seed, pond in (("a", 17, (620, 1180)), ("b", 29, None)):
        with open(f"assets/sprites/map_meadow_{name}.svg", "w") as f:
            f.write(meadow(seed, pond))
