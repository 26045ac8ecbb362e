# Draws the tutorial pictures and the focus ring in the sprite style (flat, ink outlines).
import math, os
INK = "#2E2340"
COL = {"blue": ("#3F7FE0", "#2C5FB5"), "green": ("#45CF8C", "#2C9E68"), "red": ("#EF4523", "#B8311A"),
       "violet": ("#6A28A3", "#4C1A78"), "yellow": ("#FFE03D", "#E0B416")}
W, H = 780, 520
out = "assets/sprites"

def bubble(x, y, c, r=34):
    base, shade = COL[c]
    return (f'<circle cx="{x}" cy="{y}" r="{r}" fill="{shade}"/>'
            f'<circle cx="{x-2}" cy="{y-2}" r="{r-3}" fill="{base}"/>'
            f'<path d="M{x-r*0.62:.1f},{y-r*0.18:.1f} A{r*0.7:.1f},{r*0.7:.1f} 0 0 1 {x-r*0.1:.1f},{y-r*0.68:.1f}" '
            f'fill="none" stroke="#fff" stroke-width="{r*0.16:.1f}" stroke-linecap="round" stroke-opacity="0.7"/>'
            f'<circle cx="{x}" cy="{y}" r="{r}" fill="none" stroke="{INK}" stroke-width="3"/>')

def frame(body):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">'
            '<defs><linearGradient id="sky" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#A9D6EC"/>'
            '<stop offset="0.6" stop-color="#CDE9F1"/><stop offset="1" stop-color="#E6F3EC"/></linearGradient></defs>'
            f'<rect x="4" y="4" width="{W-8}" height="{H-8}" rx="36" fill="url(#sky)" stroke="{INK}" stroke-width="4"/>'
            + body + '</svg>\n')

def row(y, colors, x0=90, step=75, r=34):
    return "".join(bubble(x0 + i * step, y, c, r) for i, c in enumerate(colors) if c)

def catapult(x, y):
    return (f'<path d="M{x-50},{y+40} L{x-30},{y-10} M{x+50},{y+40} L{x+30},{y-10}" stroke="#8A5228" stroke-width="16" stroke-linecap="round"/>'
            f'<path d="M{x-50},{y+40} L{x-30},{y-10} M{x+50},{y+40} L{x+30},{y-10}" stroke="#DDA36A" stroke-width="9" stroke-linecap="round"/>'
            f'<path d="M{x-34},{y-6} Q{x},{y+34} {x+34},{y-6}" fill="none" stroke="{INK}" stroke-width="5" stroke-linecap="round"/>')

