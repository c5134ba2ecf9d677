"""HUD pictures, cursors, banners, the effect animations and the pictures the screen scripts use."""
import math

from svgkit import (TAnimation, TFrame, circle, ellipse, group, line, linear_gradient, path, polygon, rect,
                    star_points, text, kOutline)
from furniture import heart, kChrome
from people import darker, lighter, kColours

kGold = "#f5c542"
kCream = "#fff6e0"
kPanelRed = "#d64a4a"
kTeal = "#2aa39a"


def badge(w, h, fill, border, glow=False):
    parts = []
    if glow:
        parts.append(circle(w / 2, h / 2, w / 2 - 0.5, "#fff27a", stroke="none", opacity=0.9))
    parts.append(circle(w / 2, h / 2, w / 2 - 3, fill, stroke=border, sw=2.4))
    return "".join(parts)


def tray_number():
    return rect(1, 1, 15, 8, "#ffffff", rx=3, stroke=kPanelRed, sw=1.4)


def checkmark():
    return circle(11, 11, 9.5, "#ffffff", stroke="#2f8a3a", sw=1.8) + path("M6,11.5 L9.8,15.5 L16.5,6.5", stroke="#2f9a3a", sw=3)


def star(on, size=32):
    c = size / 2
    fill = kGold if on else "#8a8f98"
    body = polygon(star_points(c, c + 1, c - 2, c * 0.45), fill, stroke=darker(fill, 0.6), sw=1.8)
    if on:
        body += polygon(star_points(c - 2, c - 1, c * 0.35, c * 0.16), "#fff4b0", stroke="none", opacity=0.8)
    return body


def dollar():
    return (circle(14, 14, 12.5, "#3faa4a", stroke="#1e6a28", sw=2) +
            text(14, 20.5, "$", 18, fill="#ffffff", stroke="#1e6a28", sw=1.5))


# The clock dial is a quarter disc whose corner sits on the hand's pivot (drawn at 778, 23 on the
# screen while the dial is centred at 726, 68), so its pivot is at (108, 11) in the picture.
kClockSize = 112
kClockPivot = (108, 11)
kForkPivot = (116, 18)


def clock_dial():
    px, py = kClockPivot
    r = 98
    parts = [path(f"M{px},{py} L{px - r - 4},{py} A{r + 4},{r + 4} 0 0 0 {px},{py + r + 4} Z", fill=kCream, sw=2.4)]
    colours = ["#6cc46a", "#9ad15a", "#e8d24a", "#f0a040", "#e2504c"]
    for i, c in enumerate(colours):
        a0 = math.pi - i * (math.pi / 2) / len(colours)
        a1 = math.pi - (i + 1) * (math.pi / 2) / len(colours)
        x0, y0 = px + r * math.cos(a0), py - r * math.sin(a0) * -1
        x1, y1 = px + r * math.cos(a1), py - r * math.sin(a1) * -1
        parts.append(path(f"M{px},{py} L{x0:.1f},{y0:.1f} A{r},{r} 0 0 0 {x1:.1f},{y1:.1f} Z", fill=c, stroke="none", opacity=0.55))
    for i in range(13):
        a = math.pi - i * (math.pi / 2) / 12
        x0, y0 = px + (r - 10) * math.cos(a), py + (r - 10) * math.sin(a) * 1 * -1 * -1
        x1, y1 = px + r * math.cos(a), py + r * math.sin(a)
        parts.append(line(x0, py + (r - 10) * math.sin(a), x1, y1, sw=1.6))
    parts.append(circle(px, py, 7, kPanelRed))
    return "".join(parts)


def fork_timer():
    """The clock hand: a fork lying to the left of its pivot at (116, 18)."""
    px, py = kForkPivot
    return (rect(30, py - 3, px - 30 + 4, 6, "#b8c0c8", rx=3) +
            path(f"M30,{py - 7} L30,{py + 7} Q22,{py + 9} 18,{py + 5} L18,{py - 5} Q22,{py - 9} 30,{py - 7} Z", fill="#c9d0d8") +
            "".join(rect(2, py - 7 + i * 4.3, 18, 2, "#c9d0d8", rx=1, sw=0.9) for i in range(4)) +
            circle(px, py, 5, "#8a8f98"))


