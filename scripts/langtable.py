"""Reads and writes the language tables (data/data.bin/gen/lang/*.bin.lang.tsv):
'#' header lines, then one "index<TAB>id<TAB>text" row per text, indexes
running from 0 without holes (the pack format has none)."""
import sys


def read_table(path):
    header, rows = [], []
    with open(path, encoding="utf-8") as f:
        for line in f.read().split("\n"):
            if not line:
                continue
            if line.startswith("#"):
                header.append(line)
                continue
            index, tid, text = line.split("\t", 2)
            rows.append([int(index), tid, text])
    for n, row in enumerate(rows):
        if row[0] != n:
            sys.exit("%s: index %d where %d was expected" % (path, row[0], n))
    return header, rows


def write_table(path, header, rows):
    with open(path, "w", encoding="utf-8") as f:
        for line in header:
            f.write(line + "\n")
        for index, tid, text in rows:
            f.write("%d\t%s\t%s\n" % (index, tid, text))
