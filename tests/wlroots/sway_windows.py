#!/usr/bin/env python3
"""The X11 windows sway manages, one line each, as sway's tree holds them:
WINDOW_ID X Y WIDTH HEIGHT VISIBLE, the window's own rectangle (inside
sway's border and title bar) in the layout, VISIBLE 1 or 0. Reads the tree
from swaymsg on SWAYSOCK."""
import json
import subprocess


def walk(node):
    if node.get("window"):
        outer, inner = node["rect"], node["window_rect"]
        yield (node["window"], outer["x"] + inner["x"], outer["y"] + inner["y"],
               inner["width"], inner["height"], 1 if node.get("visible") else 0)
    for child in node.get("nodes", []) + node.get("floating_nodes", []):
        yield from walk(child)


tree = json.loads(subprocess.run(["swaymsg", "-r", "-t", "get_tree"], check=True,
                                 capture_output=True, text=True).stdout)
for window in walk(tree):
    print(*window)
