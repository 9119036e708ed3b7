#!/usr/bin/env python3
"""Checks the engine's include layering.

The engine's modules stand in the order below, lowest first. A file in one module may include
files of its own module and of the modules before it, never of a module after it, and the
engine never includes anything outside engine/ of this project (game/, tools/, tests/, ...).
Every folder below engine/ must stand in the list, so a new module gets its place on purpose.

    python3 tools/check-layering.py [--root DIR]

Prints one line per include that breaks the order and exits with 1; exits with 0 when the
tree is clean.
"""
import argparse
import os
import re
import sys

# Lowest first. Why each sits where it does:
#   core      values, strings, JSON, logging: includes nothing else
#   io        file systems and containers of files
#   image     pictures and textures, read through io
#   audio     the mixer and streams
#   input     input events and the action map
#   render    the 2D renderer and its draw lists (pictures from image)
#   text      fonts and text layout, drawn into render's draw lists
#   scene     nodes, the scene tree, resource loading (pictures, sounds)
#   canvas    2D nodes drawn through render and text
#   gui       controls and the viewport, built on canvas
#   world3d   3D nodes and physics
#   render3d  draws world3d
#   platform  the window, the main loop and the system
MODULES = [
    "core",
    "io",
    "image",
    "audio",
    "input",
    "render",
    "text",
    "scene",
    "canvas",
    "gui",
    "world3d",
    "render3d",
    "platform",
]

# Project folders the engine must never reach into.
OUTSIDE = ["game", "tools", "tests", "bench", "app", "fuzz", "res"]

SOURCE_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".inl")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^">]+)[">]')


def module_of(rel_path):
    """The engine module of a path relative to the root ("engine/gui/x.h" -> "gui")."""
    parts = rel_path.replace(os.sep, "/").split("/")
    if len(parts) >= 3 and parts[0] == "engine":
        return parts[1]
    return None


def resolve(root, including_dir, kind, target):
    """The include as a path relative to the root, or None for a system or library header."""
    target = target.replace("\\", "/")
    first = target.split("/")[0]
    if first == "engine" or first in OUTSIDE:
        return os.path.normpath(target).replace(os.sep, "/")
    if kind == '"':
        # A quoted include found beside the including file.
        local = os.path.normpath(os.path.join(including_dir, target))
        if os.path.isfile(os.path.join(root, local)):
            return local.replace(os.sep, "/")
    return None


def check(root):
    problems = []
    engine_dir = os.path.join(root, "engine")
    if not os.path.isdir(engine_dir):
        return ["check-layering: pas de dossier engine/ dans " + root]
    rank = {m: i for i, m in enumerate(MODULES)}
    for entry in sorted(os.listdir(engine_dir)):
        if os.path.isdir(os.path.join(engine_dir, entry)) and entry not in rank:
            problems.append(
                "engine/%s: module absent de l'ordre des modules (tools/check-layering.py)" % entry
            )
    for dirpath, _dirs, files in os.walk(engine_dir):
        for name in sorted(files):
            if not name.endswith(SOURCE_SUFFIXES):
                continue
            path = os.path.join(dirpath, name)
            rel = os.path.relpath(path, root).replace(os.sep, "/")
            own = module_of(rel)
            with open(path, encoding="utf-8", errors="replace") as f:
                lines = f.readlines()
            for number, line in enumerate(lines, 1):
                m = INCLUDE.match(line)
                if not m:
                    continue
                target = resolve(root, os.path.dirname(rel), m.group(1), m.group(2))
                if target is None:
                    continue
                where = "%s:%d: %s" % (rel, number, line.strip())
                if not target.startswith("engine/"):
                    problems.append(where + " (le moteur n'inclut rien hors de engine/)")
                    continue
                other = module_of(target)
                if own is None or other is None:
                    continue
                if other not in rank or own not in rank:
                    continue  # reported above as an unlisted module
                if rank[other] > rank[own]:
                    problems.append(
                        "%s (%s est au-dessus de %s)" % (where, other, own)
                    )
    return problems


def main(argv):
    parser = argparse.ArgumentParser(description="Checks the engine's include layering.")
    default_root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--root", default=default_root, help="the project folder")
    args = parser.parse_args(argv)
    problems = check(os.path.abspath(args.root))
    for p in problems:
        print(p)
    if problems:
        print("check-layering: %d inclusion(s) hors de l'ordre des modules" % len(problems))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
