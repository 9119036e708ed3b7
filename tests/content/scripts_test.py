"""The content scripts on small inputs: bad manifest and note files are refused with a
message, outlines become closed white shapes, unchanged pictures are not made again, and a
rendered loop keeps its exact length, and every book page gets a call by a rule."""
import json
import math
import os
import struct
import subprocess
import sys
import tempfile
import unittest
import wave
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.environ.get("PELKO_SOURCE_DIR", "."), "tools", "content"))
sys.dont_write_bytecode = True
import book_sounds  # noqa: E402
import discover  # noqa: E402
import music  # noqa: E402
import pictures  # noqa: E402
import sounds  # noqa: E402

SVG = "http://www.w3.org/2000/svg"


def write(path, text):
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)
    return path


class Manifest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)

    def manifest(self, text):
        return write(os.path.join(self.dir.name, "m.txt"), text)

    def test_reads_paths_with_blanks_and_sizes(self):
        entries = pictures.read_manifest(self.manifest(
            "# comment\n\ncolor 256 1F404 - assets/Véhicules/Véhicules à colorier/a b.png\n"
            "compose 384x320 1F41F+1F420 bg=ffffff:000000 x/y.png\n"))
        self.assertEqual(entries[0]["path"], "assets/Véhicules/Véhicules à colorier/a b.png")
        self.assertEqual(entries[0]["size"], (256, 256))
        self.assertEqual(entries[1]["size"], (384, 320))
        self.assertEqual(entries[1]["options"], {"bg": "ffffff:000000"})

    def test_refuses_bad_lines(self):
        cases = ["colour 256 1F404 - a.png\n", "color 256 1F404 -\n", "color 0 1F404 - a.png\n",
                 "color 12x 1F404 - a.png\n", "color 64 1F404 - a.png\ncolor 64 1F405 - a.png\n",
                 "landscape 64 farm like=b.png a.png\nlandscape 64 farm - b.png\n",
                 "color 64 1F404 - b.png\nlandscape 64 farm like=b.png a.png\n",
                 "color 64 1F404 - b.png\ncolor 32 1F404 like=b.png a.png\n"]
        for text in cases:
            with self.subTest(text=text), self.assertRaises(pictures.ManifestError):
                pictures.read_manifest(self.manifest(text))

    def test_refuses_bad_recolor(self):
        for text in ("zz:ffffff", "fff", "ffffff:fff"):
            with self.subTest(text=text), self.assertRaises(pictures.ManifestError):
                pictures.parse_recolor(text)


