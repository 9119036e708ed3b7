"""The layering check passes on the tree and fails, naming the file and line, on a copy of the
engine with an upward include, an include of the game, or a module missing from its order."""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SOURCE = os.environ.get("PELKO_SOURCE_DIR", os.path.join(os.path.dirname(__file__), "..", ".."))
SCRIPT = os.path.join(SOURCE, "tools", "check-layering.py")


def run_check(root):
    return subprocess.run(
        [sys.executable, SCRIPT, "--root", root], capture_output=True, text=True, check=False
    )


class LayeringCheck(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        self.root = self.dir.name
        shutil.copytree(os.path.join(SOURCE, "engine"), os.path.join(self.root, "engine"))

    def append_line(self, rel_path, line):
        with open(os.path.join(self.root, rel_path), "a", encoding="utf-8") as f:
            f.write(line + "\n")
        with open(os.path.join(self.root, rel_path), encoding="utf-8") as f:
            return sum(1 for _ in f)

    def assert_fails_on(self, rel_path, line_number):
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1, result.stdout + result.stderr)
        self.assertIn("%s:%d:" % (rel_path, line_number), result.stdout)

    def test_the_tree_passes(self):
        result = run_check(SOURCE)
        self.assertEqual(result.returncode, 0, result.stdout + result.stderr)
        self.assertEqual(result.stdout, "")

    def test_the_copy_passes_before_any_change(self):
        self.assertEqual(run_check(self.root).returncode, 0)

    def test_upward_includes_fail(self):
        cases = [
            ("engine/core/log.h", '#include "engine/gui/viewport.h"'),
            ("engine/canvas/node2d.cpp", '#include "engine/gui/viewport.h"'),
            ("engine/render/draw_list.cpp", "#include <engine/text/font.h>"),
            ("engine/io/file_system.cpp", '#  include "engine/platform/os.h"'),
        ]
        for rel_path, include in cases:
            with self.subTest(file=rel_path, include=include):
                self.setUp()
                self.assert_fails_on(rel_path, self.append_line(rel_path, include))

    def test_including_the_game_fails(self):
        for include in ('#include "game/app/pelko_app.h"', '#include "tools/render_demo/render_demo.h"'):
            with self.subTest(include=include):
                self.setUp()
                rel_path = "engine/platform/os.cpp"
                self.assert_fails_on(rel_path, self.append_line(rel_path, include))

    def test_a_relative_upward_include_fails(self):
        rel_path = "engine/canvas/node2d.cpp"
        self.assert_fails_on(rel_path, self.append_line(rel_path, '#include "../gui/viewport.h"'))

    def test_same_and_lower_modules_pass(self):
        self.append_line("engine/gui/viewport.cpp", '#include "engine/core/log.h"')
        self.append_line("engine/gui/viewport.cpp", '#include "engine/gui/control.h"')
        self.append_line("engine/gui/viewport.cpp", "#include <vector>")
        self.assertEqual(run_check(self.root).returncode, 0)

    def test_a_module_missing_from_the_order_fails(self):
        os.makedirs(os.path.join(self.root, "engine", "network"))
        result = run_check(self.root)
        self.assertEqual(result.returncode, 1)
        self.assertIn("engine/network", result.stdout)


if __name__ == "__main__":
    unittest.main()
