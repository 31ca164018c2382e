#!/usr/bin/env python3
"""Appends a "TID_TUTORIAL_<category>_<page>" text to both language tables for
every page the tutorial hint table (src/app/tutorial/TutorialHintTable.cpp)
reaches: pages firstText .. firstText + pages - 1 of each row. Ids already in a
table keep their index (their text is refreshed); new ones go after the last
index. Running it again changes nothing unless a text here changed.

usage: scripts/lang_tutorial_texts.py   (from the repository root)
"""
import os
import re
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
LANG = os.path.join(ROOT, "data", "data.bin", "gen", "lang")
TABLE = os.path.join(ROOT, "src", "app", "tutorial", "TutorialHintTable.cpp")

# Texts we have written; other pages get a numbered hint until they are.
KNOWN = {
    (1, 0): ("Drag a card onto the field to send it into battle!",
             "Faites glisser une carte sur le terrain pour l'envoyer au combat !"),
    (1, 6): ("Knock down a tower to earn a crown.", "Abattez une tour pour gagner une couronne."),
    (1, 7): ("Well done! Now take the last tower.", "Bravo ! Prenez maintenant la dernière tour."),
    (1, 8): ("You won your first battle!", "Vous avez gagné votre premier combat !"),
}


def pages():
    row = re.compile(r"^\s*\{(-?\d+(?:,\s*-?\d+){12})\},")
    out = []
    with open(TABLE, encoding="utf-8") as f:
        for line in f:
            m = row.match(line)
            if not m:
                continue
            values = [int(v) for v in m.group(1).split(",")]
            category, _, count, first = values[:4]
            for page in range(first, first + count):
                if (category, page) not in out:
                    out.append((category, page))
    if not out:
        sys.exit("no hint rows found in " + TABLE)
    return out


def update(path, column, wanted):
    with open(path, encoding="utf-8") as f:
        lines = f.read().rstrip("\n").split("\n")
    by_id = {}
    last = -1
    for n, line in enumerate(lines):
        if not line or line.startswith("#"):
            continue
        index, tid, _ = line.split("\t", 2)
        by_id[tid] = n
        last = max(last, int(index))
    for category, page in wanted:
        tid = "TID_TUTORIAL_%d_%d" % (category, page)
        pair = KNOWN.get((category, page),
                         ("Hint %d.%d" % (category, page), "Astuce %d.%d" % (category, page)))
        if tid in by_id:
            index = lines[by_id[tid]].split("\t", 1)[0]
            lines[by_id[tid]] = "%s\t%s\t%s" % (index, tid, pair[column])
        else:
            last += 1
            lines.append("%d\t%s\t%s" % (last, tid, pair[column]))
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + "\n")


def main():
    wanted = pages()
    update(os.path.join(LANG, "en.bin.lang.tsv"), 0, wanted)
    update(os.path.join(LANG, "fr.bin.lang.tsv"), 1, wanted)


if __name__ == "__main__":
    main()
