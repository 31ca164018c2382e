#!/usr/bin/env python3
"""Writes the results screen's texts, the tutorial opponent's lines and the
tutorial's hub tips into both language tables (edits the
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
    # The tutorial opponent's lines in its emote bubble (first battle: idle
    # nudge, first hit, two towers left, one tower left; then the lessons).
    213: ("Your mana is full! Send a unit!", "Votre mana est plein ! Envoyez une unité !"),
    214: ("Ouch! That one hurt.", "Aïe ! Celle-là fait mal."),
    215: ("A tower down already? Lucky shot!", "Déjà une tour à terre ? Coup de chance !"),
    216: ("My last tower... I won't give up!", "Ma dernière tour... Je n'abandonne pas !"),
    233: ("Watch your mana: every card costs some.", "Surveillez votre mana : chaque carte en coûte."),
    234: ("Not bad! Now aim for my towers.", "Pas mal ! Visez maintenant mes tours."),
    235: ("Enough practice. Here I come!", "Fini l'entraînement. J'arrive !"),
    # 247 and 248 also show as in-game hints when a challenge's opponent
    # sends a unit.
    247: ("Watch out, here I come!", "Attention, j'arrive !"),
    248: ("And here comes another one!", "Et en voici une autre !"),
    266: ("Impressive! You've earned your crowns.", "Impressionnant ! Vous avez mérité vos couronnes."),
    # Tips on the hub's chests when the tutorial ends, and the toast of a tap
    # beside a hint's target.
    907: ("Win crowns to open the crown chest!", "Gagnez des couronnes pour ouvrir le coffre à couronnes !"),
    908: ("A free chest waits here every few hours.", "Un coffre gratuit vous attend ici toutes les quelques heures."),
    985: ("Tap where the hand points!", "Touchez là où la main pointe !"),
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
