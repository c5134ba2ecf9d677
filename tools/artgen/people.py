"""The figures: customers of every group type and colour, the waitress, the cook and the mime."""
from svgkit import (TAnimation, TFrame, circle, ellipse, group, line, mirror, path, polygon, rect, kOutline)

kColours = [("red", "#e2504c"), ("blue", "#4a86e0"), ("green", "#48b060"), ("yellow", "#f0c23a"),
            ("purple", "#9c62d4")]
kScreenScale = 5.0 / 3.0  # the game draws bodies at five thirds of their frame size
kSheetScale = 1.5         # sheets are drawn finer than the frame units, so the upscale stays sharp

kSkin = "#f4c9a4"
kCheek = "#f29a8a"


def darker(hex_colour, f=0.7):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02x%02x%02x" % (int(r * f), int(g * f), int(b * f))


def lighter(hex_colour, f=0.45):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02x%02x%02x" % (int(r + (255 - r) * f), int(g + (255 - g) * f), int(b + (255 - b) * f))


def limb(x1, y1, x2, y2, colour, width=4.2):
    """A limb: an outlined thick stroke."""
    d = f"M{x1:.1f},{y1:.1f} L{x2:.1f},{y2:.1f}"
    return path(d, stroke=kOutline, sw=width + 2.0) + path(d, stroke=colour, sw=width)


def face(cx, cy, mood, blink, skin=kSkin, lashes=False):
    """A face looking to the left."""
    parts = [circle(cx, cy, 8.5, "#f0a08e" if mood == "mad" else skin)]
    ex1, ex2, ey = cx - 4.5, cx + 1.5, cy - 1
    if blink:
        parts += [line(ex1 - 1.2, ey, ex1 + 1.2, ey), line(ex2 - 1.2, ey, ex2 + 1.2, ey)]
    else:
        parts += [circle(ex1, ey, 1.2, kOutline, stroke="none"), circle(ex2, ey, 1.2, kOutline, stroke="none")]
        if lashes:
            parts += [line(ex1 - 1.1, ey - 0.7, ex1 - 2.1, ey - 1.7, sw=0.8), line(ex2 + 1.1, ey - 0.7, ex2 + 2.1, ey - 1.7, sw=0.8)]
    if mood == "mad":
        parts += [line(ex1 - 1.8, ey - 3.4, ex1 + 1.4, ey - 2.0), line(ex2 - 1.4, ey - 2.0, ex2 + 1.8, ey - 3.4)]
    elif mood == "unhappy":
        parts += [line(ex1 - 1.6, ey - 2.2, ex1 + 1.4, ey - 3.0), line(ex2 - 1.4, ey - 3.0, ex2 + 1.6, ey - 2.2)]
    parts.append(circle(cx - 7.6, cy + 1.2, 1.4, skin, sw=0.9))  # nose
    mx, my = cx - 2.5, cy + 4.2
    if mood in ("happy", "cheer"):
        parts.append(path(f"M{mx-3},{my-0.6} Q{mx},{my+3.2} {mx+3},{my-0.6}", fill="#9c3b32"))
        parts.append(circle(cx + 3.5, cy + 2.5, 1.5, kCheek, stroke="none", opacity=0.7))
    elif mood == "neutral":
        parts.append(path(f"M{mx-2.2},{my} Q{mx},{my+1.2} {mx+2.2},{my}"))
    elif mood == "unhappy":
        parts.append(path(f"M{mx-2.4},{my+1} Q{mx},{my-1} {mx+2.4},{my+1}"))
    elif mood == "mad":
        parts.append(path(f"M{mx-2.8},{my+1.4} Q{mx},{my-1.6} {mx+2.8},{my+1.4}", sw=1.5))
    elif mood == "open":
        parts.append(ellipse(mx, my + 0.5, 1.6, 1.9, "#9c3b32"))
    return "".join(parts)


# Hand positions (left hand, right hand) relative to the shoulders' top line, by arm pose and phase.
def hand_points(arms, top, phase):
    p = phase % 2
    table = {
        "down": ((9, top + 16), (31, top + 16)),
        "swing": ((8 + 2 * p, top + 15), (32 - 2 * p, top + 15)),
        "wave": ((5 + 3 * p, top - 11 + p), (31, top + 16)),
        "up": ((9, top - 14 - 2 * p), (31, top + 15)),
        "menu": ((6, top + 8), (11, top + 10)),
        "eat": ((13, top - 3), (31, top + 14)) if p == 0 else ((7, top + 9), (31, top + 14)),
        "drink": ((8, top + 9), (31, top + 14)) if p == 0 else ((12, top - 2), (31, top + 14)),
        "cross": ((18, top + 8), (23, top + 9)),
        "fists": ((9, top + 4 - 2 * p), (31, top + 4 - 2 * p)),
        "cheer": ((6, top - 12 + 2 * p), (34, top - 12 + 2 * p)),
        "fork": ((7, top + 2 - p), (33, top + 2 - p)),
        "bye": ((9, top + 15), (33 + p * 2, top - 11)),
    }
    return table[arms]


