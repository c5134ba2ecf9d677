#!/usr/bin/env python3
"""artgen OUT_DIR WORK_DIR [--types a,b] : draws every picture and animation of the game into OUT_DIR.

Pictures are written as SVG into WORK_DIR and rendered to PNG with rsvg-convert; animation
descriptions (XML with their scripts) and the restaurant's upgrade description are written beside
their sprite sheets.
"""
import argparse
import os
import shutil
import sys

sys.dont_write_bytecode = True  # the generator runs from the source tree; leave no caches in it
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import furniture  # noqa: E402
import people  # noqa: E402
import restaurant  # noqa: E402
import ui  # noqa: E402
from svgkit import TOutput, group  # noqa: E402

kDefaultTypes = list(people.kLooks)
kUpgradeNames = ["table", "drinks", "podium", "maitred", "stereo", "shoes", "oven"]


def customers(out, types):
    for type_name in types:
        for colour, shirt in people.kColours:
            anim = people.customer_animation(type_name, shirt)
            out.animation(f"customers/{type_name}/{colour}/anim.xml", anim)
            out.picture(f"customers/{type_name}/{colour}/sit_legs", 24, 17, people.sit_legs(type_name, shirt), scale=1.0)
        # The reference description: its frames, anchors and script serve every colour; its own
        # image is the red sheet.
        reference = people.customer_animation(type_name, people.kColours[0][1])
        out.text_file(f"customers/{type_name}/anim.xml",
                      '<?xml version="1.0" encoding="utf-8"?>\n' + reference.description("red/anim.png"))


def staff(out):
    out.animation("mabo/upper.xml", people.waitress_upper_animation(), "upper.png")
    out.animation("mabo/lower.xml", people.waitress_lower_animation(), "lower.png")
    out.animation("mabo/idle.xml", people.waitress_idle_animation(), "idle.png")
    out.animation("cook/cook.xml", people.cook_animation(), "cook.png")
    out.picture("cook/stove", 44, 34, people.stove())
    out.animation("people/mime.xml", people.mime_animation(), "mime.png")
    out.animation("ui/mime.xml", people.mime_icon_animation(), "mime.png")


def tables(out):
    for seats in (2, 4, 6):
        anim = furniture.table_animation(seats)
        for folder in ("restaurants/diner/tables", "restaurants/tables"):
            out.animation(f"{folder}/{seats}top.xml", anim, f"{seats}top.png")
        w, h, body = furniture.dirt(seats)
        out.picture(f"furniture/dirt{seats}top", w, h, body)
    out.picture("restaurants/tableshadow", 72, 28, furniture.table_shadow())
    out.animation("furniture/chair.xml", furniture.chair_animation(), "chair.png")
    out.animation("ui/chairflags.xml", furniture.chairflags_animation(), "chairflags.png")
    for course in (1, 2, 3):
        anim = furniture.food_animation(course)
        out.animation(f"restaurants/diner/food/food{course}.xml", anim, f"food{course}.png")
        out.animation(f"restaurants/diner/food{course}.xml", anim, f"food{course}.png")


def stations(out):
    out.animation("furniture/ticketstation.xml", furniture.ticketstation_animation(), "ticketstation.png")
    out.animation("furniture/dishcart.xml", furniture.dishcart_animation(), "dishcart.png")
    for state, name in (("off", "drinkstation_off"), ("on", "drinkstation_on1"), ("glow", "drinkstation_on2")):
        out.picture(f"furniture/{name}", 64, 76, furniture.drink_station(state))
    out.picture("furniture/podium", 44, 56, furniture.podium())


def accessories(out):
    out.picture("accessories/tray", 40, 17, furniture.tray())
    # A clear pixel all round: drawn at 1.67 the heart row stays inside the queue's 40 px steps.
    out.picture("accessories/heart", 12, 12, furniture.heart(s=0.85))
    out.picture("accessories/menu_up", 20, 24, furniture.menu_up())
    out.picture("accessories/menu_down", 16, 12, furniture.menu_down())
    out.picture("accessories/customer_cup", 9, 11, group(furniture.customer_cup(), dy=1))
    out.picture("accessories/cup", 24, 22, furniture.drinks_item())
    out.picture("accessories/plates", 24, 18, furniture.dishes_item())
    out.picture("accessories/ticket", 14, 18, furniture.ticket_item())
    out.picture("ui/check", 20, 15, furniture.check_item())


def hud(out):
    out.picture("ui/tablenumber", 30, 30, ui.badge(30, 30, "#ffffff", ui.kPanelRed))
    out.picture("ui/tablenumberup", 30, 30, ui.badge(30, 30, "#fff4b0", "#e08a10", glow=True))
    out.picture("ui/traynumber", 17, 10, ui.tray_number())
    out.picture("ui/checkmark", 22, 22, ui.checkmark())
    out.picture("ui/staron", 32, 32, ui.star(True))
    out.picture("ui/staroff", 32, 32, ui.star(False))
    out.picture("ui/dollar", 28, 28, ui.dollar())
    out.picture("ui/clock", ui.kClockSize, ui.kClockSize, ui.clock_dial())
    out.picture("ui/fork_timer", 124, 36, ui.fork_timer())
    out.picture("ui/closed", ui.kClosedSignWidth, 52, ui.sign(ui.kClosedSignWidth, 52, "CLOSED", 11.5))
    out.picture("ui/closingtime", 380, 96, ui.banner(380, 96, "Closing time!", 36, "#9c62d4"))
    out.picture("ui/goalcompleted", 380, 90, ui.banner(380, 90, "Goal reached!", 36, "#48b060"))
    out.picture("ui/expertscore", 380, 90, ui.banner(380, 90, "Expert score!", 36, "#e08a10"))
    # Narrow enough that a box centred on any step of the tour stays on the screen.
    out.picture("ui/tutorialbox", 290, 170, ui.tutorial_box(290, 170))
    out.picture("ui/tutorialarrow", 48, 58, ui.tutorial_arrow())


