#!/usr/bin/env python3
"""Pixels a screen of the game draws per frame, from a dump of its node tree:
every visible picture, text and colour at its size times its whole scale.
   bench/area.py DUMP.json"""
import json
import sys


def area(node, scale=1.0, shown=True):
    sx, sy = node.get("scale", [1, 1])
    scale *= abs(sx * sy)
    shown = shown and node.get("visible", True) and node.get("opacity", 255) > 0
    if not shown:
        return 0.0
    w, h = node.get("size", [0, 0])
    drawn = "image" in node or node.get("type") in ("label", "text", "number", "colour", "color")
    own = w * h * scale if drawn else 0.0
    return own + sum(area(c, scale, shown) for c in node.get("children", []))


if __name__ == "__main__":
    with open(sys.argv[1]) as f:
        print(round(area(json.load(f)["tree"])))
