"""Tables, chairs, the stations, the food and the small things the waitress and customers carry."""
from svgkit import (TAnimation, TFrame, circle, ellipse, group, line, path, polygon, rect, kOutline)
from people import darker, lighter, kColours

kWood = "#b07a48"
kChrome = "#c9d0d8"
kCloth = "#fffaf0"
kTrim = "#d64a4a"
kChairColours = [c for _, c in kColours] + [kWood]  # colour 5: a chair of no colour

# Chair anchors of each table kind: vertical offsets down the left side; the right side mirrors
# them back up, so the anchors run chair1 top-left, down, then up the right (the layout's order).
kChairRows = {2: [0], 4: [-15, 15], 6: [-30, 0, 30]}
kChairDx = 35
kTableWidth = 52
kTableHeights = {2: 44, 4: 76, 6: 108}


def table_picture(seats):
    h = kTableHeights[seats]
    top_h = h - 20
    parts = [rect(10, h - 12, 4, 10, "#7a7f88", sw=1), rect(38, h - 12, 4, 10, "#7a7f88", sw=1),
             rect(6, 6, 40, top_h, kCloth, rx=5),
             rect(6, 6 + top_h - 2, 40, 7, kTrim, rx=2),
             rect(9, 9, 34, top_h - 8, "none", rx=3, stroke="#f0d8c8", sw=1.0)]
    for i in range(1, (top_h - 6) // 8):
        parts.append(line(9, 9 + i * 8, 43, 9 + i * 8, stroke="#f4e4d8", sw=0.8))
    parts.append(circle(26, 6 + top_h / 2 - 2, 3, "#f2d24a", sw=0.8))  # a little vase
    parts.append(path(f"M26,{6 + top_h / 2 - 5} q-1,-4 2,-6", stroke="#48a048", sw=1.2))
    return "".join(parts)


def table_anchors(seats):
    h = kTableHeights[seats]
    rx, ry = kTableWidth // 2, h // 2
    rows = kChairRows[seats]
    anchors = {}
    chair_offsets = [(-kChairDx, dy) for dy in rows] + [(kChairDx, dy) for dy in reversed(rows)]
    for i, (dx, dy) in enumerate(chair_offsets, start=1):
        anchors[f"chair{i}"] = (rx + dx, ry + dy)
    plate_offsets = [(-10, dy) for dy in rows] + [(10, dy) for dy in reversed(rows)]
    for i, (dx, dy) in enumerate(plate_offsets, start=1):
        anchors[f"plate{i}"] = (rx + dx, ry + dy - 4)
    top_row = rows[0]
    anchors["number"] = (rx, ry + top_row - 34)
    anchors["dirt"] = (rx, ry - 4)
    anchors["heart"] = (rx - 45, ry + top_row - 64)
    anchors["shadow"] = (rx, ry + 10)
    return anchors


def table_animation(seats):
    h = kTableHeights[seats]
    frame = TFrame(table_picture(seats), table_anchors(seats))
    return TAnimation(f"tables/{seats}top", kTableWidth, h, (kTableWidth // 2, h // 2), [frame],
                      "function DoAnim()\n    delay(60);\n    frames{1};\nend\n")


kChairCell = (26, 40)
kChairReg = (13, 26)


def chair_picture(colour):
    """A diner chair on the right of its table, facing left (the game mirrors the left ones)."""
    c = kChairColours[colour]
    return (rect(5, 28, 3, 10, "#7a7f88", sw=0.9) + rect(18, 28, 3, 10, "#7a7f88", sw=0.9) +
            rect(17, 4, 7, 26, c, rx=3) + rect(18.5, 6, 4, 21, lighter(c, 0.3), rx=2, stroke="none") +
            rect(2, 22, 21, 7, c, rx=3) + rect(3, 23, 19, 2.5, lighter(c, 0.35), rx=1, stroke="none"))


def chair_animation():
    frames = [TFrame(chair_picture(i)) for i in range(6)]
    frames[0].anchors = {"sit": (kChairReg[0] + 7, kChairReg[1] - 18), "flag": (kChairReg[0] + 8, kChairReg[1] - 34)}
    return TAnimation("furniture/chair", *kChairCell, kChairReg, frames,
                      "function DoAnim()\n    delay(60);\n    frames{1};\nend\n")


kFlagCell = (24, 24)
kFlagReg = (3, 22)


def flag_picture(colour):
    c = kColours[colour][1]
    return (line(3, 22, 3, 2, stroke="#6a5a50", sw=1.6) + polygon([(4, 2), (22, 3), (19, 9.5), (22, 16), (4, 17)], lighter(c, 0.55)) +
            polygon([(4, 2), (22, 3), (19, 9.5), (22, 16), (4, 17)], "none", stroke=darker(c, 0.9), sw=1.6) +
            circle(3, 2, 1.6, "#f2d24a", sw=0.8))


def chairflags_animation():
    frames = [TFrame(flag_picture(i)) for i in range(5)]
    frames[0].anchors = {"text": (kFlagReg[0] + 1, kFlagReg[1] - 19)}
    return TAnimation("ui/chairflags", *kFlagCell, kFlagReg, frames,
                      "function DoAnim()\n    delay(60);\n    frames{1};\nend\n")


def table_shadow():
    return ellipse(36, 14, 34, 12, "#000000", stroke="none")


def dirt(seats):
    h = kTableHeights[seats] - 24
    parts = []
    spots = [(6, 5), (18, 9), (10, 14), (23, 3), (4, 18), (20, 20), (12, 26), (24, 30), (7, 35), (17, 41),
             (22, 50), (8, 55), (15, 62), (24, 70), (6, 75)]
    for i, (x, y) in enumerate(s for s in spots if s[1] < h - 2):
        if i % 3 == 0:
            parts.append(ellipse(x + 2, y + 1, 4.5, 2.6, "#c89a6a", stroke="none", opacity=0.7))
        else:
            parts.append(circle(x + 2, y + 1, 1.2, "#8a6040", stroke="none"))
    parts.append(path(f"M4,{h/2} q6,-4 12,0 t10,0", stroke="#c07a50", sw=1.4, opacity=0.8))
    return 30, h, "".join(parts)


# --- food ---------------------------------------------------------------------------------------

kPlateCell = (22, 16)


def plate(course, eaten):
    """A plate with one of the three dishes, eaten from 0 (full) to 4 (empty)."""
    parts = [ellipse(11, 9, 10, 6, "#ffffff"), ellipse(11, 9, 7, 4, "none", stroke="#d8dde2", sw=0.8)]
    left = 4 - eaten
    if left <= 0:
        parts += [circle(8, 9, 0.9, "#b08050", stroke="none"), circle(13, 10, 0.8, "#b08050", stroke="none"),
                  line(13, 7, 18, 5, stroke="#9aa0a8", sw=1.2)]
        return "".join(parts)
    if course == 1:  # a burger with fries
        if left >= 2:
            parts.append(ellipse(9, 8, 5, 2.6, "#d89a48") + rect(4, 8, 10, 1.6, "#7a3e22", stroke="none") +
                         rect(4, 7.4, 10, 0.9, "#5ab04a", stroke="none"))
        elif left == 1:
            parts.append(ellipse(8, 9, 3, 1.8, "#d89a48"))
        for i in range(left + 1):
            parts.append(rect(14 + i * 1.3, 5 + (i % 2), 1.1, 5, "#f2c84a", stroke="#c09030", sw=0.4))
    elif course == 2:  # pancakes with syrup
        for i in range(left):
            parts.append(ellipse(11, 10 - i * 1.5, 6 - i * 0.4, 2.2, "#e0a85a", sw=0.8))
        parts.append(ellipse(11, 10 - left * 1.5 + 0.6, 3, 1, "#9a5a1a", stroke="none"))
        if left >= 3:
            parts.append(rect(10, 10 - left * 1.5 - 1.2, 2.2, 1.4, "#fff4a0", stroke="none"))
    else:  # a salad bowl
        leaves = [(7, 8, "#5ab04a"), (12, 7, "#7ac85a"), (15, 9, "#4a9a3a"), (10, 10, "#e04a3a"), (13, 11, "#f2c84a")]
        for x, y, c in leaves[:left + 1]:
            parts.append(ellipse(x, y, 2.6, 1.8, c, sw=0.6))
    return "".join(parts)


def food_animation(course):
    frames = [TFrame(plate(course, e)) for e in range(5)]
    return TAnimation(f"food{course}", *kPlateCell, (11, 9), frames,
                      "function DoAnim()\n    delay(60);\n    frames{1};\nend\n")


# --- stations -------------------------------------------------------------------------------------

kTicketCell = (48, 52)


def ticket_station(turn, glow):
    parts = []
    if glow:
        parts.append(circle(24, 20, 22, "#fff27a", stroke="none", opacity=0.85))
    parts += [rect(21, 30, 6, 18, "#8a8f98", sw=1), rect(12, 46, 24, 5, "#6a6f78", rx=2),
              circle(24, 20, 14, kChrome), circle(24, 20, 10, "#e9edf1", sw=0.8)]
    for i in range(6):
        a = (i * 60 + turn * 30)
        parts.append(group(rect(-3, -15, 6, 8, "#fffbe6", sw=0.8) + line(-2, -13, 2, -13, stroke="#9a9a9a", sw=0.6),
                           dx=24, dy=20, rotate=a))
    parts.append(circle(24, 20, 3, "#d64a4a"))
    return "".join(parts)


def ticketstation_animation():
    frames = [TFrame(ticket_station(0, True)), TFrame(ticket_station(1, False)), TFrame(ticket_station(2, False)),
              TFrame(ticket_station(0, False))]
    return TAnimation("furniture/ticketstation", *kTicketCell, (24, 26), frames,
                      "function DoAnim()\n    delay(90);\n    frames{2,3,2,3,4};\nend\n")


kCartCell = (60, 56)


def dish_cart(items, glow):
    parts = []
    if glow:
        parts.append(rect(1, 1, 58, 54, "#fff27a", rx=12, stroke="none", opacity=0.85))
    parts += [circle(12, 50, 4, "#3a3a40"), circle(48, 50, 4, "#3a3a40"),
              rect(6, 40, 48, 6, kChrome, rx=2), rect(6, 18, 48, 22, "#5d8fc2", rx=3),
              rect(9, 21, 42, 16, "#8cb6de", rx=2, sw=0.8), rect(50, 6, 4, 14, kChrome, sw=1)]
    stacks = {0: 0, 1: 1, 2: 3}[items]
    for s in range(stacks):
        x = 13 + s * 12
        for k in range(3):
            parts.append(ellipse(x + 4, 17 - k * 3, 6, 2, "#ffffff", sw=0.9))
        parts.append(circle(x + 2, 12, 1, "#b08050", stroke="none"))
    return "".join(parts)


def dishcart_animation():
    frames = [TFrame(dish_cart(i, g)) for i in range(3) for g in (False, True)]
    return TAnimation("furniture/dishcart", *kCartCell, (30, 28), frames,
                      "function DoAnim()\n    delay(60);\n    frames{1};\nend\n")


def drink_station(state):
    """A soda fountain: off (empty), on (drinks waiting) and the glow laid over the lit one."""
    if state == "glow":
        return (rect(2, 2, 60, 72, "#fff27a", rx=14, stroke="none", opacity=0.7) +
                circle(32, 20, 14, "#ffffff", stroke="none", opacity=0.6))
    lit = state == "on"
    body = "#d64a4a" if lit else "#a06a6a"
    parts = [rect(8, 8, 48, 58, body, rx=6), rect(12, 12, 40, 14, "#fff6d8" if lit else "#d8cfc0", rx=3),
             rect(14, 30, 36, 22, "#5a4a48", rx=3), rect(6, 62, 52, 8, "#8a8f98", rx=2)]
    parts.append(rect(18, 14, 28, 10, "#ffffff" if lit else "#e8e0d4", rx=2, stroke="none"))
    for i in range(3):
        parts.append(rect(19 + i * 10, 30, 5, 5, kChrome, sw=0.8))
    if lit:
        for i in range(3):
            x = 17 + i * 10
            parts.append(polygon([(x, 40), (x + 8, 40), (x + 7, 51), (x + 1, 51)], "#ffffff", sw=0.8) +
                         rect(x + 1.2, 43, 5.6, 7.4, ["#7a3a1a", "#f29a2a", "#c8324a"][i], stroke="none"))
        parts.append(circle(32, 19, 3, "#f2d24a", sw=0.8))
    return "".join(parts)


def podium():
    return (rect(6, 20, 32, 34, "#8a5a34", rx=3) + rect(9, 24, 26, 26, "#a8743e", rx=2, sw=0.8) +
            polygon([(2, 14), (42, 14), (38, 22), (6, 22)], "#6a4428") +
            rect(14, 8, 16, 6, "#fffaf0", rx=1, sw=0.8) + circle(32, 10, 3.2, "#f2c84a", sw=0.8) +
            rect(31, 6, 2, 1.6, "#8a8f98", stroke="none"))


# --- what the waitress and customers carry --------------------------------------------------------

def tray():
    return (ellipse(20, 10, 19, 6, kChrome) + ellipse(20, 9, 15, 4, "#e9edf1", stroke="none") +
            path("M8,9 Q20,-8 32,9 Z", fill="#dfe4ea") + circle(20, 0.5, 2, kChrome, sw=0.8))


def heart(cx=6, cy=6, s=1.0, fill="#e8374a"):
    d = (f"M{cx},{cy + 4.6 * s} C{cx - 7 * s},{cy - 0.5 * s} {cx - 4 * s},{cy - 6.5 * s} {cx},{cy - 2.6 * s} "
         f"C{cx + 4 * s},{cy - 6.5 * s} {cx + 7 * s},{cy - 0.5 * s} {cx},{cy + 4.6 * s} Z")
    return path(d, fill=fill) + ellipse(cx - 2.4 * s, cy - 2 * s, 1.3 * s, 0.9 * s, "#ffffff", stroke="none", opacity=0.7)


def menu_up():
    return (rect(2, 2, 16, 20, "#d64a4a", rx=2) + rect(4, 4, 12, 16, kCloth, rx=1, sw=0.8) +
            "".join(line(6, 8 + i * 3, 14, 8 + i * 3, stroke="#b0a090", sw=0.8) for i in range(4)))


def menu_down():
    return rect(1, 1, 14, 10, "#d64a4a", rx=2) + rect(4, 3, 8, 3, "#f2d24a", rx=1, stroke="none")


def customer_cup():
    return rect(1, 2, 7, 8, "#ffffff", rx=1.5, sw=0.9) + rect(2, 3, 5, 3, "#f29a2a", stroke="none") + line(4.5, 2, 6, -1, stroke="#d64a4a", sw=0.9)


def drinks_item():
    parts = [ellipse(12, 18, 11, 3, kChrome)]
    for i, c in enumerate(["#7a3a1a", "#f29a2a"]):
        x = 4 + i * 9
        parts.append(polygon([(x, 4), (x + 7, 4), (x + 6, 17), (x + 1, 17)], "#ffffff", sw=0.8) +
                     rect(x + 1.2, 7, 4.6, 9.5, c, stroke="none") + line(x + 5, 4, x + 7, 0, stroke="#d64a4a", sw=1))
    return "".join(parts)


def dishes_item():
    parts = []
    for k in range(3):
        parts.append(ellipse(12, 13 - k * 3.2, 11, 3.2, "#ffffff", sw=0.9))
    parts += [circle(9, 6, 1, "#b08050", stroke="none"), circle(14, 7, 0.9, "#c0402a", stroke="none"),
              line(14, 5, 21, 1, stroke="#9aa0a8", sw=1.2)]
    return "".join(parts)


def ticket_item():
    return (polygon([(1, 1), (13, 1), (13, 17), (10, 15), (7, 17), (4, 15), (1, 17)], "#fffbe6", sw=0.9) +
            "".join(line(3.5, 4 + i * 3, 10.5, 4 + i * 3, stroke="#6a8ac2", sw=0.8) for i in range(4)))


def check_item():
    return (rect(1, 4, 18, 10, "#3a3a40", rx=2) + rect(4, 1, 11, 10, "#fffbe6", rx=1, sw=0.8) +
            line(6, 4, 13, 4, stroke="#9a9a9a", sw=0.7) + line(6, 7, 11, 7, stroke="#9a9a9a", sw=0.7))