def cursors(out):
    out.picture("cursor/arrow", 32, 32, ui.cursor_arrow())
    out.picture("cursor/open", 32, 32, ui.hand(True))
    out.picture("cursor/grab", 32, 32, ui.hand(False))
    out.picture("cursor/click", 32, 32, ui.hand(False, pointing=True))
    out.picture("cursor/click2", 32, 32, ui.hand(False, pressed=True, pointing=True))


def effects(out):
    out.animation("ui/angersmoke.xml", ui.angersmoke_animation(), "angersmoke.png")
    out.animation("ui/heartgrow.xml", ui.heartgrow_animation(), "heartgrow.png")
    out.animation("ui/foodpoof.xml", ui.foodpoof_animation(), "foodpoof.png")
    out.animation("ui/coinflip.xml", ui.coinflip_animation(), "coinflip.png")
    out.animation("ui/jar.xml", ui.jar_animation(), "jar.png")
    out.animation("ui/restaurantsparkle.xml", ui.sparkle_animation(), "restaurantsparkle.png")
    out.animation("ui/upgradeanim.xml", ui.upgradeanim_animation(), "upgradeanim.png")


def upgrades(out):
    for name, body in ui.offer_icons().items():
        out.picture(f"ui/upgrades/{name}", 120, 120, body)
    out.picture("ui/upgrades/select", 130, 130, ui.offer_select())
    for name, body in ui.doodles().items():
        out.picture(f"ui/doodles/doodle_{name}", 160, 120, body)


def diner(out):
    body, defs = restaurant.background()
    out.picture("restaurants/diner/background", restaurant.kWidth, restaurant.kHeight, body, defs=defs)
    frames = restaurant.overlay_frames()
    for i, (x, y, w, h, patch) in enumerate(frames, start=1):
        out.picture(f"restaurants/diner/frames/upgrade_{i:04d}", w, h, patch)
    out.text_file("restaurants/diner/upgrades.xml", restaurant.upgrades_description(frames))
    for i in range(len(restaurant.kBranches)):
        out.picture(f"restaurants/diner/sign{i + 1}", *restaurant.kSignSize, restaurant.branch_sign(i))


def screens(out):
    body, defs = ui.menu_background()
    out.picture("ui/screens/menubackground", 800, 600, body, defs=defs)
    out.picture("ui/screens/logo", 400, 150, ui.logo())
    w, h = ui.kLevelBoardSize
    out.picture("ui/screens/careerlevelbackground", w, h, ui.level_board(True))
    out.picture("ui/screens/levelbackground", w, h, ui.level_board(False))
    body, defs = ui.backdrop()
    out.picture("ui/screens/backdrop", 800, 600, body, defs=defs)
    out.picture("ui/screens/dim", 800, 600, ui.dim())
    for name, (w, h) in {"introbackground": (520, 400), "leveloverbackground": (540, 510), "dialog": (420, 370),
                         "submitdialog": (460, 400), "hiscorebackground": (490, 540), "upgradebackground": (700, 500)}.items():
        out.picture(f"ui/screens/{name}", w, h, ui.panel(w, h))
    # The high-score screen's side panels carry no title of their own.
    for name, (w, h) in {"sidepanel": (250, 420), "sidepanelsmall": (250, 300)}.items():
        out.picture(f"ui/screens/{name}", w, h, ui.panel(w, h, title_band=False))
    out.picture("ui/screens/editbox", 220, 30, ui.entry_box(220, 30))
    out.picture("ui/screens/nameeditbox", 404, 30, ui.entry_box(404, 30))
    out.picture("ui/screens/mabowin", 120, 150, ui.waitress_portrait(True))
    out.picture("ui/screens/mabolose", 120, 150, ui.waitress_portrait(False))
    out.picture("ui/screens/expert", 120, 120, ui.expert_stamp())
    for i in range(len(restaurant.kBranches)):
        body, defs = ui.restaurant_picture(i)
        out.picture(f"ui/screens/r{i + 1}", 150, 110, body, defs=defs)
    for state in ("normal", "hover", "down", "disabled"):
        out.picture(f"ui/buttons/button_{state}", 200, 52, ui.button(200, 52, state))
        out.picture(f"ui/buttons/small_{state}", 120, 40, ui.button(120, 40, state))
    for state in ("off", "on", "hover"):
        out.picture(f"ui/buttons/check_{state}", 32, 32, ui.checkbox(state))
    for direction in ("left", "right", "up", "down"):
        for state in ("normal", "hover", "down"):
            out.picture(f"ui/buttons/arrow{direction}_{state}", 36, 36, ui.arrow_button(direction, state))
    for on in (True, False):
        for state in ("normal", "hover", "down"):
            out.picture(f"ui/buttons/sound{'on' if on else 'off'}_{state}", 36, 36, ui.sound_button(on, state))


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("out")
    parser.add_argument("work")
    parser.add_argument("--types", default=",".join(kDefaultTypes), help="customer group picture folders")
    parser.add_argument("--rsvg", default=shutil.which("rsvg-convert") or "rsvg-convert")
    args = parser.parse_args()
    out = TOutput(args.out, args.rsvg)
    customers(out, [t for t in args.types.split(",") if t])
    staff(out)
    tables(out)
    stations(out)
    accessories(out)
    hud(out)
    cursors(out)
    effects(out)
    upgrades(out)
    diner(out)
    screens(out)
    out.render(args.work)
    return 0


if __name__ == "__main__":
    sys.exit(main())