class TCustomerLook:
    def __init__(self, type_name, trousers, skin, draw_hair, lashes=False, tie=False):
        self.tie = tie
        self.type_name = type_name
        self.trousers = trousers
        self.skin = skin
        self.draw_hair = draw_hair
        self.lashes = lashes


def hair_old_male(cx, cy):
    grey = "#c9c6c0"
    return (ellipse(cx + 7.2, cy + 0.5, 2.2, 3.6, grey, sw=0.9) +
            path(f"M{cx-8.5},{cy+2.6} Q{cx-6},{cy+1.2} {cx-3.2},{cy+2.6}", stroke=grey, sw=2.2))


def hair_young_female(cx, cy):
    brown = "#8a4b2a"
    return (ellipse(cx + 9.5, cy + 1, 3.4, 6, brown) +
            path(f"M{cx-8.8},{cy-1} Q{cx-8},{cy-10} {cx+1},{cy-9.6} Q{cx+9},{cy-9} {cx+8.6},{cy+2} "
                 f"Q{cx+3},{cy-3} {cx-2},{cy-4.5} Q{cx-6},{cy-3} {cx-8.8},{cy-1} Z", fill=brown))


def hair_young_male(cx, cy):
    black = "#3d2a1e"
    return path(f"M{cx-8.6},{cy-2} Q{cx-7},{cy-10.5} {cx+1},{cy-10} Q{cx+9.5},{cy-9} {cx+8.4},{cy+1} "
                f"L{cx+5},{cy-3} L{cx-1},{cy-5} L{cx-5},{cy-3.5} Z", fill=black)


def hair_old_female(cx, cy):
    silver = "#dcdad6"
    return (circle(cx + 2, cy - 8.5, 4.2, silver) +
            path(f"M{cx-8.6},{cy} Q{cx-8},{cy-9} {cx+1},{cy-8.8} Q{cx+9.5},{cy-8} {cx+8.8},{cy+3} "
                 f"Q{cx+4},{cy-3} {cx-1},{cy-4} Q{cx-6},{cy-3} {cx-8.6},{cy} Z", fill=silver))


def hair_teen(cx, cy):
    """Short hair under a cap worn backwards."""
    cap = "#2f6fd0"
    return (path(f"M{cx-8.4},{cy-1} Q{cx-7},{cy-6} {cx-3},{cy-6} L{cx-3},{cy-2} Z", fill="#6a3a1e") +
            path(f"M{cx-8.8},{cy-2.5} Q{cx-8},{cy-11} {cx+1},{cy-10.5} Q{cx+9.5},{cy-10} {cx+8.8},{cy-2.5} Z", fill=cap) +
            rect(cx + 6, cy - 4.5, 7, 2.6, darker(cap, 0.8), rx=1.2))


def hair_family(cx, cy):
    """Curly hair: a parent out with the family."""
    curls = "#5a3420"
    return "".join(circle(cx + dx, cy + dy, 3.4, curls, sw=0.9)
                   for dx, dy in [(-7, -4), (-4, -8), (1, -9.5), (6, -8), (8.5, -3), (9, 2), (7.5, 6)])


def hair_business(cx, cy):
    """Neatly parted dark hair."""
    return path(f"M{cx-8.6},{cy-1.5} Q{cx-8},{cy-10} {cx+1},{cy-10} Q{cx+9.6},{cy-9.4} {cx+8.6},{cy+1.5} "
                f"L{cx+6},{cy-3.5} Q{cx-1},{cy-7.5} {cx-8.6},{cy-1.5} Z", fill="#2a2226")


# Picture folders: the two group types the pre-loader names, and every graphicType of the customer
# configuration.
kLooks = {
    "old_male": TCustomerLook("old_male", "#6a5d52", "#f1c4a0", hair_old_male),
    "young_female": TCustomerLook("young_female", "#3d4a6a", "#f7d3b2", hair_young_female, lashes=True),
    "regular": TCustomerLook("regular", "#35506e", "#e9b98f", hair_young_male),
    "elder": TCustomerLook("elder", "#7a5a7a", "#f3cdb0", hair_old_female, lashes=True),
    "teen": TCustomerLook("teen", "#4a5a7a", "#f0c09a", hair_teen),
    "family": TCustomerLook("family", "#5a6a4a", "#d9a27a", hair_family, lashes=True),
    "business": TCustomerLook("business", "#2e3038", "#f2c6a2", hair_business, tie=True),
}


