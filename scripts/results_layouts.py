#!/usr/bin/env python3
"""Writes the results screen's layouts (/ui/game/results.txt, squad2.txt,
okButton.txt) and the tutorial hint's (/ui/menu/tutorial/tut_bubble.txt,
tut_popinfo_1..3.txt, tut_challenge.txt, tut_pointer_hand/target/arrow.txt)
from the tables below. Edit here, then run from the repository
root: scripts/results_layouts.py
"""
import json
import os

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
OUT = os.path.join(ROOT, "data", "data.bin", "ui", "game")
TUTORIAL = os.path.join(ROOT, "data", "data.bin", "ui", "menu", "tutorial")


def node(kind, name, x=0, y=0, w=10, h=10, children=None, align=None, **extra):
    body = {"name": name, "pos": {"x": x, "y": y}, "size": {"x": w, "y": h}}
    if align is not None:
        body["align"] = {"x": align[0], "y": align[1]}
    body.update(extra)
    out = {kind: body}
    if children:
        out["childs"] = children
    return out


def filler(name, x, y, w, h, rgba, children=None, **extra):
    col = {"x": rgba[0], "y": rgba[1], "z": rgba[2], "w": rgba[3]}
    return node("Filler", name, x, y, w, h, children, col=col, **extra)


def text(name, x, y, w, h, value="", font="Small"):
    return node("Text", name, x, y, w, h, **{"def": font, "text": value})


def sprite(name, x, y, w, h, frame, atlas="UI:Menu", children=None, **extra):
    return node("Sprite", name, x, y, w, h, children, atlas=atlas, frame=frame, **extra)


CROWN = (1, 0.85, 0.25, 1)


def pack(side):
    ax = 0 if side == 0 else 1
    px = 150 if side == 0 else -150
    colour = (0.35, 0.6, 0.95, 1) if side == 0 else (0.95, 0.45, 0.35, 1)
    # Dim places for the three crowns, so a side that took none still shows
    # what it played for; the crowns won (gold, as the battle's) grow over them.
    marks = [filler("SLOT_0%d" % i, -50 + 50 * i, -40, 44, 44, (0, 0, 0, 0.3)) for i in range(3)]
    marks += [filler("TROPHY_0%d" % i, -50 + 50 * i, -40, 40, 40, CROWN) for i in range(3)]
    marks.append(text("WINNER", 0, 40, 180, 40, "WINNER", "Title"))
    marks.append(text("DRAW", 0, 40, 180, 40, "Draw", "Title"))
    return node("Node", "PACK_0%d" % side, px, 150, 200, 220, [
        filler("POLENODE", 0, 0, 24, 220, (0.45, 0.3, 0.2, 1), [filler("FLAGFILL", 0, -60, 160, 90, colour)]),
    ] + marks, align=(ax, 0.5))


def card(i):
    return node("Node", "CARDNODE%d" % i, -385 + 110 * i, 0, 96, 120, [
        filler("CARDBG", 0, 0, 90, 110, (0.2, 0.3, 0.5, 1)),
        sprite("ART", 0, -10, 70, 70, 0, "UI:Cards"),
        filler("XP_BG", 0, 40, 88, 26, (0.1, 0.1, 0.15, 0.9)),
        filler("XP_BG2", 0, 40, 88, 26, (0.3, 0.3, 0.3, 0.9)),
        sprite("TROPH_ICON", -30, 40, 22, 22, 80),
        text("TROPHIES", 10, 40, 60, 22, "0"),
        node("Node", "PROGRESS", 0, 64, 84, 8),
    ])


RESULTS = {"childs": [node("Node", "BASE", 0, 0, 1334, 750, [
    node("Node", "BANNER0", 250, -150, 360, 240, align=(0, 0.5)),
    node("Node", "BANNER1", -250, -150, 360, 240, align=(1, 0.5)),
    pack(0), pack(1),
    node("Node", "OPPONENT_INFO", 0, -300, 600, 80, [
        text("INFO0", 0, -15, 400, 30, "", "Title"),
        text("INFO1", 0, 20, 400, 24),
        sprite("ICON", -230, -15, 40, 40, 0, children=[text("LEVEL", 0, 0, 40, 30, "", "Clan:Centre")]),
    ] + [filler("CROWN_%d" % i, 200 + 30 * i, 20, 22, 22, CROWN) for i in range(3)]),
    node("Node", "OPPONENT_INFO4", 0, -300, 600, 80, [text("INFO0", 0, 0, 400, 30, "", "Title")]),
    node("Node", "GOLDNODE", -220, -20, 220, 120, [
        filler("PILE", 0, -20, 80, 50, CROWN),
        filler("GOLD_ICON", -60, 30, 26, 26, CROWN),
        node("Node", "TEXTNODE", 0, 30, 200, 40, [text("TEXT_GOLD_LIMIT", 0, 0, 200, 30, "Gold limit reached")]),
        # Centred right of the coin, never under it.
        node("Text", "TEXT", 20, 30, 120, 30, col={"def": "Gold"}, **{"def": "Popup", "text": ""}),
    ]),
    node("Node", "CHESTNODE", 220, -20, 260, 140, [
        sprite("CHEST", 0, -20, 90, 80, 0),
        sprite("CHEST_FULL", 0, -20, 90, 80, 285),
        node("Node", "TEXTNODE", 0, 40, 260, 40, [text("TEXT", 0, 0, 260, 30)]),
    ]),
    node("Node", "NODE2V2", 0, -20, 200, 120, [
        sprite("BIGICON", 0, -20, 70, 70, 67),
        node("Node", "BONUSNODE", 0, 35, 160, 30, [text("BONUS", 0, 0, 160, 30, "", "Gold")]),
    ]),
    node("Node", "DECK", 0, -165, 900, 130, [card(i) for i in range(8)], align=(0.5, 1)),
    filler("trophyinfo", 420, 120, 60, 60, (1, 0.8, 0.2, 0.0)),
    node("Node", "TEMP", 0, 0, 10, 10),
    node("Node", "TEMP2", 0, 0, 10, 10),
])]}