# The closing sign parks centred on x -30: at most 60 pixels wide, so none of it shows there.
kClosedSignWidth = 60


def sign(w, h, label, size, fill=kPanelRed, ink="#ffffff", hang=True):
    parts = []
    if hang:
        parts.append(path(f"M{w*0.25},{h*0.3} L{w/2},2 L{w*0.75},{h*0.3}", stroke="#6a5a50", sw=1.6))
        parts.append(circle(w / 2, 3, 2, kGold, sw=0.9))
    top = h * 0.28 if hang else 2
    parts.append(rect(2, top, w - 4, h - top - 2, fill, rx=8, sw=2.4))
    parts.append(rect(6, top + 4, w - 12, h - top - 10, "none", rx=5, stroke=lighter(fill, 0.5), sw=1.4))
    parts.append(text(w / 2, top + (h - top) / 2 + size * 0.36, label, size, fill=ink, stroke=darker(fill, 0.6), sw=2.2))
    return "".join(parts)


def banner(w, h, label, size, fill):
    parts = [polygon([(0, h * 0.25), (24, h * 0.25), (24, h * 0.9), (0, h * 0.9), (12, h * 0.58)], darker(fill, 0.75)),
             polygon([(w, h * 0.25), (w - 24, h * 0.25), (w - 24, h * 0.9), (w, h * 0.9), (w - 12, h * 0.58)], darker(fill, 0.75)),
             rect(14, 4, w - 28, h - 14, fill, rx=10, sw=2.6),
             rect(20, 10, w - 40, h - 26, "none", rx=6, stroke=lighter(fill, 0.55), sw=1.6)]
    parts += [polygon(star_points(34, h / 2 - 3, 9, 4), kGold, sw=1.2),
              polygon(star_points(w - 34, h / 2 - 3, 9, 4), kGold, sw=1.2)]
    parts.append(text(w / 2, h / 2 + size * 0.3, label, size, fill="#ffffff", stroke=darker(fill, 0.55), sw=3))
    return "".join(parts)


def tutorial_box(w=290, h=170):
    return (rect(4, 6, w - 8, h - 12, "#000000", rx=18, stroke="none", opacity=0.2) +
            rect(2, 2, w - 8, h - 12, "#fffdf4", rx=18, stroke=kTeal, sw=3.5) +
            rect(10, 10, w - 24, h - 28, "none", rx=12, stroke="#bfe3df", sw=1.5) +
            circle(26, 24, 7, kGold, sw=1.2) + text(26, 28.5, "!", 12, fill="#ffffff", stroke="#b08020", sw=1))


def tutorial_arrow():
    """Points down: the game turns it with the step's angle."""
    return polygon([(15, 2), (33, 2), (33, 30), (44, 30), (24, 56), (4, 30), (15, 30)], "#f29a2a", sw=2.4) + \
        polygon([(19, 6), (25, 6), (25, 34), (19, 34)], "#ffd08a", stroke="none", opacity=0.8)


# --- cursors (hot spot at 1, 1) ---------------------------------------------------------------------

def cursor_arrow():
    return polygon([(1, 1), (1, 22), (6.5, 17), (10.5, 26), (14, 24.5), (10, 16), (17, 16)], "#ffffff", stroke="#1e1e24", sw=1.6)


def hand(open_fingers, pressed=False, pointing=False):
    skin = "#ffe0c4"
    parts = []
    if pointing:
        dy = 2 if pressed else 0
        parts.append(rect(1, 1 + dy, 6, 15, skin, rx=3, sw=1.4))
        parts.append(rect(1, 12 + dy, 18, 14, skin, rx=5, sw=1.4))
        for i in range(3):
            parts.append(line(7 + i * 4, 13 + dy, 7 + i * 4, 17 + dy, sw=1))
        if pressed:
            parts.append(path("M10,2 L13,0 M12,5 L16,4", stroke="#f29a2a", sw=1.4))
        return "".join(parts)
    if open_fingers:
        for i in range(4):
            parts.append(rect(4 + i * 5, 2 + abs(1.5 - i) * 2, 4.5, 14, skin, rx=2.2, sw=1.3))
        parts.append(rect(3, 11, 21, 14, skin, rx=6, sw=1.4))
        parts.append(rect(0.5, 13, 5, 10, skin, rx=2.5, sw=1.3))
    else:
        parts.append(rect(3, 8, 21, 16, skin, rx=6, sw=1.4))
        for i in range(4):
            parts.append(path(f"M{6 + i * 5},8 q2,-4 4,0", fill=skin, sw=1.2))
        parts.append(rect(1, 13, 6, 8, skin, rx=3, sw=1.3))
    return "".join(parts)