def customer_body(look, shirt, seated, mood, arms, phase=0, blink=False, bob=0):
    """One customer picture in a 40 x 56 cell, facing left. Seated figures have no legs."""
    parts = []
    top = (25 if seated else 21) + bob
    cy = top - 8
    if not seated:
        stomp = 2 if (arms == "fists" and phase % 2) else 0
        parts += [limb(16, 39 + bob, 15, 50 - stomp, look.trousers, 5), limb(24, 39 + bob, 24, 50, look.trousers, 5),
                  ellipse(13.5, 51.5 - stomp, 4, 2.3, "#3b3330"), ellipse(22.5, 51.5, 4, 2.3, "#3b3330")]
    (lx, ly), (rx, ry) = hand_points(arms, top, phase)
    parts.append(limb(28, top + 3, rx, ry, darker(shirt, 0.85)))
    parts.append(circle(rx, ry, 2.6, look.skin))
    parts.append(rect(11, top, 18, 19 if not seated else 18, shirt, rx=6))
    parts.append(path(f"M16,{top+0.5} L20,{top+4} L24,{top+0.5}", stroke=lighter(shirt, 0.6), sw=1.6))
    if look.lashes:
        parts.append(circle(20, top + 9, 1.3, lighter(shirt, 0.7), stroke="none"))
    if look.tie:
        parts.append(polygon([(19, top + 2), (21, top + 2), (22, top + 12), (20, top + 14.5), (18, top + 12)], "#2e3038", sw=0.8))
    parts.append(limb(12, top + 3, lx, ly, shirt))
    parts.append(circle(lx, ly, 2.6, look.skin))
    if arms == "eat":
        fx, fy = lx, ly
        parts.append(line(fx - 1, fy - 1, fx - 4, fy - 6, stroke="#9aa0a8", sw=1.4))
    if arms == "fork":
        parts.append(line(lx, ly, lx - 1, ly - 7, stroke="#9aa0a8", sw=1.4) + line(rx, ry, rx + 1, ry - 7, stroke="#9aa0a8", sw=1.4))
    parts.append(face(20, cy, mood, blink, look.skin, look.lashes))
    parts.append(look.draw_hair(20, cy))
    return "".join(parts)


kStandReg = (20, 30)
kCustomerCell = (40, 56)

# The standing poses show only in the queue by the door (and under the pointer), where groups
# stand 40 px apart and each heart row lies 50 px above its group's point, beginning 10 px left of
# it. So a standing figure is drawn small, left of its heart row, in the 40 px from the row's top
# down: -44..-12, -59..-21 px from the group's point. The frame is the hit rectangle (in sheet
# pixels, 1.5 a unit): its registration point keeps it from reaching up into the figure of the
# group behind, which is looked for after this one.
kQueueFigureReg = (30, 38)
kQueueFigureScale = 0.40
kQueueFigureBox = (4, 3.6, 23, 25.2)  # cell units: where the small figure stands
kStandingBounds = (6, -2, 34, 54)     # cell units: what a standing figure covers at full size, hair included
kQueueFigureSmoke = (13.8, 21.8)      # cell units: 27 px above the group's point, on the figure

# Every frame of a customer sheet: (seated, mood, arms, phase, blink, bob); the script plays them by number.
kCustomerFrames = [
    (False, "happy", "down", 0, False, 0),     # 1 stand
    (False, "happy", "down", 0, True, 0),      # 2 stand, blink
    (False, "unhappy", "down", 0, False, 0),   # 3 unhappy
    (False, "mad", "fists", 0, False, 0),      # 4 mad
    (False, "mad", "fists", 1, False, 0),      # 5 mad, stamping
    (False, "cheer", "wave", 0, False, 0),     # 6 rollover
    (False, "cheer", "wave", 1, False, -1),    # 7 rollover
    (True, "neutral", "menu", 0, False, 0),    # 8 reading the menu
    (True, "neutral", "menu", 0, True, 0),     # 9 reading, blink
    (True, "open", "up", 0, False, 0),         # 10 calling the waiter
    (True, "open", "up", 1, False, -1),        # 11 calling
    (True, "happy", "down", 0, False, 0),      # 12 seated idle
    (True, "happy", "down", 0, True, 0),       # 13 seated idle, blink
    (True, "happy", "eat", 0, False, 0),       # 14 eating
    (True, "happy", "eat", 1, False, 0),       # 15 eating
    (True, "cheer", "cheer", 0, False, -2),    # 16 delighted
    (True, "cheer", "cheer", 1, False, 0),     # 17 delighted
    (True, "happy", "bye", 0, False, 0),       # 18 waving goodbye
    (True, "happy", "bye", 1, False, 0),       # 19 waving goodbye
    (True, "mad", "fists", 0, False, -2),      # 20 storming off
    (True, "mad", "fists", 1, False, 0),       # 21 storming off
    (True, "mad", "cross", 0, False, 0),       # 22 angry
    (True, "mad", "cross", 0, True, 0),        # 23 angry, eyes shut
    (True, "happy", "drink", 0, False, 0),     # 24 cup down
    (True, "happy", "drink", 1, False, 0),     # 25 sipping
    (True, "open", "fork", 0, False, 0),       # 26 waiting for the food
    (True, "cheer", "fork", 1, False, -1),     # 27 waiting for the food
]