SQUAD2 = {"childs": [node("Node", "OK_SQUAD", 0, -50, 420, 90, [
    node("9Grid", "OK_BUTTON", 90, 0, 200, 70, [text("LABEL", 0, 0, 180, 40, "OK", "Title")], grid="GreenButton"),
    node("9Grid", "SQUAD_BUTTON", -130, 0, 200, 70, [text("LABEL", 0, 0, 180, 40, "Squad", "Title")],
         grid="Button"),
], align=(0.5, 1))]}

OKBUTTON = {"childs": [node("Node", "OK_BASE", 0, -50, 220, 90, [
    node("9Grid", "OK_BUTTON", 0, 0, 200, 70, [text("LABEL", 0, 0, 180, 40, "OK", "Title")], grid="GreenButton"),
], align=(0.5, 1))]}

FILES = [
    ("results.txt", "The end of a battle: both banners with crowns and winner, gold, chest,\n"
                    "// the deck cards' trophy changes and the two-against-two bonus.", RESULTS),
    ("squad2.txt", "The results button beside the squad button.", SQUAD2),
    ("okButton.txt", "The results button on its own.", OKBUTTON),
]


# The text area converts the colour and icon tags of the hints' texts.
BUBBLE = {"childs": [node("Node", "BASE_BUBBLE", 0, 150, 600, 220, [
    node("9Grid", "BUBBLE", 0, 0, 420, 140, [
        node("TextArea", "TEXT", 0, 0, 360, 40, mask=2048, **{"def": "Small", "text": ""}),
    ], grid="Panel"),
    filler("SPEAKER", -260, 40, 90, 120, (0.35, 0.6, 0.95, 1)),
], align=(0.5, 0.5))]}


def popinfo(number):
    # 1 a hand sliding in from the left, 2 a pointing finger, 3 an arrow.
    colour = [(1, 0.9, 0.5, 1), (1, 1, 1, 1), (1, 0.6, 0.2, 1)][number - 1]
    return {"childs": [node("Node", "BASE_POPUP", 0, 0, 80, 80, [
        filler("POINTER", 0, 0, 40, 60, colour),
        filler("TIP", 0, 34, 14, 14, (0.9, 0.2, 0.2, 1)),
    ], align=(0.5, 0.5))]}


# The panel is copied into a tooltip over the battle screen; the hand cards
# it introduces are the battle screen's own.
CHALLENGE = {"childs": [node("9Grid", "TUT_CHALLENGE", 0, 0, 560, 170, [
    text("SUBJ", 0, -50, 520, 40, "", "Title"),
    text("TEXT", 0, 0, 520, 30),
    text("SUBTEXT", 0, 42, 520, 30),
], grid="Panel", mask=64, col={"x": 0.16, "y": 0.2, "z": 0.34, "w": 0.96})]}

def pointer(name, colour, w, h):
    # The template a tutorial tip copies; it stays hidden in its layout.
    return {"childs": [filler(name, 0, 0, w, h, colour, [
        filler("TIP", 0, h / 2 - 6, 12, 12, (0.9, 0.2, 0.2, 1)),
    ], mask=64)]}


TUTORIAL_FILES = [
    ("tut_bubble.txt", "A tutorial hint's text bubble; the bubble grows left and upwards.", BUBBLE),
    ("tut_popinfo_1.txt", "Tutorial pointer 1.", popinfo(1)),
    ("tut_popinfo_2.txt", "Tutorial pointer 2.", popinfo(2)),
    ("tut_popinfo_3.txt", "Tutorial pointer 3.", popinfo(3)),
    ("tut_challenge.txt", "A challenge's opening panel with the four lent cards.", CHALLENGE),
    ("tut_pointer_hand.txt", "The pointing hand of the tutorial battles' tips.",
     pointer("POINTER_HAND", (1, 0.95, 0.85, 1), 40, 60)),
    ("tut_pointer_target.txt", "The target mark of the tutorial battles' tips.",
     pointer("POINTER_TARGET", (1, 0.3, 0.25, 0.8), 56, 56)),
    ("tut_pointer_arrow.txt", "The arrow of the tutorial battles' tips.",
     pointer("POINTER_ARROW", (1, 0.8, 0.2, 1), 36, 70)),
]


def main():
    os.makedirs(TUTORIAL, exist_ok=True)
    for folder, files in ((OUT, FILES), (TUTORIAL, TUTORIAL_FILES)):
        write(folder, files)


def write(folder, files):
    for name, comment, tree in files:
        with open(os.path.join(folder, name), "w", encoding="utf-8") as out:
            out.write("// " + comment + "\n// Generated by scripts/results_layouts.py.\n")
            out.write(json.dumps(tree, indent=1) + "\n")


if __name__ == "__main__":
    main()
