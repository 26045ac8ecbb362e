#!/usr/bin/env python3
"""Writes assets/sprites/background_left.svg and background_right.svg: the land beside the
title's and the levels' background (background.svg) on screens wider than 9:16, 1800 x
1920 each, no sun. The right piece's left edge continues the picture's right edge (far
hill at 1300, near hill at 1420, river at 1558, with the picture's slopes there), the left
piece's right edge continues the picture's left edge (1330, 1440, 1560), and the left
piece's left edge meets the right piece's right edge (1320, 1430, 1560, level), so that
the chain right, left, picture, right, left runs on without a seam. The gradients are in
the picture's own coordinates, so the colours meet as well.

Single shapes take fill-opacity or stroke-opacity (no layer of their own to rasterise);
the clouds, whose parts overlap, keep their group's opacity.

Run from the repository root: scripts/background-sides.py
"""
CLOUD = '<ellipse cx="0" cy="0" rx="90" ry="34"/><ellipse cx="-50" cy="6" rx="55" ry="26"/><ellipse cx="55" cy="8" rx="60" ry="24"/><ellipse cx="10" cy="-22" rx="48" ry="32"/>'
DEFS = ('<defs><linearGradient id="sky" gradientUnits="userSpaceOnUse" x1="0" y1="0" x2="0" y2="1920"><stop offset="0" stop-color="#A9D6EC"/><stop offset="0.45" stop-color="#CDE9F1"/><stop offset="0.7" stop-color="#E6F3EC"/></linearGradient>'
        '<linearGradient id="river" gradientUnits="userSpaceOnUse" x1="0" y1="1556" x2="0" y2="1920"><stop offset="0" stop-color="#A7D8E2"/><stop offset="1" stop-color="#7DBCCF"/></linearGradient>'
        '<linearGradient id="hillfar" gradientUnits="userSpaceOnUse" x1="0" y1="1218" x2="0" y2="1600"><stop offset="0" stop-color="#C6E0BE"/><stop offset="1" stop-color="#D7E9CC"/></linearGradient>'
        '<linearGradient id="hillnear" gradientUnits="userSpaceOnUse" x1="0" y1="1379" x2="0" y2="1640"><stop offset="0" stop-color="#AFD3A2"/><stop offset="1" stop-color="#C3DFB3"/></linearGradient></defs>')
LILY = 'L25,-22 C50,-18 70,-10 72,2 C70,16 40,24 8,24 C-24,24 -54,16 -56,2 C-54,-10 -34,-18 -14,-22 Z'

def piece(name, clouds, birds, far, bushes, near, reeds, river, ripples, lilies):
    o = ['<svg xmlns="http://www.w3.org/2000/svg" width="1800" height="1920" viewBox="0 0 1800 1920">', DEFS,
         '<rect width="1800" height="1920" fill="url(#sky)"/>']
    for x, y, s, a in clouds:
        o.append('<g transform="translate(%d,%d) scale(%.2f)" fill="#fff" opacity="%.2f">%s</g>' % (x, y, s, a, CLOUD))
    o.append('<g fill="none" stroke="#8FB3C4" stroke-width="4" stroke-linecap="round" stroke-linejoin="round" stroke-opacity="0.6">' +
             ''.join('<path d="M%d,%d q%d,-%d %d,0 q%d,-%d %d,0"/>' % (x, y, 9*s, 8*s, 18*s, 9*s, 8*s, 18*s) for x, y, s in birds) + '</g>')
    o.append('<path d="%s L1800,1600 L0,1600 Z" fill="url(#hillfar)"/>' % far)
    o.append('<g fill="#B7D6AC">' + ''.join('<ellipse cx="%d" cy="%d" rx="%d" ry="%d"/>' % b for b in bushes) + '</g>')
    o.append('<path d="%s L1800,1640 L0,1640 Z" fill="url(#hillnear)"/>' % near)
    stems, heads = [], []
    for x, y in reeds:
        stems += ['<path d="M%d,%d C%d,%d %d,%d %d,%d"/>' % (x, y, x+2, y-60, x-2, y-100, x+10, y-140),
                  '<path d="M%d,%d C%d,%d %d,%d %d,%d"/>' % (x+30, y, x+32, y-50, x+40, y-80, x+36, y-120)]
        heads.append('<rect x="%d" y="%d" width="14" height="40" rx="7"/>' % (x+3, y-152))
    o.append('<g stroke="#98C287" stroke-width="7" stroke-linecap="round" fill="none">' + ''.join(stems) + '</g><g fill="#C9A878">' + ''.join(heads) + '</g>')
    o.append('<path d="%s L1800,1920 L0,1920 Z" fill="url(#river)"/>' % river)
    o.append('<path d="%s" fill="none" stroke="#E8F6F4" stroke-width="6" stroke-opacity="0.8"/>' % river)
    o.append('<g fill="none" stroke="#E4F4F6" stroke-width="5" stroke-linecap="round" stroke-opacity="0.55">' +
             ''.join('<path d="M%d,%d C%d,%d %d,%d %d,%d"/>' % (x, y, x+40, y-10, x+80, y+10, x+120, y) for x, y in ripples) + '</g>')
    o.append('<g fill="#9CCB98" fill-opacity="0.8">' + ''.join('<path transform="translate(%d,%d) scale(%.2f)" d="M0,0 %s"/>' % (x, y, s, LILY) for x, y, s in lilies) + '</g>')
    o.append('</svg>')
    with open('assets/sprites/' + name, 'w') as f:
        f.write('\n'.join(o) + '\n')