kCustomerScript = """function Stand()
    delay(250);
    while true do frames{1,1,1,1,1,1,1,1,1,1,2}; end
end
function StandUnhappy()
    delay(500);
    while true do frames{3,3,3,2}; end
end
function StandMad()
    delay(180);
    while true do frames{4,5}; end
end
function StandRollover()
    delay(200);
    while true do frames{6,7}; end
end
function ReadMenu()
    delay(350);
    while true do frames{8,8,8,8,8,9}; end
end
function CallWaiter()
    delay(280);
    while true do frames{10,11}; end
end
function Idle()
    delay(300);
    while true do frames{12,12,12,12,12,12,12,13}; end
end
function Eat()
    delay(220);
    while true do frames{14,15}; end
end
function Leave1()
    delay(180);
    while true do frames{16,17}; end
end
function Leave2()
    delay(260);
    while true do frames{18,19}; end
end
function Ditch1()
    delay(160);
    while true do frames{20,21}; end
end
function SitAngry()
    delay(300);
    while true do frames{22,22,22,23}; end
end
function Drink()
    delay(300);
    frames{24,25,25,25,25,25,24};
end
function PreFood()
    delay(240);
    while true do frames{26,27}; end
end
function DoAnim()
    Stand();
end
"""


def queue_figure(body):
    """A standing figure made small and moved into the queue figure's box."""
    x0, y0, x1, y1 = kStandingBounds
    bx0, by0, bx1, by1 = kQueueFigureBox
    s = kQueueFigureScale
    dx = (bx0 + bx1) / 2 - (x0 + x1) / 2 * s
    dy = by1 - y1 * s
    return group(body, dx=dx, dy=dy, scale_x=s, scale_y=s)


def customer_anchors(seated, arms, phase, bob):
    top = (25 if seated else 21) + bob
    if not seated:
        # A heart gained in the queue grows over the small figure (its picture reaches 30 px above
        # the anchor and 6 below), not into the heart row of the group behind.
        return {"smoke": kQueueFigureSmoke}
    anchors = {"smoke": (22, top - 22)}
    if seated:
        anchors["legs"] = (13, top + 18)
    if arms == "menu":
        anchors["menu"] = (6, top + 6)
    if arms == "drink":
        anchors["cup"] = hand_points(arms, top, phase)[0]
    return anchors


def customer_animation(type_name, shirt):
    look = kLooks[type_name]
    frames = []
    for seated, mood, arms, phase, blink, bob in kCustomerFrames:
        body = customer_body(look, shirt, seated, mood, arms, phase, blink, bob)
        anchors = customer_anchors(seated, arms, phase, bob)
        if seated:
            frames.append(TFrame(body, anchors))
        else:
            frames.append(TFrame(queue_figure(body), anchors, reg=kQueueFigureReg))
    return TAnimation(f"customers/{type_name}", *kCustomerCell, kStandReg, frames, kCustomerScript,
                      scale=kSheetScale, anchor_scale=kScreenScale)


def sit_legs(type_name, shirt):
    """The legs of a seated customer, reaching to the left under the table."""
    look = kLooks[type_name]
    return (limb(19, 4, 7, 5, look.trousers, 5) + limb(7, 5, 6, 12, look.trousers, 5) +
            limb(20, 6, 10, 8, darker(look.trousers, 0.85), 5) + limb(10, 8, 10, 13, darker(look.trousers, 0.85), 5) +
            ellipse(4, 13.5, 3.6, 2, "#3b3330") + ellipse(8.5, 14, 3.6, 2, "#3b3330"))


# --- the waitress -------------------------------------------------------------------------------

kDress = "#2aa39a"
kApron = "#fdfbf4"
kHairRed = "#b5462c"
kWaitressCell = (40, 64)
kWaitressReg = (20, 60)


def waitress_head(view, blink=False, mood="happy"):
    cx, cy = 20, 12
    if view == "back":
        return (circle(cx, cy, 8.5, kHairRed) + circle(cx, cy - 7.5, 4, kHairRed) +
                path(f"M{cx-3},{cy+6} Q{cx},{cy+8} {cx+3},{cy+6}", stroke=darker(kHairRed), sw=1))
    if view == "side":
        return waitress_side_head(cx, cy, blink)
    parts = [circle(cx, cy - 8, 4, kHairRed), circle(cx, cy, 8.5, kSkin)]
    ex1, ex2, ey = cx - 3, cx + 3, cy
    if blink:
        parts += [line(ex1 - 1.2, ey, ex1 + 1.2, ey), line(ex2 - 1.2, ey, ex2 + 1.2, ey)]
    else:
        parts += [circle(ex1, ey, 1.3, kOutline, stroke="none"), circle(ex2, ey, 1.3, kOutline, stroke="none"),
                  line(ex1 - 1.1, ey - 0.7, ex1 - 2.1, ey - 1.7, sw=0.8), line(ex2 + 1.1, ey - 0.7, ex2 + 2.1, ey - 1.7, sw=0.8)]
    parts.append(path(f"M{cx-2.6},{cy+3.6} Q{cx},{cy+6.2} {cx+2.6},{cy+3.6}", fill="#9c3b32"))
    parts.append(circle(cx - 5, cy + 3, 1.5, kCheek, stroke="none", opacity=0.7))
    parts.append(circle(cx + 5, cy + 3, 1.5, kCheek, stroke="none", opacity=0.7))
    parts.append(path(f"M{cx-8.6},{cy-1} Q{cx-7},{cy-9.5} {cx+1},{cy-9.2} Q{cx+9},{cy-9} {cx+8.7},{cy} "
                      f"Q{cx+4},{cy-5.5} {cx-1},{cy-5.2} Q{cx-5},{cy-4.5} {cx-8.6},{cy-1} Z", fill=kHairRed))
    return "".join(parts)


