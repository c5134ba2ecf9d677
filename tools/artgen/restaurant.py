"""The diner itself: the fully done-up background and the overlays that hide each upgrade not yet made.

The game draws the background and the overlays at 1.67 times their size, so the picture is 480 by
360 for the 800 by 600 screen; the overlays are placed by their registration points in screen pixels.
"""
from svgkit import circle, ellipse, line, linear_gradient, path, polygon, rect, star_points, text
from people import darker, lighter

kWidth, kHeight = 480, 360
kScreenScale = 800.0 / kWidth
kWallBottom = 70
kCounter = (206, 84, 150, 14)  # x, y, w, h: the pick-up counter the trays stand on


def wall(fancy):
    parts = [rect(0, 0, kWidth, kWallBottom, "url(#wall)" if fancy else "#d8cdb8", stroke="none"),
             rect(0, kWallBottom - 8, kWidth, 8, "#c0504a" if fancy else "#a89a84", stroke="none")]
    if fancy:
        for k in range(0, kWidth, 24):
            parts.append(rect(k, kWallBottom - 8, 12, 8, "#ffffff", stroke="none", opacity=0.5))
    return "".join(parts)


def floor(fancy):
    parts = [rect(0, kWallBottom, kWidth, kHeight - kWallBottom, "#efe4d0" if fancy else "#cfc2aa", stroke="none")]
    tile = 20
    for row in range((kHeight - kWallBottom) // tile + 1):
        for col in range(kWidth // tile + 1):
            if (row + col) % 2 == 0:
                parts.append(rect(col * tile, kWallBottom + row * tile, tile, tile,
                                  "#6a7088" if fancy else "#b8ab94", stroke="none", opacity=0.55 if fancy else 0.6))
    return "".join(parts)


def kitchen():
    parts = [rect(176, 0, 196, kWallBottom + 20, "#c8d4dc", stroke="none")]
    for k in range(9):
        parts.append(line(176 + k * 24, 0, 176 + k * 24, kWallBottom + 20, stroke="#b4c2cc", sw=1))
    for k in range(5):
        parts.append(line(176, k * 20, 372, k * 20, stroke="#b4c2cc", sw=1))
    parts += [rect(196, 10, 40, 20, "#9aa3ad", rx=2), rect(300, 8, 56, 26, "#8a9098", rx=3),
              rect(306, 12, 44, 14, "#3a3a40", rx=2)]
    for k in range(4):
        parts.append(circle(250 + k * 12, 20, 4, ["#e2504c", "#f0c23a", "#48b060", "#4a86e0"][k], sw=0.8))
    return "".join(parts)


def counter(fancy):
    x, y, w, h = kCounter
    top = "#c9d0d8" if fancy else "#b8a890"
    front = "#d64a4a" if fancy else "#9a8a74"
    parts = [rect(x, y, w, h, top), rect(x, y + h, w, 10, front)]
    if fancy:
        parts += [rect(x, y + h + 3, w, 2, "#ffffff", stroke="none", opacity=0.7)]
    return "".join(parts)


def door_and_runner():
    return (rect(0, 290, 18, 66, "#8a5a34", stroke="none") + rect(2, 294, 14, 58, "#a8743e", stroke="none") +
            rect(14, 130, 26, 230, "#a83242", stroke="none", opacity=0.85) +
            rect(18, 134, 18, 222, "none", stroke="#f2c84a", sw=1.2))


# The level screen's board covers the whole left wall and the clock the right wall's corner, so the
# pictures hang one above the other in the strip of right wall between the kitchen and the clock.
kPictures = [(375, 23, "#4a86e0"), (375, 43, "#9c62d4")]  # x, y, colour of each upgrade's picture
kPictureSize = (26, 16)
kPictureMargin = 2  # wall above and below a picture that its overlay repaints
# The overlays repaint the strip across, out to where the lamps' overlay ends, so the plain wall
# they leave shows as one clean panel and not with a notch of the done-up wall beside it.
kPictureStrip = (372, 410)


def pictures():
    w, h = kPictureSize
    parts = []
    for x, y, c in kPictures:
        parts.append(rect(x, y, w, h, "#8a5a34", rx=1))
        parts.append(rect(x + 3, y + 3, w - 6, h - 6, c, stroke="none"))
        parts.append(circle(x + w / 2, y + h / 2, 3.5, "#ffffff", stroke="none", opacity=0.6))
    return "".join(parts)


def picture_box(i):
    """The overlay box that hides picture i; the two boxes meet without overlapping."""
    _, y, _ = kPictures[i]
    _, h = kPictureSize
    m = kPictureMargin
    left, right = kPictureStrip
    return left, y - m, right - left, h + 2 * m


# The five branches of the diner, one on each street, each with its sign's colour: (street, colour).
kBranches = [("main", "#d64a4a"), ("harbour", "#3f7fd8"), ("maple", "#3f9f55"), ("station", "#8f55c8"),
             ("sunset", "#ee8a2a")]
kSignSize = (250, 34)  # screen pixels: the board hangs where the neon sign will (neon() at 1.67)


def branch_sign(i):
    """The painted board with the branch's colour that hangs on the kitchen wall until the neon does."""
    _, colour = kBranches[i]
    w, h = kSignSize
    return (rect(2, 2, w - 4, h - 4, colour, rx=8, sw=2.4) +
            rect(7, 6, w - 14, h - 12, "none", rx=5, stroke=lighter(colour, 0.55), sw=1.6) +
            circle(16, h / 2, 2.6, lighter(colour, 0.7), stroke="none") +
            circle(w - 16, h / 2, 2.6, lighter(colour, 0.7), stroke="none") +
            text(w / 2, h / 2 + 8, "DINER", 23, fill="#ffffff", stroke=darker(colour, 0.6), sw=2.2))


def neon():
    return (rect(196, 40, 150, 20, "#2a2a38", rx=6) +
            text(271, 55, "DINER", 15, fill="#ff6a8a", stroke="#ffd0dc", sw=0.8))


def lamps(fancy):
    parts = []
    for x in (90, 240, 390):
        parts.append(line(x, 0, x, 8, stroke="#5a5a60", sw=1.2))
        if fancy:
            parts.append(path(f"M{x-10},16 Q{x},4 {x+10},16 Z", fill="#f2c84a") + circle(x, 17, 2.5, "#fffbe0", stroke="none"))
        else:
            parts.append(circle(x, 11, 4, "#d8d0c0"))
    return "".join(parts)


def background():
    defs = linear_gradient("wall", "#ffe9c8", "#f7d6a8")
    body = (wall(True) + floor(True) + kitchen() + pictures() + neon() + lamps(True) + counter(True) +
            door_and_runner())
    return body, defs


# Each overlay hides one upgrade: (name, box x, y, w, h in the background, picture function).
def overlay_frames():
    def patch(x, y, w, h, body):
        return (x, y, w, h, f'<g transform="translate({-x},{-y})">{body}</g>')
    wall_plain = wall(False)
    floor_plain = floor(False)
    return [
        patch(*picture_box(0), wall_plain),                         # 1: the upper wall picture
        patch(*picture_box(1), wall_plain),                         # 2: the lower wall picture
        # 3: the chequered floor, the whole of it: a part left fancy around a plain middle reads as a
        # stray patch. The kitchen, the counter (never upgraded before the floor) and the door stand on it.
        patch(0, kWallBottom, kWidth, kHeight - kWallBottom, floor_plain + kitchen() + counter(False) + door_and_runner()),
        patch(kCounter[0], kCounter[1], kCounter[2], kCounter[3] + 10, counter(False)),  # 4: the chrome counter
        # 5 and 6 redraw what stands under them (the kitchen's tiles, the pictures), so that an
        # overlay shows as the missing upgrade and not as a flat patch over the kitchen wall.
        patch(194, 38, 154, 24, kitchen()),                                               # 5: the neon sign
        patch(70, 0, 340, 22, wall_plain + kitchen() + pictures() + lamps(False)),       # 6: the lamps
    ]


def upgrades_description(frames):
    lines = ['<?xml version="1.0" encoding="utf-8"?>', '<sequence name="upgrades" source="artgen">',
             '  <img name="background" regx="0" regy="0"/>', "  <framelist>"]
    for x, y, _, _, _ in frames:
        lines.append(f'    <frame regx="{-x * kScreenScale:.2f}" regy="{-y * kScreenScale:.2f}"/>')
    lines += ["  </framelist>", "</sequence>", ""]
    return "\n".join(lines)