# --- effect animations ------------------------------------------------------------------------------

def smoke_frame(i, dark):
    parts = []
    puffs = [(-9, 2, 7), (0, -3, 9), (9, 2, 7), (-4, 6, 6), (5, 6, 6)]
    grow = [0.5, 0.8, 1.0, 1.05, 0.9][i]
    colour = "#6a6a72" if dark else "#9a9aa2"
    for dx, dy, r in puffs:
        parts.append(circle(20 + dx * grow, 18 + dy * grow - i, r * grow, colour, stroke="#4a4a52", sw=1))
    if i in (1, 3):
        parts.append(polygon([(18, 10), (24, 10), (21, 16), (26, 16), (16, 28), (19, 18), (14, 18)], "#f2d24a", sw=0.9))
    return "".join(parts)


def angersmoke_animation():
    frames = [TFrame(smoke_frame(i, i % 2 == 1)) for i in range(5)]
    script = ("function DoAnim()\n    delay(110);\n    frames{1,2,3,4,3,4,5};\nend\n"
              "function LoopAnim()\n    delay(110);\n    frames{1,2};\n    while true do frames{3,4,3,2}; end\nend\n")
    return TAnimation("ui/angersmoke", 40, 36, (20, 32), frames, script)


def heartgrow_animation():
    sizes = [0.6, 1.0, 1.5, 1.8, 1.6, 1.5]
    frames = []
    for i, s in enumerate(sizes):
        body = heart(16, 22 - i * 2.5, s)
        if i >= 2:
            body += "".join(circle(16 + 12 * math.cos(a), 22 - i * 2.5 + 10 * math.sin(a), 1.4, kGold, stroke="none")
                            for a in [i * 0.9 + k * 2.1 for k in range(3)])
        frames.append(TFrame(body, reg=None))
    script = "function DoAnim()\n    delay(90);\n    fadeout(6);\n    frames{1,2,3,4,5,6};\nend\n"
    anim = TAnimation("ui/heartgrow", 32, 36, (16, 30), frames, script)
    return anim


def poof_frame(i):
    r = [6, 10, 13, 15, 16][i]
    parts = []
    for k in range(6):
        a = k * math.pi / 3 + i * 0.3
        parts.append(circle(24 + r * math.cos(a), 22 + r * 0.7 * math.sin(a) - i * 2, 6 - i * 0.6, "#ffffff",
                            stroke="#c8ccd2", sw=0.9, opacity=1.0 - i * 0.15))
    if i <= 2:
        parts.append(polygon(star_points(24, 20 - i * 2, 6 + i * 2, 2.5 + i), kGold, sw=0.9))
    return "".join(parts)


def foodpoof_animation():
    frames = [TFrame(poof_frame(i)) for i in range(5)]
    return TAnimation("ui/foodpoof", 48, 40, (24, 24), frames, "function DoAnim()\n    delay(80);\n    frames{1,2,3,4,5};\nend\n")


def coin_frame(i):
    w = [9, 7, 3, 1, 3, 7][i]
    fill = kGold if i in (0, 1, 5) else "#d8a42a"
    return ellipse(10, 10, max(w, 1.2), 9, fill, stroke="#a87a1a", sw=1.4) + (
        text(10, 14, "$", 10, fill="#fff4b0", stroke="#a87a1a", sw=0.8) if w >= 7 else "")


def coinflip_animation():
    frames = [TFrame(coin_frame(i)) for i in range(6)]
    return TAnimation("ui/coinflip", 20, 20, (10, 10), frames,
                      "function DoAnim()\n    delay(60);\n    while true do frames{1,2,3,4,5,6}; end\nend\n")