def waitress_side_head(cx, cy, blink):
    """Her head in profile, looking to the right; the bun and most of the hair at the back."""
    parts = [circle(cx - 7, cy - 5, 3.8, kHairRed), circle(cx, cy, 8.5, kSkin),
             circle(cx + 8.2, cy + 1.4, 1.4, kSkin, sw=0.9)]
    ex, ey = cx + 4.5, cy - 0.5
    if blink:
        parts.append(line(ex - 1.2, ey, ex + 1.2, ey))
    else:
        parts += [circle(ex, ey, 1.3, kOutline, stroke="none"), line(ex + 1.1, ey - 0.7, ex + 2.1, ey - 1.7, sw=0.8)]
    parts.append(path(f"M{cx+2.5},{cy+4.4} Q{cx+4.6},{cy+6} {cx+6.6},{cy+4.2}", fill="#9c3b32"))
    parts.append(circle(cx + 2, cy + 2.8, 1.5, kCheek, stroke="none", opacity=0.7))
    parts.append(path(f"M{cx+8},{cy-3} Q{cx+4},{cy-10} {cx-2},{cy-9.5} Q{cx-9.5},{cy-8} {cx-8.6},{cy+3} "
                      f"Q{cx-6},{cy+6.5} {cx-3},{cy+4} Q{cx-4},{cy-2} {cx+1},{cy-4.6} Q{cx+5},{cy-5.2} {cx+8},{cy-3} Z",
                      fill=kHairRed))
    return "".join(parts)


def waitress_upper(view, hands, phase, blink=False):
    """Head, torso and arms above the waist (the waist is at y 38). hands: 0, 1 or 2 items held."""
    parts = []
    swing = (2 if phase % 2 else -2) if hands == 0 else 0
    if view == "side":
        back_hand = (17 - swing, 36) if hands == 0 else (29, 31)
        front_hand = (23 + swing, 36) if hands < 2 else (32, 30)
        if hands >= 1:
            front_hand = (32, 31)
            back_hand = (17 - swing, 36) if hands == 1 else (29, 30)
        parts.append(limb(20, 24, *back_hand, darker(kDress, 0.8)))
        parts.append(circle(*back_hand, 2.6, kSkin))
        parts.append(rect(14, 21, 13, 18, kDress, rx=5))
        parts.append(rect(19, 27, 8, 11, kApron, rx=2, sw=0.8))
        parts.append(limb(21, 24, *front_hand, kDress))
        parts.append(circle(*front_hand, 2.6, kSkin))
    else:
        if hands == 0:
            lh, rh = (9 + swing, 36), (31 - swing, 36)
        elif hands == 1:
            lh, rh = (10, 36), (30, 30)
        else:
            lh, rh = (10, 30), (30, 30)
        if view == "back":
            lh, rh = (lh[0], lh[1] - 1), (rh[0], rh[1] - 1)
        parts.append(rect(11, 21, 18, 18, kDress, rx=6))
        if view == "front":
            parts.append(rect(14, 26, 12, 12, kApron, rx=2, sw=0.8))
            parts.append(path("M16,22 L20,25 L24,22", stroke=kApron, sw=1.4))
        else:
            parts.append(path("M15,26 L20,30 L25,26", stroke=kApron, sw=1.2))
        parts.append(limb(12, 24, *lh, kDress))
        parts.append(limb(28, 24, *rh, kDress))
        parts.append(circle(*lh, 2.6, kSkin))
        parts.append(circle(*rh, 2.6, kSkin))
    parts.append(waitress_head(view, blink))
    return "".join(parts)


