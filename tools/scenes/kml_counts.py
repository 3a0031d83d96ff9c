#!/usr/bin/python3
"""Points and ring vertices of KML documents, counted with lxml under the
scene reader's rules: a Point is one point; a LineString of n >= 2 tuples
gives 2n - 2 points; a LinearRing of n >= 4 tuples whose first and last
tuple are the same text gives 2n - 2 points and n - 1 ring vertices.
Prints "points vertices" per file named on the command line."""
import re
import sys

from lxml import etree


def tuples(text):
    parts = [p for p in re.split(r"[ \t\r\n]+", text.strip()) if p]
    out = []
    for p in parts:
        t = [x for x in p.split(",") if x]
        if len(t) == 2:
            t.append("0")
        out.append(t)
    return out


def count(path):
    tree = etree.parse(path, etree.XMLParser(recover=True, huge_tree=True))
    points = vertices = 0
    for el in tree.iter():
        if not isinstance(el.tag, str):
            continue
        name = etree.QName(el).localname
        coords = el.find("{*}coordinates")
        if coords is None or coords.text is None:
            continue
        if name == "Point":
            points += 1
        elif name == "LineString":
            n = len(tuples(coords.text))
            if n >= 2:
                points += 2 * n - 2
        elif name == "LinearRing":
            t = tuples(coords.text)
            if len(t) >= 4 and t[0] == t[-1]:
                points += 2 * len(t) - 2
                vertices += len(t) - 1
    return points, vertices


for f in sys.argv[1:]:
    print(*count(f))
