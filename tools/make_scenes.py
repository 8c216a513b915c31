#!/usr/bin/env python3
"""Writes the game's scenes and what they share from compact descriptions:

  content/scenes/MainMenu.json    the menu (tools/content/menu.py)
  content/scenes/scene2.json      the gameplay scene: HUD, panels and the nine levels
                                  (tools/content/gameplay.py, levels from content/levels/)
  content/anim/                   animation clips and animator controllers
  content/materials/              materials of the levels
  content/resources/Files/local_level_time.json   the star budgets of the levels

Every component type, field and bound method written is checked against the sources
(tools/content/schema.py): by default what the sources do not declare yet is left out and
listed; --strict makes that an error.

    python3 tools/make_scenes.py [--strict] [--quiet] [--check-jumps] [--check]

--check writes nothing and fails when a committed file differs from what would be written
(or anything is missing from the sources); the test suite runs it.

--check-jumps flies a bike off every lip at 7.5, 8.5 and 9.5 m/s and names the jumps that land
hard (fast across the ground) or nowhere.
"""

import glob
import json
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.dont_write_bytecode = True  # no __pycache__ folders in the tree
sys.path.insert(0, os.path.join(HERE, "content"))

import anims  # noqa: E402
import gameplay  # noqa: E402
import levelgen  # noqa: E402
import menu  # noqa: E402
from scene import Output, write_scene  # noqa: E402
from schema import Schema  # noqa: E402

ROOT = os.path.normpath(os.path.join(HERE, ".."))
CONTENT = os.path.join(ROOT, "content")


def write_materials():
    d = os.path.join(CONTENT, "materials")
    os.makedirs(d, exist_ok=True)
    mats = dict(levelgen.MATERIALS)
    for look in levelgen.LOOKS:
        mats.update(levelgen.look_materials(look))
    for name, m in sorted(mats.items()):
        Output.write(os.path.join(d, name + ".json"), "// Written by tools/make_scenes.py\n" + json.dumps(dict(m, name=name)) + "\n")
    return len(mats)


def level_descriptions():
    files = sorted(glob.glob(os.path.join(CONTENT, "levels", "level*.json")),
                   key=lambda p: int(os.path.basename(p)[5:-5]))
    return [levelgen.load(p) for p in files]


def main(argv):
    strict = "--strict" in argv or "--check" in argv
    quiet = "--quiet" in argv
    Output.check = "--check" in argv
    schema = Schema(os.path.join(ROOT, "src"))
    anims.write_all(CONTENT)
    n_mats = write_materials()

    header_menu = ("The menu scene (index 0). Written by tools/make_scenes.py from tools/content/menu.py:\n"
                   "edit those and run the script again rather than this file.")
    p1 = write_scene(os.path.join(CONTENT, "scenes", "MainMenu.json"), menu.build(CONTENT), header_menu, schema, strict)

    descs = level_descriptions()
    roots, levels = gameplay.build(CONTENT, descs)
    header_game = ("The gameplay scene (index 1): the nine levels, the three bikes, the HUD and panels.\n"
                   "Written by tools/make_scenes.py from tools/content/gameplay.py and content/levels/:\n"
                   "edit those and run the script again rather than this file.")
    p2 = write_scene(os.path.join(CONTENT, "scenes", "scene2.json"), roots, header_game, schema, strict)
    gameplay.write_time_table(CONTENT, levels)

    if "--check-jumps" in argv:
        for lv in levels:
            for prob in lv.c.check_jumps():
                print("level %d: %s" % (lv.i + 1, prob))
    if Output.check:
        if Output.stale:
            print("make_scenes: these files differ from what the generators make; run python3 tools/make_scenes.py:\n  "
                  + "\n  ".join(os.path.relpath(p, ROOT) for p in Output.stale))
            return 1
        return 0
    left_out = sorted(set(p1.dropped + p2.dropped))
    if not quiet:
        print("scenes: MainMenu.json, scene2.json (%d levels); %d materials; %d clips" %
              (len(levels), n_mats, len(anims.CLIPS)))
        if left_out:
            print("left out, not in the sources yet:\n  " + "\n  ".join(left_out))
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