def waitress_lower(view, phase):
    """Skirt, legs and shoes below the waist (the feet are at y 60)."""
    step = [0, 3, 0, -3][phase % 4]
    parts = []
    if view == "side":
        back = (20 - step, 57)
        front = (20 + step, 57)
        parts.append(limb(20, 44, *back, darker(kSkin, 0.9), 3.4))
        parts.append(ellipse(back[0] + 1.5, 59, 3.2, 1.8, "#7a2430"))
        parts.append(limb(20, 44, *front, kSkin, 3.4))
        parts.append(ellipse(front[0] + 1.5, 59, 3.2, 1.8, "#a83242"))
        parts.append(path("M13,37 L27,37 L29,47 L11,47 Z", fill=kDress))
    else:
        lift_l = max(0, step)
        lift_r = max(0, -step)
        parts.append(limb(16, 44, 16, 57 - lift_l, kSkin, 3.4))
        parts.append(limb(24, 44, 24, 57 - lift_r, kSkin, 3.4))
        parts.append(ellipse(16, 59 - lift_l, 3.2, 1.8, "#a83242"))
        parts.append(ellipse(24, 59 - lift_r, 3.2, 1.8, "#a83242"))
        parts.append(path("M11,37 L29,37 L31,47 L9,47 Z", fill=kDress))
        if view == "front":
            parts.append(path("M14,37 L26,37 L26.5,44 L13.5,44 Z", fill=kApron, sw=0.8))
    return "".join(parts)


def waitress_hand_anchors(view, hands):
    if hands == 0:
        return {}
    if view == "side":
        return {"hand1": (34, 27), "hand2": (28, 26)} if hands == 2 else {"hand1": (34, 27)}
    if hands == 1:
        return {"hand1": (31, 26)}
    return {"hand1": (31, 26), "hand2": (9, 26)}


kUpperFrames = [  # (view, hands, phase, blink)
    ("front", 0, 0, False), ("front", 0, 1, False),   # 1-2 walking forward
    ("side", 0, 0, False), ("side", 0, 1, False),     # 3-4 walking sideways
    ("back", 0, 0, False), ("back", 0, 1, False),     # 5-6 walking away
    ("front", 1, 0, False), ("front", 1, 1, False),   # 7-8 one item
    ("side", 1, 0, False), ("side", 1, 1, False),     # 9-10
    ("back", 1, 0, False), ("back", 1, 1, False),     # 11-12
    ("front", 2, 0, False), ("front", 2, 1, False),   # 13-14 two items
    ("side", 2, 0, False), ("side", 2, 1, False),     # 15-16
    ("back", 2, 0, False), ("back", 2, 1, False),     # 17-18
    ("front", 0, 2, False), ("front", 0, 2, True),    # 19-20 standing
    ("side", 0, 2, False), ("back", 0, 2, False),     # 21-22
]

kUpperScript = """function ForwardUpper() delay(130); while true do frames{1,2}; end end
function SideUpper() delay(130); while true do frames{3,4}; end end
function BackwardUpper() delay(130); while true do frames{5,6}; end end
function OneHandForwardUpper() delay(130); while true do frames{7,8}; end end
function OneHandSideUpper() delay(130); while true do frames{9,10}; end end
function OneHandBackwardUpper() delay(130); while true do frames{11,12}; end end
function TwoHandForwardUpper() delay(130); while true do frames{13,14}; end end
function TwoHandSideUpper() delay(130); while true do frames{15,16}; end end
function TwoHandBackwardUpper() delay(130); while true do frames{17,18}; end end
function IdleForwardUpper() delay(250); while true do frames{19,19,19,19,19,19,19,19,19,20}; end end
function IdleSideUpper() delay(250); while true do frames{21}; end end
function IdleBackwardUpper() delay(250); while true do frames{22}; end end
function DoAnim() IdleForwardUpper(); end
"""

kLowerFrames = [("front", 1), ("front", 3), ("side", 1), ("side", 0), ("side", 3), ("side", 0),
                ("back", 1), ("back", 3), ("front", 0)]

kLowerScript = """function ForwardLower() delay(130); while true do frames{1,2}; end end
function SideLower() delay(110); while true do frames{3,4,5,6}; end end
function BackwardLower() delay(130); while true do frames{7,8}; end end
function IdleForwardLower() delay(500); while true do frames{9}; end end
function DoAnim() IdleForwardLower(); end
"""


def waitress_upper_animation():
    frames = [TFrame(waitress_upper(v, h, p, b), waitress_hand_anchors(v, h)) for v, h, p, b in kUpperFrames]
    return TAnimation("mabo/upper", *kWaitressCell, kWaitressReg, frames, kUpperScript,
                      scale=kSheetScale, anchor_scale=kScreenScale)


def waitress_lower_animation():
    frames = [TFrame(waitress_lower(v, p)) for v, p in kLowerFrames]
    return TAnimation("mabo/lower", *kWaitressCell, kWaitressReg, frames, kLowerScript,
                      scale=kSheetScale, anchor_scale=kScreenScale)


