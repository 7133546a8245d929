#!/usr/bin/env python3
"""Reads the csv and json outputs back with Python's own parsers.

Converts every golden capture with the real executable to each format and
checks, entry by entry, that the records read back by the csv and json
modules (and the files-bbs lines) hold the listing's own fields: the same
name, size and date, and as description the text of the entry's listing
lines joined with one space or with nothing; that size_bytes is the size
as a reading of this script's own takes it, and date_iso a real date that
agrees with the date shown; and that csv holds json's values.

Usage: format_readback.py LISTPREP GOLDEN_DIR
"""

import csv
import datetime
import json
import os
import re
import subprocess
import sys
import tempfile

PREFIX = b" " * 31 + b"| "


def listing_entries(listing):
    """The listing's entries: (name, size, date, description pieces)."""
    entries = []
    for line in listing.split(b"\r\n")[:-1]:
        if line.startswith(PREFIX):
            entries[-1][3].append(line[len(PREFIX):])
            continue
        assert not line.startswith(b" "), line
        words = line.split(b" ")
        fields = []
        while words and len(fields) < 3:
            word = words.pop(0)
            if word:
                fields.append(word)
        fields += [b""] * (3 - len(fields))
        pieces = [b" ".join(words).lstrip(b" ")] if words else []
        entries.append((fields[0], fields[1], fields[2], pieces))
    return entries


def is_join(description, pieces):
    """Whether DESCRIPTION is PIECES joined with one space or nothing."""
    at = 0
    for piece in (p for p in pieces if p):
        if at > 0 and description[at:at + 1] == " " and not piece.startswith(" "):
            at += 1
        if not description.startswith(piece, at):
            return False
        at += len(piece)
    return at == len(description)


def size_in_bytes(size):
    """The size SIZE (as captured) in bytes, by a reading of its own: plain
    digits or groups of three after "," or ".", a new-file mark at the end
    ignored; None for any other size and past 64 bits."""
    size = size.rstrip("*+\u221a\u25a0")
    if re.fullmatch(r"\d+|\d{1,3}(,\d{3})+|\d{1,3}(\.\d{3})+|\{\d+\}", size):
        value = int(re.sub(r"\D", "", size))
        return value if value < 2 ** 64 else None
    return None


def check_date_iso(date, date_iso):
    """Whether DATE_ISO is None or a valid YYYY-MM-DD date that agrees with
    DATE where that shows MM-DD-YY or MM/DD/YY (month first, possibly the
    start of a four-digit year that the date was cut from)."""
    if date_iso is None:
        return True
    if not re.fullmatch(r"\d{4}-\d\d-\d\d", date_iso):
        return False
    value = datetime.date.fromisoformat(date_iso)
    shown = re.fullmatch(r"(\d\d)([-/])(\d\d)\2(\d\d)", date)
    if not shown or int(shown.group(1)) > 12:
        return True
    month, day, year = (int(shown.group(i)) for i in (1, 3, 4))
    two_digit = year + (1900 if year >= 70 else 2000)
    return ((value.month, value.day) == (month, day) and
            (value.year == two_digit or value.year // 100 == year))


def convert(listprep, work, capture, fmt):
    out = os.path.join(work, "out." + fmt)
    subprocess.run([listprep, "-q", "-f", fmt, "-o", out, capture],
                   check=False, timeout=30, stderr=subprocess.DEVNULL)
    with open(out, "rb") as f:
        return f.read()


def check(listprep, capture, work):
    listing = listing_entries(convert(listprep, work, capture, "listing"))
    raw_csv = convert(listprep, work, capture, "csv").decode("utf-8")
    rows = list(csv.reader(raw_csv.splitlines(keepends=True), strict=True))
    assert raw_csv.count("\r\n") >= len(rows), "csv lines end in CR LF"
    header = rows[0]
    assert header[:6] == ["name", "size", "date", "description",
                          "size_bytes", "date_iso"], header
    rows = rows[1:]
    raw_json = convert(listprep, work, capture, "json").decode("utf-8")
    assert "\r" not in raw_json
    objects = [json.loads(line) for line in raw_json.split("\n")[:-1]]
    bbs = convert(listprep, work, capture, "files-bbs").split(b"\r\n")[:-1]
    assert len(rows) == len(objects) == len(bbs) == len(listing), (
        len(rows), len(objects), len(bbs), len(listing))
    for row, obj, bbs_line, entry in zip(rows, objects, bbs, listing):
        name, size, date, pieces = (
            entry[0].decode("cp437"), entry[1].decode("cp437"),
            entry[2].decode("cp437"), [p.decode("cp437") for p in entry[3]])
        assert list(obj) == header, obj
        # csv shows json's values as text, a missing one as an empty field.
        assert row == ["" if v is None else str(v) for v in obj.values()], (
            row, obj)
        assert (obj["name"], obj["size"], obj["date"]) == (name, size, date), (
            obj, entry)
        assert obj["size_bytes"] == size_in_bytes(size), obj
        assert check_date_iso(date, obj["date_iso"]), obj
        assert is_join(obj["description"], pieces), (obj, pieces)
        assert bbs_line.startswith(entry[0]), (bbs_line, entry)
        rest = bbs_line[len(entry[0]):]
        assert rest.lstrip(b" ").decode("cp437") == obj["description"], rest
    return len(listing)


def main():
    listprep, golden = sys.argv[1], sys.argv[2]
    total = 0
    for case in sorted(os.listdir(golden)):
        capture = os.path.join(golden, case, "capture")
        if not os.path.exists(capture):
            continue
        with tempfile.TemporaryDirectory() as work:
            try:
                total += check(listprep, capture, work)
            except AssertionError as error:
                print("%s: %s" % (case, error))
                return 1
    print("%d entries read back in every format" % total)
    return 0 if total > 0 else 1


if __name__ == "__main__":
    sys.exit(main())