def jar_frame(level):
    """The coin jar: 0 empty, 1 to 4 filling up to the goal, 5 to 9 overflowing towards expert."""
    parts = [rect(14, 4, 36, 8, "#8a5a34", rx=2)]
    glass = path("M16,12 L48,12 Q54,16 54,30 L54,62 Q54,70 46,70 L18,70 Q10,70 10,62 L10,30 Q10,16 16,12 Z",
                 fill="#e8f4f8", sw=2)
    parts.append(glass)
    fill_h = [0, 10, 20, 32, 44, 50, 52, 54, 56, 58][level]
    for row in range(int(fill_h // 5)):
        y = 66 - row * 5
        for k in range(4):
            x = 17 + k * 8 + (row % 2) * 4
            parts.append(ellipse(x, y, 4, 2.2, kGold if (row + k) % 3 else "#e0ac2a", stroke="#a87a1a", sw=0.7))
    if level >= 5:
        for k in range(level - 4):
            x = 14 + k * 9
            parts.append(ellipse(x + 4, 12 - (k % 2) * 2, 4, 2.2, kGold, stroke="#a87a1a", sw=0.7))
        parts.append(polygon(star_points(50, 8, 6, 2.5), "#fffbe0", sw=0.8))
        parts.append(polygon(star_points(12, 16, 4, 1.8), "#fffbe0", sw=0.7))
    parts.append(path("M16,22 Q14,40 16,58", stroke="#ffffff", sw=2.4, opacity=0.8))
    return "".join(parts)


def jar_animation():
    frames = [TFrame(jar_frame(i)) for i in range(10)]
    return TAnimation("ui/jar", 64, 72, (32, 36), frames, "function DoAnim()\n    delay(60);\n    frames{1};\nend\n")


def sparkle_frame(i):
    parts = []
    for k in range(6):
        a = k * math.pi / 3 + i * math.pi / 12
        r = 34 + (k % 2) * 6
        s = [5, 8, 6, 3][(i + k) % 4]
        parts.append(polygon(star_points(48 + r * math.cos(a), 48 + r * math.sin(a), s, s * 0.35, 4), "#fff6b0",
                             stroke="#e0b020", sw=0.8))
    return "".join(parts)


def sparkle_animation():
    frames = [TFrame(sparkle_frame(i)) for i in range(4)]
    return TAnimation("ui/restaurantsparkle", 96, 96, (48, 48), frames,
                      "function DoAnim()\n    delay(90);\n    while true do frames{1,2,3,4}; end\nend\n")


def upgrade_frame(i):
    s = [0.3, 0.7, 1.1, 1.0, 1.0, 1.0, 0.9, 0.6][i]
    body = polygon(star_points(48, 48, 44 * s, 30 * s, 12, start=i * 0.1), kGold, stroke="#b07a10", sw=2)
    if s >= 0.9:
        body += text(48, 54, "NEW!", 17 * s, fill="#ffffff", stroke="#b04a10", sw=2.5)
    return body


def upgradeanim_animation():
    frames = [TFrame(upgrade_frame(i)) for i in range(8)]
    script = "function DoAnim()\n    delay(70);\n    frames{1,2,3,4};\n    pause(900);\n    fadeout(4);\n    frames{5,6,7,8};\nend\n"
    return TAnimation("ui/upgradeanim", 96, 96, (48, 48), frames, script)


# --- power-up offers --------------------------------------------------------------------------------

def offer_frame(inner, fill):
    return (circle(60, 60, 56, fill, stroke=darker(fill, 0.6), sw=3) + circle(60, 60, 48, lighter(fill, 0.55), stroke="none") +
            inner)


def offer_icons():
    from furniture import podium, drink_station, table_picture
    icons = {
        "table": offer_frame(group(table_picture(4), dx=34, dy=22), "#e0a050"),
        "drinks": offer_frame(group(drink_station("on"), dx=28, dy=22), "#e2504c"),
        "podium": offer_frame(group(podium(), dx=30, dy=26, scale_x=1.4, scale_y=1.4), "#b07a48"),
        "maitred": offer_frame(group(circle(0, 0, 16, "#fbfbfb") + rect(-14, -22, 28, 6, "#2a2a30", rx=2) +
                                     rect(-9, -32, 18, 11, "#2a2a30", rx=2) + ellipse(-1, 8, 3.4, 2, "#d02a3a") +
                                     line(-7, -7, -7, -2) + line(5, -7, 5, -2), dx=60, dy=66), "#6a6a80"),
        "stereo": offer_frame(rect(26, 40, 68, 40, "#3a3a48", rx=6) + circle(43, 60, 12, "#8a8f98") + circle(43, 60, 5, "#2a2a30") +
                              circle(77, 60, 12, "#8a8f98") + circle(77, 60, 5, "#2a2a30") + rect(54, 46, 12, 6, "#6cc46a", rx=1) +
                              path("M36,34 q4,-8 10,-4 M70,28 q5,-9 12,-2", stroke="#ffffff", sw=2.4), "#4a86e0"),
        "shoes": offer_frame(path("M28,70 L40,50 L58,52 Q66,62 88,66 Q94,70 90,76 L30,78 Z", fill="#a83242", sw=2.4) +
                             rect(28, 76, 64, 6, "#ffffff", rx=2) + path("M20,52 l12,0 M16,62 l12,0 M22,72 l8,0", stroke="#ffffff", sw=3),
                             "#48b060"),
        "oven": offer_frame(rect(28, 32, 64, 56, "#9aa3ad", rx=6) + rect(36, 48, 48, 32, "#3a3a40", rx=4) +
                            rect(40, 52, 40, 24, "#f29a2a", rx=3, opacity=0.8) + circle(40, 40, 3, "#3a3a40") +
                            circle(52, 40, 3, "#3a3a40") + circle(64, 40, 3, "#3a3a40"), "#f0c23a"),
    }
    return icons


def offer_select():
    return (circle(65, 65, 62, "none", stroke="#fff27a", sw=7, opacity=0.9) + circle(65, 65, 62, "none", stroke=kGold, sw=3) +
            polygon(star_points(112, 18, 12, 5), kGold, sw=1.4))


# --- napkin doodles ---------------------------------------------------------------------------------

def napkin(body):
    return (polygon([(4, 6), (156, 2), (152, 116), (8, 118)], "#fffdf8", stroke="#d8d0c0", sw=1.4) +
            path("M10,40 L150,36 M12,80 L148,78", stroke="#efe8dc", sw=1.0) + body)


def doodles():
    ink = "#3a5aa8"
    return {
        "heart": napkin(path("M80,96 C40,70 44,30 70,36 C78,38 80,46 80,50 C80,46 84,36 94,36 C118,34 120,70 80,96 Z", stroke=ink, sw=2.6) +
                        path("M60,48 l-6,-6 M104,52 l8,-6", stroke=ink, sw=2)),
        "star": napkin(polygon(star_points(80, 62, 40, 17), "none", stroke=ink, sw=2.6) + circle(72, 56, 2, ink, stroke="none") +
                       circle(88, 56, 2, ink, stroke="none") + path("M72,70 Q80,76 88,70", stroke=ink, sw=2)),
        "coffee": napkin(path("M54,52 L106,52 L100,94 L60,94 Z", stroke=ink, sw=2.6) + path("M106,60 q14,2 0,20", stroke=ink, sw=2.4) +
                         path("M70,44 q-6,-8 0,-16 M84,44 q-6,-8 0,-16", stroke=ink, sw=2)),
        "crown": napkin(polygon([(46, 90), (40, 44), (62, 66), (80, 34), (98, 66), (120, 44), (114, 90)], "none", stroke=ink, sw=2.6) +
                        circle(80, 78, 4, "none", stroke=ink, sw=2) + circle(58, 80, 3, "none", stroke=ink, sw=2) +
                        circle(102, 80, 3, "none", stroke=ink, sw=2)),
        "pie": napkin(path("M36,80 Q80,96 124,80 L116,64 Q80,54 44,64 Z", stroke=ink, sw=2.6) +
                      path("M44,64 Q80,40 116,64", stroke=ink, sw=2.6) +
                      path("M60,58 l4,-6 M80,52 l0,-7 M100,58 l-4,-6", stroke=ink, sw=2) +
                      path("M70,40 q-5,-7 0,-14 M90,40 q-5,-7 0,-14", stroke=ink, sw=2)),
    }


# --- screen pictures for the menu and panel scripts -------------------------------------------------

# A panel's title band: the scripts put the title text over it, from its top to kTitleBandHeight.
kTitleBandHeight = 38


def panel(w, h, fill=kCream, border=kPanelRed, title_band=True):
    parts = [rect(6, 8, w - 8, h - 8, "#000000", rx=22, stroke="none", opacity=0.25),
             rect(2, 2, w - 8, h - 8, fill, rx=22, stroke=border, sw=5),
             rect(12, 12, w - 28, h - 28, "none", rx=14, stroke=lighter(border, 0.6), sw=2)]
    if title_band:
        # Wide enough for the longest title of its panel at the scripts' title size.
        parts.append(rect(w * 0.1, 2, w * 0.8 - 8, kTitleBandHeight - 2, border, rx=12, stroke=darker(border, 0.7), sw=2.4))
        parts.append(rect(w * 0.1 + 8, 6, w * 0.8 - 24, 8, "#ffffff", rx=4, stroke="none", opacity=0.18))
    return "".join(parts)


def dim():
    """Laid over the whole screen under a modal dialog: the screen below stays readable, dimmed."""
    return rect(0, 0, 800, 600, "#1e1410", stroke="none", opacity=0.55)


# The level screen's HUD board: it sits in the top-left corner over the restaurant, behind the coin
# jar and the level, goal and score lines, so that they read well on any floor. Its top and left
# edges run off the screen; only the lower right corner is rounded.
kLevelBoardSize = (320, 108)


def level_board(career):
    w, h = kLevelBoardSize
    # Both boards share the diner wall's warm fill: a cold fill reads as a stray piece of the
    # kitchen wall over the dining room. The border and the corner marks tell the modes apart.
    fill, border = (kCream, kPanelRed) if career else (kCream, kTeal)
    parts = [rect(-30, -30, w + 26, h + 26, "#000000", rx=24, stroke="none", opacity=0.22),
             rect(-30, -30, w + 22, h + 22, fill, rx=24, stroke=border, sw=5),
             rect(-30, -30, w + 12, h + 12, "none", rx=18, stroke=lighter(border, 0.6), sw=2)]
    if career:
        # Three little hearts in the lower right corner, clear of the score line.
        parts += [heart(240 + 24 * k, h - 18, 0.9) for k in range(3)]
    else:
        # A few diagonal stripes in the same corner for the endless shift.
        parts += [path(f"M{236 + 14 * k},{h - 12} l10,-10", stroke=lighter(border, 0.45), sw=3) for k in range(5)]
    return "".join(parts)


def entry_box(w, h):
    """A sunken white box behind a text entry field."""
    return (rect(1, 1, w - 2, h - 2, "#ffffff", rx=5, stroke=darker(kTeal, 0.7), sw=2)
            + rect(3, 3, w - 6, 3, "#000000", rx=1.5, stroke="none", opacity=0.12))


def button(w, h, state):
    base = {"normal": kTeal, "hover": "#3cc4b8", "down": "#1f7c75", "disabled": "#9aa3ad"}[state]
    dy = 2 if state == "down" else 0
    parts = [rect(2, 5, w - 4, h - 7, darker(base, 0.6), rx=h / 2 - 3, stroke="none")]
    parts.append(rect(2, 2 + dy, w - 4, h - 8, base, rx=h / 2 - 4, sw=2.2))
    parts.append(rect(8, 5 + dy, w - 16, (h - 8) * 0.38, "#ffffff", rx=(h - 8) * 0.19, stroke="none", opacity=0.25))
    return "".join(parts)


def checkbox(state):
    parts = [rect(2, 2, 28, 28, "#ffffff" if state != "hover" else "#fff8d8", rx=6, stroke=kTeal, sw=2.6)]
    if state == "on":
        parts.append(path("M8,16 L14,22 L25,8", stroke="#2f9a3a", sw=4))
    return "".join(parts)


def arrow_button(direction, state):
    base = {"normal": kPanelRed, "hover": "#ee6a64", "down": "#a83232"}[state]
    pts = {"left": [(6, 18), (28, 4), (28, 32)], "right": [(30, 18), (8, 4), (8, 32)],
           "up": [(18, 6), (4, 28), (32, 28)], "down": [(18, 30), (4, 8), (32, 8)]}[direction]
    return circle(18, 18, 16, base, sw=2.2) + polygon([(x * 0.6 + 7.2, y * 0.6 + 7.2) for x, y in pts], "#ffffff", sw=1.2)


def sound_button(on, state):
    base = {"normal": kTeal, "hover": "#3cc4b8", "down": "#1f7c75"}[state]
    body = circle(18, 18, 16, base, sw=2.2) + polygon([(9, 14), (14, 14), (20, 8), (20, 28), (14, 22), (9, 22)], "#ffffff", sw=1)
    if on:
        body += path("M23,13 q4,5 0,10 M26,10 q7,8 0,16", stroke="#ffffff", sw=2)
    else:
        body += path("M23,13 L29,23 M29,13 L23,23", stroke="#ffffff", sw=2.4)
    return body


def street_feature(i):
    """What stands beside each branch: a lamp post, the harbour, a maple, the station clock, a palm."""
    if i == 0:
        return (rect(126, 30, 4, 62, "#4a4f5a", sw=1) + circle(128, 28, 7, "#fff3a8", sw=1.4) +
                rect(112, 84, 32, 5, "#8a5a34", rx=2, sw=1))
    if i == 1:
        parts = [rect(2, 92, 146, 16, "#4a90c8", stroke="none")]
        for k in range(7):
            parts.append(path(f"M{6 + k * 20},98 q5,-4 10,0", stroke="#ffffff", sw=1.4))
        parts.append(path("M112,92 L144,92 L138,100 L118,100 Z", fill="#ffffff", sw=1.2))
        parts.append(line(128, 92, 128, 62, sw=1.4) + polygon([(129, 64), (129, 90), (144, 90)], "#f6f0e0", sw=1.2))
        parts.append(path("M112,22 q4,-4 8,0 q4,-4 8,0", stroke=kOutline, sw=1.2))
        return "".join(parts)
    if i == 2:
        return (rect(124, 60, 7, 32, "#8a5a34", sw=1.2) + circle(127, 48, 17, "#e0702a", sw=1.4) +
                circle(118, 56, 9, "#f09a3a", sw=1.2) + circle(137, 55, 9, "#c8502a", sw=1.2))
    if i == 3:
        return (rect(125, 44, 5, 48, "#4a4f5a", sw=1) + circle(127.5, 36, 12, "#ffffff", sw=1.8) +
                line(127.5, 36, 127.5, 28, sw=1.6) + line(127.5, 36, 133, 38, sw=1.6) +
                rect(106, 96, 42, 3, "#6a6f78", stroke="none") + rect(106, 102, 42, 3, "#6a6f78", stroke="none"))
    return (path("M128,92 Q126,70 132,46", stroke="#8a5a34", sw=4) +
            path("M132,46 q-14,-2 -20,8 M132,46 q12,-4 16,6 M132,46 q-6,-12 -16,-12 M132,46 q8,-10 14,-8",
                 stroke="#3f9f55", sw=3.2))


def restaurant_picture(i):
    """The diner's five branches for the restaurant choice: one shop front in each branch's colour,
    on its own street."""
    from restaurant import kBranches
    _, colour = kBranches[i]
    skies = ["#bfe3f5", "#cfe8f8", "#d8efd0", "#e2dcf2", "url(#dusk)"]
    parts = [rect(2, 2, 146, 106, skies[i], rx=8), rect(2, 88, 146, 20, "#9ac46a" if i != 1 else "#c9b48a",
                                                       stroke="none")]
    if i == 4:
        parts.append(circle(118, 80, 14, "#ffd24a", stroke="none", opacity=0.9))
    parts += [rect(12, 32, 96, 62, "#fff6e0", rx=3),
              rect(20, 58, 26, 36, "#8a5a34", rx=2), circle(41, 77, 1.8, kGold, stroke="none"),
              rect(56, 56, 44, 26, "#bfe3f5", rx=2), line(78, 56, 78, 82, sw=1.2)]
    for k in range(5):
        parts.append(path(f"M{10 + k * 20},32 L{30 + k * 20},32 L{30 + k * 20},42 Q{20 + k * 20},50 {10 + k * 20},42 Z",
                          fill=colour if k % 2 == 0 else "#ffffff", sw=1.2))
    parts.append(rect(22, 10, 76, 20, colour, rx=5, sw=1.6))
    parts.append(text(60, 25, "DINER", 14, fill="#ffffff", stroke=darker(colour, 0.6), sw=1.4))
    parts.append(street_feature(i))
    return "".join(parts), (linear_gradient("dusk", "#ffb36a", "#f07a8a") if i == 4 else "")


def waitress_portrait(happy):
    from people import waitress_upper
    mood_mark = (polygon(star_points(100, 20, 10, 4), kGold, sw=1.2) if happy else
                 path("M96,14 q6,8 0,14", stroke="#4a86e0", sw=3))
    return group(waitress_upper("front", 0, 2), dx=10, dy=6, scale_x=2.6, scale_y=2.6) + mood_mark


def expert_stamp():
    return (circle(60, 60, 54, "none", stroke="#c03030", sw=6) + circle(60, 60, 44, "none", stroke="#c03030", sw=2) +
            text(60, 56, "EXPERT", 20, fill="#c03030") + text(60, 78, "\u2605\u2605\u2605", 16, fill="#c03030"))


def backdrop():
    """The diner's wall, awning and floor with nothing in front: behind the screens that are not the menu."""
    parts = [rect(0, 0, 800, 600, "url(#sky)", stroke="none")]
    for k in range(10):
        parts.append(rect(k * 80, 420, 40, 180, "#f4e1c8", stroke="none"))
        parts.append(rect(k * 80 + 40, 420, 40, 180, "#e6cba8", stroke="none"))
    parts.append(rect(0, 400, 800, 24, kPanelRed, stroke="none"))
    for k in range(20):
        parts.append(path(f"M{k * 40},60 L{k * 40 + 40},60 L{k * 40 + 40},86 Q{k * 40 + 20},100 {k * 40},86 Z",
                          fill=kPanelRed if k % 2 == 0 else "#ffffff", sw=1.4))
    parts.append(rect(0, 0, 800, 60, "#8a2a2a", stroke="none"))
    for x, y in [(34, 150), (766, 150), (150, 320), (640, 340)]:
        parts.append(polygon(star_points(x, y, 14, 6), "#fff6b0", stroke="#e0b020", sw=1, opacity=0.8))
    return "".join(parts), linear_gradient("sky", "#ffe9c2", "#ffd29a")


def menu_background():
    body, defs = backdrop()
    parts = [body]
    parts.append(rect(380, 330, 420, 72, "#c9d0d8", rx=6, sw=3) + rect(380, 356, 420, 46, kPanelRed, rx=4, sw=3))
    for x in (470, 580, 690):
        parts.append(rect(x - 4, 440, 8, 120, "#8a8f98", sw=2) + ellipse(x, 560, 30, 8, "#8a8f98", sw=2) +
                     ellipse(x, 436, 34, 12, kPanelRed, sw=3))
    parts.append(rect(600, 120, 150, 60, "#2a2a38", rx=10, sw=3) + text(675, 163, "OPEN", 34, fill="#ff6a8a", stroke="#ffd0dc", sw=1.5))
    from people import waitress_lower, waitress_upper
    parts.append(group(waitress_lower("front", 0) + waitress_upper("front", 1, 0), dx=40, dy=250, scale_x=5, scale_y=5))
    return "".join(parts), defs


def logo():
    return (rect(10, 30, 380, 110, kPanelRed, rx=30, sw=4) + rect(22, 42, 356, 86, "none", rx=22, stroke="#ffb0a8", sw=2.4) +
            text(200, 106, "QUORVEL", 56, fill="#ffffff", stroke="#8a2a2a", sw=5) +
            polygon(star_points(40, 36, 18, 8), kGold, sw=1.6) + polygon(star_points(360, 134, 16, 7), kGold, sw=1.6) +
            heart(200, 22, 2.4))