class Landscape(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        folder = os.path.join(self.dir.name, "color", "svg")
        os.makedirs(folder)
        for code in pictures.LANDSCAPE_EMOJI:
            write(os.path.join(folder, code + ".svg"),
                  f'<svg xmlns="{SVG}" viewBox="0 0 72 72"><circle id="c" cx="36" cy="36"'
                  ' r="30" fill="#ea5a47"/></svg>')

    def svg(self, w, h, path="a.png"):
        entry = {"kind": "landscape", "size": (w, h), "source": "farm", "options": {},
                 "path": path}
        return pictures.landscape_svg(entry, self.dir.name)

    def test_the_same_line_draws_the_same_farm_and_each_shape_its_own(self):
        self.assertEqual(self.svg(1920, 1080), self.svg(1920, 1080))
        self.assertNotEqual(self.svg(1920, 1080), self.svg(1080, 1920))
        root = ET.fromstring(self.svg(1080, 1920))
        self.assertEqual((root.get("width"), root.get("height")), ("1080", "1920"))

    def test_a_like_line_is_the_same_farm_scaled_and_rebuilt_when_its_model_changes(self):
        path = write(os.path.join(self.dir.name, "m.txt"),
                     "landscape 1920x1080 farm - big.png\n"
                     "landscape 1280x720 farm like=big.png small.png\n")
        big, small = pictures.read_manifest(path)
        self.assertEqual(pictures.landscape_svg(small, self.dir.name),
                         pictures.landscape_svg(big, self.dir.name))
        key = pictures.entry_key(small, self.dir.name, b"")
        big["line"] += " "
        self.assertNotEqual(pictures.entry_key(small, self.dir.name, b""), key)

    def test_flowers_are_scattered_not_set_on_a_grid(self):
        root = ET.fromstring(self.svg(1920, 1080))
        centres = sorted(float(c.get("cx")) for c in root.iter(f"{{{SVG}}}circle")
                         if c.get("fill") == "#f4a33a")
        self.assertGreater(len(centres), 30)
        gaps = {round(b - a) for a, b in zip(centres, centres[1:])}
        self.assertGreater(len(gaps), len(centres) // 3)


class Click(unittest.TestCase):
    def test_a_short_soft_click_that_starts_and_ends_in_silence(self):
        samples = sounds.click()
        self.assertEqual(len(samples), int(sounds.RATE * 0.07))
        self.assertLess(max(abs(s) for s in samples), 0.33 * 32767)
        self.assertGreater(max(abs(s) for s in samples), 0.1 * 32767)
        self.assertLess(abs(samples[0]), 200)
        self.assertLess(max(abs(s) for s in samples[-50:]), 0.01 * 32767)


class Outline(unittest.TestCase):
    def outline(self, body):
        root = ET.fromstring(f'<g xmlns="{SVG}">{body}</g>')
        pictures.outline_shapes(root)
        return [el for el in root.iter() if pictures.tag(el) in pictures.SHAPES]

    def test_coloured_shapes_become_closed_white_shapes_with_black_outlines(self):
        path, circle = self.outline(
            '<g id="color"><path fill="#92d3f5" stroke="none" opacity="0.5" d="M1,1 L9,1 L9,9"/>'
            '<circle style="fill:#ea5a47" r="3"/></g>')
        self.assertEqual(path.get("fill"), "#ffffff")
        self.assertEqual(path.get("stroke"), "#000000")
        self.assertEqual(path.get("stroke-width"), "2")
        self.assertEqual(path.get("stroke-linejoin"), "round")
        self.assertTrue(path.get("d").endswith("Z"))
        self.assertIsNone(path.get("opacity"))
        self.assertEqual(circle.get("fill"), "#ffffff")
        self.assertNotIn("fill", circle.get("style", ""))

    def test_line_layer_is_kept(self):
        (line,) = self.outline('<g id="line"><path fill="none" stroke="#000" stroke-width="2"'
                               ' d="M0,0 L5,5"/></g>')
        self.assertEqual(line.get("fill"), "none")
        self.assertEqual(line.get("d"), "M0,0 L5,5")

    def test_closing_keeps_relative_moves_in_place(self):
        self.assertEqual(pictures.closed_path("M1,2 L3,4 M5,6 L7,8"), "M1,2 L3,4 Z M5,6 L7,8 Z")
        self.assertEqual(pictures.closed_path("M1,2 l3,4 m5,6 l1,1"), "M1,2 l3,4 m5,6 l1,1 Z")
        self.assertEqual(pictures.closed_path("M1,2 L3,4z"), "M1,2 L3,4z")


class Incremental(unittest.TestCase):
    def test_second_run_makes_nothing_and_a_dropped_line_loses_its_picture(self):
        with tempfile.TemporaryDirectory() as d:
            art = os.path.join(d, "om", "color", "svg")
            os.makedirs(art)
            write(os.path.join(art, "1F7E2.svg"),
                  f'<svg xmlns="{SVG}" viewBox="0 0 72 72"><g id="color">'
                  '<circle cx="36" cy="36" r="20" fill="#b1cc33"/></g><g id="line"/></svg>')
            manifest = write(os.path.join(d, "m.txt"), "color 64 1F7E2 - a/one.png\n"
                             "outline 64 1F7E2 - a/two.png\n")

            def run():
                return subprocess.run(
                    [sys.executable, pictures.__file__, "--manifest", manifest, "--openmoji",
                     os.path.join(d, "om"), "--out", os.path.join(d, "res"), "--state",
                     os.path.join(d, "state.json")], capture_output=True, text=True)

            first = run()
            self.assertEqual(first.returncode, 0, first.stderr)
            self.assertIn("2 image(s) faite(s)", first.stdout)
            self.assertEqual(pictures.png_size(os.path.join(d, "res", "a", "two.png")), (64, 64))
            second = run()
            self.assertIn("0 image(s) faite(s), 2 a jour", second.stdout)
            write(manifest, "color 64 1F7E2 - a/one.png\n")
            run()
            self.assertFalse(os.path.exists(os.path.join(d, "res", "a", "two.png")))
            write(manifest, "color 64 1F7E3 - a/one.png\n")
            missing = run()
            self.assertEqual(missing.returncode, 1)
            self.assertIn("dessin introuvable", missing.stderr)

    def test_a_biome_is_drawn_at_its_size_and_one_without_a_drawing_stops_the_build(self):
        with tempfile.TemporaryDirectory() as d:
            def run(text):
                manifest = write(os.path.join(d, "m.txt"), text)
                return subprocess.run(
                    [sys.executable, pictures.__file__, "--manifest", manifest, "--openmoji", d,
                     "--out", os.path.join(d, "res"), "--state", os.path.join(d, "state.json")],
                    capture_output=True, text=True)

            made = run("biome 96x160 ocean - b/ocean.png\n")
            self.assertEqual(made.returncode, 0, made.stderr)
            self.assertEqual(pictures.png_size(os.path.join(d, "res", "b", "ocean.png")), (96, 160))
            refused = run("biome 96x160 desert - b/desert.png\n")
            self.assertEqual(refused.returncode, 1)
            self.assertIn("biome sans dessin: desert", refused.stderr)


class Tunes(unittest.TestCase):
    def tune(self, text):
        d = tempfile.TemporaryDirectory()
        self.addCleanup(d.cleanup)
        return write(os.path.join(d.name, "t.tune"), text)

    GOOD = ("tempo 120\nmeter 4\npart A\nmelody: C5 D5:0.5 E5:0.5 F#5:2 | r:4 |\n"
            "chords: C | G7 Am |\nform A\ntrack \"Two Words\" lead=10 style=arp\n")

    def test_reads_sharps_rests_and_quoted_titles(self):
        t = music.parse_tune(self.tune(self.GOOD))
        self.assertEqual(t["tracks"][0]["title"], "Two Words")
        self.assertEqual(t["parts"]["A"]["melody"][0][3], "F#5:2")
        self.assertEqual(music.note_number("F#5"), 78)
        self.assertEqual(music.note_number("Bb4"), 70)

    def test_refuses_bars_of_the_wrong_length_and_unknown_names(self):
        bad = [self.GOOD.replace("r:4", "r:3"), self.GOOD.replace("G7 Am", "G7 Hm"),
               self.GOOD.replace("F#5:2", "H5:2"), self.GOOD.replace("form A", "form B"),
               self.GOOD.replace("chords: C | G7 Am |", "chords: C |")]
        for text in bad:
            with self.subTest(text=text), self.assertRaises(music.TuneError):
                music.parse_tune(self.tune(text))

    def test_track_lasts_whole_passes_within_the_limits(self):
        t = music.parse_tune(self.tune(self.GOOD))
        smf, seconds = music.build_track(t, t["tracks"][0])
        self.assertEqual(smf[:4], b"MThd")
        self.assertAlmostEqual(seconds % 4.0, 0.0)  # one pass is 8 beats at 120 = 4 s
        self.assertTrue(45.0 <= seconds <= 85.0)

    def test_loop_keeps_its_length_and_folds_the_tail_into_the_start(self):
        with tempfile.TemporaryDirectory() as d:
            raw = os.path.join(d, "raw.wav")
            with wave.open(raw, "wb") as w:
                w.setnchannels(2)
                w.setsampwidth(2)
                w.setframerate(44100)
                data = [1000] * (44100 * 2) + [500] * 200
                w.writeframes(struct.pack(f"<{len(data)}h", *data))
            out = os.path.join(d, "out.wav")
            music.fold_loop(raw, out, 1.0)
            with wave.open(out, "rb") as w:
                self.assertEqual(w.getnframes(), 44100)
                samples = struct.unpack(f"<{44100 * 2}h", w.readframes(44100))
            # The tail (500) was added to the first 100 frames, then all was scaled together.
            self.assertAlmostEqual(samples[0] / samples[-1], 1.5, places=2)
            self.assertAlmostEqual(samples[200] / samples[-1], 1.0, places=2)


class DiscoverPages(unittest.TestCase):
    """The page build refuses every page the game would show wrong."""

    def setUp(self):
        self.dir = tempfile.TemporaryDirectory()
        self.addCleanup(self.dir.cleanup)
        d = self.dir.name
        write(os.path.join(d, "animals.json"), '{"animals": [{"id": "lion"}, {"id": "chat"}]}')
        write(os.path.join(d, "fr.json"), '{"animal.lion": "Lion", "animal.chat": "Chat"}')
        write(os.path.join(d, "sq.json"), '{"animal.lion": "Luan", "animal.chat": ""}')
        write(os.path.join(d, "table.inc"),
              'PELKO_TEXT("profile.continent.afrique", "Afrique", "Afrika")\n'
              'PELKO_TEXT("profile.biome.savanna", "Savane", "Savana")\n')

    def build(self, source):
        d = self.dir.name
        return discover.build_pages(write(os.path.join(d, "src.txt"), source),
                                    os.path.join(d, "animals.json"), d,
                                    os.path.join(d, "table.inc"))

    LION = "lion afrique savanna\nfr: Il rugit.\nfr: Il dort.\nsq: Ai ulërin.\nsq: Ai fle.\n"

    def test_a_good_page_holds_both_languages_and_its_picture_by_file_name(self):
        pages = self.build(self.LION)
        self.assertEqual(pages[0]["title"], {"fr": "Lion", "sq": "Luan"})
        self.assertEqual(pages[0]["characteristics"]["sq"], ["Ai ulërin.", "Ai fle."])
        self.assertEqual(pages[0]["image"], "lion.png")
        self.assertEqual(pages[0]["sound_file"], "lion.ogg")
        out = os.path.join(self.dir.name, "out")
        discover.write_pages(pages, out)
        with open(os.path.join(out, "data/discover/animaux/lion.json"), encoding="utf-8") as f:
            self.assertEqual(json.load(f)["id"], "lion")

    def test_faulty_pages_are_refused(self):
        cases = {
            "unknown id": "tigre afrique savanna\nfr: a.\nfr: b.\nsq: a.\nsq: b.\n",
            "repeated id": self.LION + "\n" + self.LION,
            "title blank in one language": "chat afrique savanna\nfr: a.\nfr: b.\nsq: a.\nsq: b.\n",
            "characteristics missing in one language": "lion afrique savanna\nfr: a.\nfr: b.\n",
            "one line only": "lion afrique savanna\nfr: a.\nsq: a.\n",
            "biome without text": "lion afrique moon\nfr: a.\nfr: b.\nsq: a.\nsq: b.\n",
        }
        for name, source in cases.items():
            with self.subTest(name), self.assertRaises(discover.PageError):
                self.build(source)

    def test_a_blank_locale_variant_is_refused(self):
        page = {"id": "lion", "title": {"fr": "Lion", "sq": "Luan"}, "title_sq": " ",
                "characteristics": {"fr": ["a", "b"], "sq": ["a", "b"]}, "continent": "afrique"}
        with self.assertRaises(discover.PageError):
            discover.check_page(page, "x", {"lion"}, {"afrique"}, set())
        del page["title_sq"]
        discover.check_page(page, "x", {"lion"}, {"afrique"}, set())


class BookSounds(unittest.TestCase):
    """The picture book's calls: chosen by a rule, levelled, remade only when changed."""

    def test_a_known_animal_has_its_call_and_any_other_its_groups(self):
        self.assertEqual(book_sounds.call_for({"id": "vache", "groups": ["aquatic"]})[0], "moo")
        cases = [
            ({"id": "bar", "group": "aquatic", "groups": ["aquatic"]}, "bubbles"),
            ({"id": "mesange", "group": "bird", "groups": ["forest", "bird"]}, "grunt"),
            ({"id": "merle", "group": "forest", "groups": ["bird", "forest"]}, "chirp"),
            ({"id": "guepe", "group": "insect"}, "buzz"),
            ({"id": "griffon", "group": "Fantasy", "groups": "fantasy"}, "sparkle"),
            ({"id": "yeti", "group": "neige", "groups": ["neige"]}, book_sounds.DEFAULT_CALL),
        ]
        for record, kind in cases:
            with self.subTest(record["id"]):
                got, settings = book_sounds.call_for(record)
                self.assertEqual(got, kind)
                self.assertTrue(0.85 <= settings["p"] <= 1.2)
                self.assertEqual(book_sounds.call_for(record), (got, settings))
        pitches = {book_sounds.call_for({"id": i, "group": "aquatic"})[1]["p"]
                   for i in ("bar", "sole", "merlu", "colin")}
        self.assertGreater(len(pitches), 1, "new fish of one group should not all sound alike")

    def test_every_named_call_exists_and_every_shipped_page_gets_a_sound(self):
        for kind, _ in book_sounds.CALLS.values():
            self.assertIn(kind, book_sounds.CALL_KINDS)
        for kind in list(book_sounds.GROUP_CALLS.values()) + [book_sounds.DEFAULT_CALL]:
            self.assertIn(kind, book_sounds.CALL_KINDS)
        src = os.path.join(os.environ.get("PELKO_SOURCE_DIR", "."))
        jobs = book_sounds.plan(os.path.join(src, "tools/content/discover/animaux.txt"),
                                os.path.join(src, "res/data/animals/animal_gameplay_data.json"),
                                os.path.join(src, "tools/content/manifest.txt"))
        pages = book_sounds.page_ids(os.path.join(src, "tools/content/discover/animaux.txt"))
        animal_paths = {j[3] for j in jobs if j[0] == "animaux"}
        self.assertEqual(animal_paths, {f"assets/sounds/animals/{p}.ogg" for p in pages})
        self.assertIn(("vehicules", "camion_pompiers", "camion_pompiers",
                       "assets/sounds/vehicules/camion_pompiers.ogg"), jobs)
        self.assertIn("assets/sounds/instruments/accordeon.ogg", {j[3] for j in jobs})

    def test_a_glide_follows_its_pitch_points(self):
        samples = book_sounds.voice(1.0, [(0, 300), (1, 600)], pure=True, jitter=0.0, breath=0,
                                    env=[(0, 1), (1, 1)])

        def crossings(part):
            return sum(1 for a, b in zip(part, part[1:]) if a < 0 <= b)

        tenth = book_sounds.RATE // 10
        self.assertAlmostEqual(crossings(samples[:tenth]) * 10, 315, delta=25)
        self.assertAlmostEqual(crossings(samples[-tenth:]) * 10, 585, delta=25)

    def test_finishing_levels_under_the_peak_and_refuses_bad_lengths(self):
        rate = book_sounds.RATE
        loud = [0.0] * 100 + [math.sin(i / 5) for i in range(rate)]
        out = book_sounds.finish_samples(loud, "x")
        self.assertLessEqual(max(abs(s) for s in out), book_sounds.PEAK + 1e-9)
        rms = math.sqrt(sum(s * s for s in out) / len(out))
        self.assertAlmostEqual(rms, book_sounds.TARGET_RMS, delta=0.01)
        self.assertLess(abs(out[0]), 1e-6)
        self.assertLess(abs(out[-1]), 1e-3)
        # Clicks: the peak, not the loudness, sets the level.
        sparse = [0.0] * rate
        for at in range(0, rate, 2000):
            sparse[at] = 1.0
        self.assertAlmostEqual(max(abs(s) for s in book_sounds.finish_samples(sparse, "c")),
                               book_sounds.PEAK, delta=0.05)
        for name, samples in {"short": [0.5] * (rate // 4) + [0.0] * rate,
                              "long": [math.sin(i / 5) for i in range(4 * rate)],
                              "silent": [0.0] * rate}.items():
            with self.subTest(name), self.assertRaises(book_sounds.SoundError):
                book_sounds.finish_samples(samples, name)

    def test_second_run_makes_nothing_and_a_dropped_page_loses_its_sound(self):
        with tempfile.TemporaryDirectory() as d:
            animals = write(os.path.join(d, "animals.json"), json.dumps({"animals": [
                {"id": "sole", "group": "aquatic"}, {"id": "bar", "group": "aquatic"}]}))
            pages = write(os.path.join(d, "pages.txt"), "sole monde ocean\nfr: a\n\n"
                          "bar monde ocean\nfr: b\n")
            manifest = write(os.path.join(d, "m.txt"), "")
            out = os.path.join(d, "res")

            def run():
                return subprocess.run(
                    [sys.executable, book_sounds.__file__, "--pages", pages, "--animals",
                     animals, "--manifest", manifest, "--out", out, "--state",
                     os.path.join(d, "state.json"), "-j", "2"], capture_output=True, text=True)

            first = run()
            self.assertEqual(first.returncode, 0, first.stderr)
            self.assertIn("2 son(s) fait(s)", first.stdout)
            sole = os.path.join(out, "assets/sounds/animals/sole.ogg")
            with open(sole, "rb") as f:
                self.assertEqual(f.read(4), b"OggS")
            self.assertIn("0 son(s) fait(s), 2 a jour", run().stdout)
            write(pages, "bar monde ocean\nfr: b\n")
            run()
            self.assertFalse(os.path.exists(sole))
            self.assertTrue(os.path.exists(os.path.join(out, "assets/sounds/animals/bar.ogg")))


if __name__ == "__main__":
    unittest.main()