# Right of the picture: its left edge continues the picture's right edge (hills at 1300 and
# 1420, the river at 1558, with the same slopes); its right edge meets the left piece's left.
piece('background_right.svg',
      clouds=[(420, 380, 1.2, 0.5), (1150, 230, 0.9, 0.45), (1520, 620, 1.1, 0.4), (700, 880, 0.8, 0.3), (1330, 1060, 1.0, 0.3), (220, 1120, 0.7, 0.25)],
      birds=[(820, 470, 1.0), (880, 510, 0.8), (1280, 760, 0.9)],
      far='M0,1300 C80,1330 200,1335 320,1300 C460,1258 560,1200 720,1195 C880,1190 980,1265 1120,1285 C1260,1305 1340,1240 1480,1235 C1600,1231 1700,1320 1800,1320',
      bushes=[(290, 1310, 42, 34), (330, 1302, 32, 28), (690, 1210, 44, 36), (735, 1200, 36, 30), (1470, 1246, 46, 38), (1512, 1240, 34, 30)],
      near='M0,1420 C50,1440 180,1465 320,1455 C470,1444 560,1395 720,1392 C900,1389 1000,1450 1160,1452 C1300,1454 1380,1400 1520,1402 C1640,1404 1700,1430 1800,1430',
      reeds=[(430, 1600), (1240, 1600), (1660, 1600)],
      river='M0,1558 C180,1541 340,1572 540,1566 C760,1559 880,1540 1080,1548 C1280,1556 1420,1580 1600,1568 C1700,1561 1750,1560 1800,1560',
      ripples=[(160, 1680), (700, 1640), (1220, 1700), (1560, 1650), (420, 1800), (980, 1840), (1450, 1870)],
      lilies=[(560, 1720, 1.0), (1340, 1780, 0.8), (240, 1860, 0.7)])
# Left of the picture: its right edge continues the picture's left edge (hills at 1330 and
# 1440, the river at 1560); its left edge meets the right piece's right.
piece('background_left.svg',
      clouds=[(300, 260, 1.0, 0.45), (1050, 420, 1.3, 0.5), (1560, 300, 0.8, 0.4), (560, 700, 1.1, 0.35), (1300, 900, 0.9, 0.3), (200, 1040, 0.8, 0.25)],
      birds=[(720, 330, 1.0), (1420, 600, 0.8)],
      far='M0,1320 C100,1320 200,1250 340,1245 C480,1240 560,1305 700,1298 C860,1290 940,1215 1100,1212 C1240,1209 1360,1320 1480,1350 C1560,1372 1660,1410 1800,1330',
      bushes=[(330, 1258, 44, 36), (372, 1250, 34, 30), (1090, 1224, 42, 34), (1130, 1218, 34, 28), (700, 1306, 36, 30)],
      near='M0,1430 C100,1430 220,1390 360,1392 C520,1394 600,1455 760,1452 C920,1449 1000,1395 1160,1398 C1300,1401 1400,1470 1500,1478 C1560,1483 1640,1500 1800,1440',
      reeds=[(250, 1600), (980, 1600), (1500, 1600)],
      river='M0,1560 C100,1560 260,1538 460,1546 C660,1554 760,1578 960,1572 C1160,1566 1260,1545 1420,1550 C1520,1553 1600,1580 1800,1560',
      ripples=[(120, 1660), (640, 1700), (1100, 1650), (1580, 1720), (300, 1830), (860, 1800), (1380, 1860)],
      lilies=[(420, 1760, 0.9), (1180, 1730, 1.0), (1660, 1850, 0.7)])
