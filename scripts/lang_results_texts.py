#!/usr/bin/env python3
"""Writes the results screen's texts into both language tables (edits the
fixed indexes in place; appends nothing). Running it again changes nothing
unless a text here changed.

usage: scripts/lang_results_texts.py   (from the repository root)
"""
import os
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANG = os.path.join(ROOT, "data", "data.bin", "gen", "lang")

FIXED = {
    93: ("A wooden chest! Open it from the hub.", "Un coffre en bois ! Ouvrez-le depuis l'accueil."),
    94: ("A silver chest! Well fought.", "Un coffre d'argent ! Bien joué."),
    95: ("A golden chest! A fine reward.", "Un coffre d'or ! Belle récompense."),
    96: ("A giant chest! Lucky you.", "Un coffre géant ! Quelle chance."),
    97: ("A magic chest!", "Un coffre magique !"),
    98: ("A legendary chest! Incredible!", "Un coffre légendaire ! Incroyable !"),
    562: ("Chest slots full", "Emplacements de coffre pleins"),
    581: ("Each card earns trophies when it wins.", "Chaque carte gagne des trophées quand elle gagne."),
    949: ("<baseScore> <partyTrophies><partyTrophiesText> <totalTrophies><totalTrophiesText>",
          "<baseScore> <partyTrophies><partyTrophiesText> <totalTrophies><totalTrophiesText>"),
    950: ("<baseScore> <partyTrophies><partyTrophiesText>", "<baseScore> <partyTrophies><partyTrophiesText>"),
}


def edit(path, column):
    with open(path, encoding="utf-8") as f:
        lines = f.read().split("\n")
    seen = set()
    for n, line in enumerate(lines):
        if not line or line.startswith("#"):
            continue
        index, tid, _ = line.split("\t", 2)
        index = int(index)
        if index in FIXED:
            lines[n] = "%d\t%s\t%s" % (index, tid, FIXED[index][column])
            seen.add(index)
    missing = set(FIXED) - seen
    if missing:
        sys.exit("%s: no line for %s" % (path, sorted(missing)))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines))


def main():
    edit(os.path.join(LANG, "en.bin.lang.tsv"), 0)
    edit(os.path.join(LANG, "fr.bin.lang.tsv"), 1)


if __name__ == "__main__":
    main()