def dots(points, color="#fff"):
    s = ""
    for (a, b) in zip(points, points[1:]):
        d = math.dist(a, b); n = int(d // 26)
        for i in range(1, n + 1):
            t = i / (n + 1)
            s += f'<circle cx="{a[0]+(b[0]-a[0])*t:.1f}" cy="{a[1]+(b[1]-a[1])*t:.1f}" r="7" fill="{color}" stroke="{INK}" stroke-width="2"/>'
    return s

def arrow(x1, y1, x2, y2, color="#FFC933"):
    ang = math.atan2(y2 - y1, x2 - x1)
    hx1 = x2 - 26 * math.cos(ang - 0.5); hy1 = y2 - 26 * math.sin(ang - 0.5)
    hx2 = x2 - 26 * math.cos(ang + 0.5); hy2 = y2 - 26 * math.sin(ang + 0.5)
    p = f'M{x1},{y1} L{x2},{y2} M{hx1:.1f},{hy1:.1f} L{x2},{y2} L{hx2:.1f},{hy2:.1f}'
    return (f'<path d="{p}" fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{p}" fill="none" stroke="{color}" stroke-width="7" stroke-linecap="round" stroke-linejoin="round"/>')

def star(x, y, r, fill="#FFC933"):
    pts = []
    for i in range(10):
        a = -math.pi / 2 + i * math.pi / 5
        rr = r if i % 2 == 0 else r * 0.45
        pts.append(f"{x + rr*math.cos(a):.1f},{y + rr*math.sin(a):.1f}")
    return f'<path d="M{" L".join(pts)} Z" fill="{fill}" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'

def burst(x, y):
    s = ""
    for i in range(8):
        a = i * math.pi / 4
        s += f'<path d="M{x+22*math.cos(a):.1f},{y+22*math.sin(a):.1f} L{x+40*math.cos(a):.1f},{y+40*math.sin(a):.1f}" stroke="#FFC933" stroke-width="7" stroke-linecap="round"/>'
    return s

def pot(x, y):
    return (f'<path d="M{x-60},{y-30} L{x+60},{y-30} L{x+45},{y+40} Q{x},{y+55} {x-45},{y+40} Z" fill="#D2794A" stroke="{INK}" stroke-width="3.5" stroke-linejoin="round"/>'
            f'<ellipse cx="{x}" cy="{y-30}" rx="62" ry="14" fill="#9E4F2C" stroke="{INK}" stroke-width="3.5"/>')

def wall(x):
    return f'<rect x="{x-14}" y="20" width="28" height="{H-40}" rx="12" fill="#E2C078" stroke="{INK}" stroke-width="3"/>'

def text_digit5(x, y, color):
    # a "5" drawn as a stroked path
    p = f"M{x+22},{y-34} L{x-16},{y-34} L{x-20},{y-4} Q{x+26},{y-16} {x+24},{y+14} Q{x+20},{y+40} {x-22},{y+32}"
    return (f'<path d="{p}" fill="none" stroke="{INK}" stroke-width="20" stroke-linecap="round" stroke-linejoin="round"/>'
            f'<path d="{p}" fill="none" stroke="{color}" stroke-width="11" stroke-linecap="round" stroke-linejoin="round"/>')

pics = {}
# aim and match: a row, a dotted straight line from the catapult to a pair of reds
pics["tut_aim"] = frame(row(70, ["blue", "blue", "green", "red", "red", "yellow", "violet", "green", "blue"], x0=90, step=75)
    + row(135, ["green", "yellow", None, None, "blue", "violet", "green", "yellow"], x0=128, step=75)
    + dots([(390, 430), (353, 150)]) + bubble(353, 140, "red") + catapult(390, 440) + bubble(390, 430, "red")
    + burst(340, 85))
# falling: a bubble holding a cluster pops, the cluster falls into a pot
pics["tut_fall"] = frame(row(60, ["blue", "blue", "green", None, None, "yellow", "violet", "green", "blue"])
    + bubble(318, 125, "green") + bubble(318, 230, "yellow") + bubble(388, 250, "violet")
    + arrow(350, 300, 350, 370, "#fff") + pot(350, 430) + burst(318, 125))
# bounce off the wall
pics["tut_bounce"] = frame(wall(40) + wall(W - 40) + row(70, ["violet", "violet", "green", "blue", "yellow", "blue", "green", "red"], x0=120, step=75)
    + row(140, ["blue", "green", "yellow", "red", "green", "violet"], x0=160, step=75)
    + bubble(100, 140, "yellow") + dots([(390, 430), (60, 300), (100, 150)]) + catapult(390, 440) + bubble(390, 430, "yellow"))
# animals: a kitten bubble in a ring of bubbles
def kitten(x, y):
    return (f'<circle cx="{x}" cy="{y}" r="36" fill="#E8F8FF" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{x}" cy="{y+4}" r="20" fill="#F2A65A" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M{x-18},{y-8} L{x-14},{y-26} L{x-4},{y-14} M{x+18},{y-8} L{x+14},{y-26} L{x+4},{y-14}" fill="#F2A65A" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
            f'<circle cx="{x-7}" cy="{y+1}" r="3" fill="{INK}"/><circle cx="{x+7}" cy="{y+1}" r="3" fill="{INK}"/>')
ring = [(390 + 75 * math.cos(a), 200 + 75 * math.sin(a)) for a in [i * math.pi / 3 for i in range(6)]]
pics["tut_animals"] = frame("".join(bubble(x, y, c) for (x, y), c in zip(ring, ["red", "red", "blue", "green", "yellow", "violet"]))
    + kitten(390, 200) + arrow(560, 200, 680, 110, "#fff") + kitten(700, 90) + burst(465, 200) + burst(428, 265))
# swap: catapult bubble and next bubble with a round arrow
pics["tut_swap"] = frame(catapult(300, 380) + bubble(300, 370, "blue", 46) + bubble(520, 400, "red", 40)
    + f'<path d="M330,300 Q410,220 495,330" fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>'
    + f'<path d="M330,300 Q410,220 495,330" fill="none" stroke="#FFC933" stroke-width="7" stroke-linecap="round"/>'
    + f'<path d="M490,440 Q410,520 320,440" fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>'
    + f'<path d="M490,440 Q410,520 320,440" fill="none" stroke="#FFC933" stroke-width="7" stroke-linecap="round"/>'
    + arrow(470, 300, 497, 335) + arrow(350, 470, 318, 440)
    + row(80, ["red", "red", "blue", "blue", "green", "violet", "yellow", "red", "blue"]))
# chicken on a round board
def chick(x, y, r=36):
    return (f'<circle cx="{x}" cy="{y}" r="{r}" fill="#E8F8FF" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{x}" cy="{y+3}" r="{r*0.6:.1f}" fill="#FFD23F" stroke="{INK}" stroke-width="2.5"/>'
            f'<path d="M{x-4},{y+4} L{x+10},{y+8} L{x-4},{y+12} Z" fill="#F28A1E" stroke="{INK}" stroke-width="2"/>'
            f'<circle cx="{x-6}" cy="{y-3}" r="3" fill="{INK}"/>')
wheel = ""
cols = ["red", "blue", "green", "yellow", "violet", "blue", "red", "green"]
for i in range(6):
    a = i * math.pi / 3
    wheel += bubble(390 + 72 * math.cos(a), 220 + 72 * math.sin(a), cols[i])
for i in range(12):
    a = i * math.pi / 6 + 0.26
    wheel += bubble(390 + 142 * math.cos(a), 220 + 142 * math.sin(a), cols[(i + 3) % 8], 32)
pics["tut_chicken"] = frame(wheel + chick(390, 220) + arrow(600, 90, 690, 40, "#fff") + chick(715, 40, 28))
pics["tut_wheel"] = frame(wheel + chick(390, 220)
    + f'<path d="M180,330 A240,240 0 0 0 330,440" fill="none" stroke="{INK}" stroke-width="14" stroke-linecap="round"/>'
    + f'<path d="M180,330 A240,240 0 0 0 330,440" fill="none" stroke="#FFC933" stroke-width="7" stroke-linecap="round"/>'
    + arrow(300, 432, 332, 442) + dots([(620, 470), (520, 330)]) + bubble(620, 480, "green"))
# moves: the moves icon and a red 5, pulsing rings
pics["tut_moves"] = frame(
    f'<circle cx="300" cy="260" r="110" fill="#FFF8E8" stroke="{INK}" stroke-width="4"/>'
    + bubble(300, 260, "blue", 60) + text_digit5(480, 260, "#FF4A3A")
    + f'<circle cx="480" cy="260" r="80" fill="none" stroke="#FF4A3A" stroke-width="6" stroke-opacity="0.6"/>'
    + f'<circle cx="480" cy="260" r="110" fill="none" stroke="#FF4A3A" stroke-width="4" stroke-opacity="0.3"/>')
# combo: three pops in a row and a spider with a x2
def spider(x, y):
    legs = "".join(f'<path d="M{x},{y} L{x + s*44},{y + dy} " stroke="{INK}" stroke-width="5" stroke-linecap="round"/>'
                   for s in (-1, 1) for dy in (-18, 0, 18))
    return (f'<path d="M{x},20 L{x},{y-30}" stroke="{INK}" stroke-width="3"/>' + legs
            + f'<circle cx="{x}" cy="{y}" r="30" fill="#2FA6A0" stroke="{INK}" stroke-width="3"/>'
            f'<circle cx="{x-10}" cy="{y-6}" r="7" fill="#fff" stroke="{INK}" stroke-width="2"/><circle cx="{x+10}" cy="{y-6}" r="7" fill="#fff" stroke="{INK}" stroke-width="2"/>'
            f'<circle cx="{x-9}" cy="{y-5}" r="3" fill="{INK}"/><circle cx="{x+11}" cy="{y-5}" r="3" fill="{INK}"/>')
pics["tut_combo"] = frame(bubble(140, 380, "red") + burst(140, 380) + bubble(290, 380, "blue") + burst(290, 380)
    + bubble(440, 380, "green") + burst(440, 380) + arrow(190, 380, 240, 380, "#fff") + arrow(340, 380, 390, 380, "#fff")
    + spider(620, 200) + star(620, 380, 50))
# boosts: moves bubble, rainbow, fire
def rainbow(x, y):
    s = ""
    for i, c in enumerate(["red", "yellow", "green", "blue", "violet", "red"]):
        a0 = i * math.pi / 3; a1 = a0 + math.pi / 3
        s += (f'<path d="M{x},{y} L{x+40*math.cos(a0):.1f},{y+40*math.sin(a0):.1f} A40,40 0 0 1 {x+40*math.cos(a1):.1f},{y+40*math.sin(a1):.1f} Z" fill="{COL[c][0]}"/>')
    return s + f'<circle cx="{x}" cy="{y}" r="40" fill="none" stroke="{INK}" stroke-width="3"/>' + star(x, y, 14, "#fff")
def fire(x, y):
    return (f'<circle cx="{x}" cy="{y}" r="40" fill="#F7A234" stroke="{INK}" stroke-width="3"/>'
            f'<path d="M{x},{y-30} C{x+20},{y-5} {x+24},{y+10} {x+14},{y+24} C{x+6},{y+34} {x-14},{y+32} {x-18},{y+18} C{x-24},{y+2} {x-8},{y-6} {x},{y-30} Z" fill="#EF4523" stroke="{INK}" stroke-width="2.5" stroke-linejoin="round"/>'
            f'<path d="M{x+2},{y} C{x+10},{y+10} {x+8},{y+22} {x},{y+24} C{x-8},{y+22} {x-8},{y+10} {x+2},{y} Z" fill="#FFE03D"/>')
plus = (f'<path d="M160,170 L160,230 M130,200 L190,200" stroke="{INK}" stroke-width="18" stroke-linecap="round"/>'
        f'<path d="M160,170 L160,230 M130,200 L190,200" stroke="#fff" stroke-width="9" stroke-linecap="round"/>')
# A sprite of the game itself, nested at (x, y) with side `size`; its ids get its name first,
# so that two sprites in one picture keep their own gradients.
def sprite(name, x, y, size):
    import re
    src = open(os.path.join(out, name + ".svg")).read()
    body = src[src.index(">", src.index("<svg")) + 1:src.rindex("</svg>")]
    body = re.sub(r'id="([^"]+)"', lambda m: f'id="{name}_{m.group(1)}"', body)
    body = re.sub(r'url\(#([^)]+)\)', lambda m: f'url(#{name}_{m.group(1)})', body)
    return (f'<svg x="{x - size / 2}" y="{y - size / 2}" width="{size}" height="{size}" '
            f'viewBox="0 0 96 96">{body}</svg>')
# boosts: the three boost buttons as the level shows them, over a row of bubbles
pics["tut_boosts"] = frame(sprite("boost_moves", 170, 230, 150) + sprite("boost_bomb", 390, 230, 150)
    + sprite("boost_fire", 610, 230, 150) + row(420, ["red", "blue", "green", "yellow", "violet"], x0=240, step=75, r=28))
# empty bubbles: glass ones hang from a red bubble that pops; cut loose, they fall to a pot
pics["tut_empty"] = frame(row(60, ["blue", "green", "yellow", "red", None, "violet", "blue", "green", "yellow"])
    + bubble(353, 125, "red") + burst(353, 125)
    + sprite("ball_empty", 390, 190, 72) + sprite("ball_empty", 353, 255, 72) + bubble(428, 255, "blue")
    + arrow(560, 200, 560, 330, "#fff") + pot(560, 420)
    + dots([(150, 400), (150, 110)], "#F7A234") + sprite("ball_empty", 150, 290, 72) + fire(150, 440))
# stars on the bar
pics["tut_stars"] = frame(f'<rect x="90" y="300" width="600" height="44" rx="22" fill="#FFF8E8" stroke="{INK}" stroke-width="4"/>'
    f'<rect x="94" y="304" width="300" height="36" rx="18" fill="#4CBF5C"/>'
    + star(290, 322, 40) + star(490, 322, 40, "#C8BBAA") + star(690, 322, 40, "#C8BBAA")
    + arrow(290, 200, 290, 262, "#fff") + arrow(490, 200, 490, 262, "#fff"))
# win: saved moves fly up
pics["tut_win"] = frame(catapult(390, 440) + bubble(390, 430, "yellow")
    + "".join(bubble(390 + dx, 330 - i * 90, c, 30) for i, (dx, c) in enumerate([(-40, "red"), (30, "blue"), (-20, "green")]))
    + star(160, 120, 60) + star(620, 120, 60) + arrow(520, 330, 560, 240, "#fff"))

for name, svg in pics.items():
    open(os.path.join(out, name + ".svg"), "w").write(svg)

# focus ring: a rounded frame, white with an ink edge and a gold glow
ring = ('<svg xmlns="http://www.w3.org/2000/svg" width="200" height="120" viewBox="0 0 200 120">'
        f'<rect x="6" y="6" width="188" height="108" rx="30" fill="none" stroke="#FFC933" stroke-width="10" stroke-opacity="0.55"/>'
        f'<rect x="6" y="6" width="188" height="108" rx="30" fill="none" stroke="{INK}" stroke-width="8"/>'
        '<rect x="6" y="6" width="188" height="108" rx="30" fill="none" stroke="#fff" stroke-width="4"/>'
        '</svg>\n')
open(os.path.join(out, "focus_ring.svg"), "w").write(ring)
off = ('<svg xmlns="http://www.w3.org/2000/svg" width="120" height="120" viewBox="0 0 120 120">'
       f'<circle cx="60" cy="60" r="48" fill="none" stroke="{INK}" stroke-width="18"/>'
       f'<path d="M26,94 L94,26" stroke="{INK}" stroke-width="18" stroke-linecap="round"/>'
       '<circle cx="60" cy="60" r="48" fill="none" stroke="#E8553E" stroke-width="10"/>'
       '<path d="M26,94 L94,26" stroke="#E8553E" stroke-width="10" stroke-linecap="round"/>'
       '</svg>\n')
open(os.path.join(out, "icon_off.svg"), "w").write(off)
print("ok", len(pics))