def waitress_idle_frame(kind, phase):
    """Whole-body idle pictures: looking at the watch, stretching, waving."""
    legs = waitress_lower("front", 0)
    head = waitress_head("front", blink=(kind == 1 and phase == 1))
    torso = rect(11, 21, 18, 18, kDress, rx=6) + rect(14, 26, 12, 12, kApron, rx=2, sw=0.8)
    if kind == 0:
        arms = (limb(12, 24, 15, 30, kDress) + limb(15, 30, 22 + phase, 28, kDress) + circle(22 + phase, 28, 2.6, kSkin) +
                rect(20 + phase, 26.5, 3.5, 3, "#f5d24a", sw=0.8) + limb(28, 24, 31, 36, kDress) + circle(31, 36, 2.6, kSkin))
    elif kind == 1:
        up = 2 * phase
        arms = (limb(12, 24, 7, 10 - up, kDress) + circle(7, 10 - up, 2.6, kSkin) +
                limb(28, 24, 33, 10 - up, kDress) + circle(33, 10 - up, 2.6, kSkin))
    else:
        arms = (limb(12, 24, 9, 36, kDress) + circle(9, 36, 2.6, kSkin) +
                limb(28, 24, 34 + 2 * phase, 8, kDress) + circle(34 + 2 * phase, 8, 2.6, kSkin))
    return legs + torso + arms + head


kIdleScript = """function Idle1() delay(220); frames{1,2,1,2,1,2,1}; end
function Idle2() delay(260); frames{3,4,3,4,3}; end
function Idle3() delay(200); frames{5,6,5,6,5,6}; end
function DoAnim() Idle1(); end
"""


def waitress_idle_animation():
    frames = [TFrame(waitress_idle_frame(k, p)) for k in range(3) for p in range(2)]
    return TAnimation("mabo/idle", *kWaitressCell, kWaitressReg, frames, kIdleScript,
                      scale=kSheetScale, anchor_scale=kScreenScale)


# --- the cook -------------------------------------------------------------------------------------

kCookCell = (64, 60)
kCookReg = (32, 58)


def cook_frame(action, phase):
    """The cook from the waist up behind the counter, with his tall hat."""
    parts = [rect(18, 32, 28, 28, "#ffffff", rx=8),
             path("M26,34 L32,40 L38,34", stroke="#d8d8d8", sw=1.4),
             circle(32, 44, 1.4, "#c03030", stroke="none"), circle(32, 50, 1.4, "#c03030", stroke="none")]
    cx, cy = 32, 24
    parts.append(circle(cx, cy, 9, "#eeb98e"))
    parts.append(rect(23, 4, 18, 12, "#ffffff", rx=4) + ellipse(26, 6, 5, 4.5, "#ffffff") +
                 ellipse(38, 6, 5, 4.5, "#ffffff") + ellipse(32, 3.5, 5.5, 4.5, "#ffffff") +
                 rect(23, 13, 18, 5, "#f0f0f0", rx=1.5))
    parts.append(circle(cx - 3.2, cy - 1, 1.2, kOutline, stroke="none") + circle(cx + 3.2, cy - 1, 1.2, kOutline, stroke="none"))
    parts.append(path(f"M{cx-6},{cy+4} Q{cx-3},{cy+1.5} {cx},{cy+3.6} Q{cx+3},{cy+1.5} {cx+6},{cy+4}", fill="#5a3a28", stroke="#5a3a28"))
    parts.append(circle(cx, cy + 1.5, 1.8, "#eeb98e", sw=0.9))
    if action == "chop":
        knife_y = 40 if phase == 0 else 48
        parts.append(rect(6, 52, 22, 6, "#c99a62", rx=1.5))
        parts.append(limb(20, 36, 14, knife_y, "#ffffff") + circle(14, knife_y, 2.8, "#eeb98e"))
        parts.append(polygon([(12, knife_y - 1), (4, knife_y + 1), (4, knife_y + 4), (12, knife_y + 2)], "#c8ccd2"))
        parts.append(circle(10, 51, 2.2, "#e04a3a", sw=0.8) + circle(17, 51.5, 2, "#4aa04a", sw=0.8))
        parts.append(limb(44, 36, 48, 50, "#ffffff") + circle(48, 50, 2.8, "#eeb98e"))
    elif action == "fry":
        tilt = -6 if phase == 0 else 4
        parts.append(limb(44, 36, 50, 46, "#ffffff") + circle(50, 46, 2.8, "#eeb98e"))
        parts.append(group(ellipse(0, 0, 9, 3, "#3a3a40") + line(8, 0, 16, 0, stroke="#3a3a40", sw=2.6) +
                           circle(-3, -2.5, 1.6, "#f0c040", sw=0.7) + circle(3, -3, 1.6, "#e06030", sw=0.7),
                           dx=42 - 16, dy=48, rotate=tilt))
        parts.append(limb(20, 36, 16, 44, "#ffffff") + circle(16, 44, 2.8, "#eeb98e"))
        if phase == 1:
            parts.append(polygon([(22, 42), (25, 34), (27, 40), (30, 33), (32, 42)], "#ffb030", sw=0.8))
    else:
        parts.append(limb(20, 36, 16, 50, "#ffffff") + circle(16, 50, 2.8, "#eeb98e"))
        parts.append(limb(44, 36, 48, 50, "#ffffff") + circle(48, 50, 2.8, "#eeb98e"))
    return "".join(parts)


kCookScript = """function Chop() delay(140); frames{2,3,2,3,2,3,2,3,1}; end
function StirFry() delay(160); frames{4,5,4,5,4,5,4,5,1}; end
function DoAnim() delay(200); frames{1}; end
"""


def cook_animation():
    frames = [TFrame(cook_frame("rest", 0), {"stove": (74, 54)}), TFrame(cook_frame("chop", 0)),
              TFrame(cook_frame("chop", 1)), TFrame(cook_frame("fry", 0)), TFrame(cook_frame("fry", 1))]
    return TAnimation("cook/cook", *kCookCell, kCookReg, frames, kCookScript)


def stove():
    """A small stove with a glowing burner and a pot, drawn beside the cook."""
    return (rect(2, 10, 40, 22, "#9aa3ad", rx=3) + rect(4, 13, 36, 6, "#7b848e", rx=2, sw=0.8) +
            ellipse(14, 10, 8, 2.6, "#3a3a40") + ellipse(14, 9.6, 6, 1.6, "#ff7a30", stroke="none") +
            rect(25, 2, 13, 8, "#b84a3a", rx=2) + ellipse(31.5, 2, 7, 1.8, "#d0604a") +
            circle(10, 24, 2, "#30343a", sw=0.8) + circle(20, 24, 2, "#30343a", sw=0.8) + circle(30, 24, 2, "#30343a", sw=0.8))


# --- the mime ---------------------------------------------------------------------------------------

kMimeCell = (48, 80)
kMimeReg = (24, 78)


def mime_frame(phase):
    """The mime at the door: striped shirt, white face, pressing an invisible wall."""
    parts = [limb(20, 52, 18, 74, "#2a2a30", 5), limb(28, 52, 30, 74, "#2a2a30", 5),
             ellipse(16, 76, 4.5, 2.4, "#1a1a1e"), ellipse(32, 76, 4.5, 2.4, "#1a1a1e")]
    torso = rect(14, 30, 20, 24, "#ffffff", rx=6)
    stripes = "".join(rect(14.6, 33 + 5 * i, 18.8, 2.2, "#2a2a30", stroke="none") for i in range(4))
    wall_x = 6 - (phase % 2) * 2
    hand_y = 30 - 4 * ((phase // 2) % 2)
    parts += [torso, stripes,
              limb(16, 34, wall_x, hand_y, "#ffffff") + circle(wall_x, hand_y, 2.8, "#ffffff"),
              limb(32, 34, wall_x + 4, hand_y + 14, "#ffffff") + circle(wall_x + 4, hand_y + 14, 2.8, "#ffffff")]
    cx, cy = 24, 20
    parts.append(circle(cx, cy, 9.5, "#fbfbfb"))
    parts.append(line(cx - 4.5, cy - 4.5, cx - 4.5, cy - 0.5, sw=1.0) + line(cx + 3, cy - 4.5, cx + 3, cy - 0.5, sw=1.0))
    parts.append(circle(cx - 4.5, cy - 1, 1.2, kOutline, stroke="none") + circle(cx + 3, cy - 1, 1.2, kOutline, stroke="none"))
    parts.append(ellipse(cx - 1, cy + 5, 2.4, 1.4, "#d02a3a", sw=0.8))
    parts.append(rect(cx - 9, cy - 14, 18, 4, "#2a2a30", rx=1.5) + rect(cx - 6, cy - 20, 12, 7, "#2a2a30", rx=2) +
                 rect(cx - 6, cy - 16.5, 12, 2, "#d02a3a", stroke="none"))
    return "".join(parts)


kMimeScript = """function DoAnim()
    delay(220);
    while true do frames{1,2,1,2,3,4,3,4}; pause(600); end
end
"""


def mime_animation():
    return TAnimation("people/mime", *kMimeCell, kMimeReg, [TFrame(mime_frame(p)) for p in range(4)], kMimeScript)


kMimeIconCell = (40, 40)


def mime_icon_frame(phase):
    cx, cy = 20, 22
    return (circle(cx, cy, 13, "#fbfbfb") + line(cx - 6, cy - 6, cx - 6, cy - 1, sw=1.1) + line(cx + 4, cy - 6, cx + 4, cy - 1, sw=1.1) +
            circle(cx - 6, cy - 1 + phase, 1.4, kOutline, stroke="none") + circle(cx + 4, cy - 1 + phase, 1.4, kOutline, stroke="none") +
            ellipse(cx - 1, cy + 7, 3, 1.6 + phase, "#d02a3a", sw=0.8) +
            rect(cx - 12, cy - 17, 24, 5, "#2a2a30", rx=2) + rect(cx - 8, cy - 24, 16, 8, "#2a2a30", rx=2))


kMimeIconScript = """function DoAnim()
    delay(300);
    while true do frames{1,1,1,2}; end
end
"""


def mime_icon_animation():
    return TAnimation("ui/mime", *kMimeIconCell, (20, 20), [TFrame(mime_icon_frame(p)) for p in range(2)], kMimeIconScript)
