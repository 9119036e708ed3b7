#!/usr/bin/env python3
"""Picture-book page files: one JSON page per block of discover/animaux.txt, written to
<out>/data/discover/animaux/<id>.json; each names its picture and its call (<id>.ogg, which
book_sounds.py makes for every page). The build stops on a page the game would show wrong: an
id the animal data lacks, a repeated id, a title or characteristics missing in one language, a
blank locale variant (it would hide the plain field), or a continent or biome the text table
cannot translate."""
import argparse
import json
import os
import re
import sys

LANGUAGES = ("fr", "sq")


class PageError(Exception):
    pass


def read_blocks(path):
    """The blocks of the page source: [(line number, id, continent, biome, {lang: [lines]})]."""
    blocks, current = [], None
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.startswith("#"):
                continue
            if not line.strip():
                current = None
                continue
            if current is None:
                parts = line.split()
                if len(parts) != 3:
                    raise PageError(f"{path}:{number}: attendu 'id continent biome': {line}")
                current = (number, parts[0], parts[1], parts[2], {lang: [] for lang in LANGUAGES})
                blocks.append(current)
                continue
            lang, sep, text = line.partition(":")
            if not sep or lang not in LANGUAGES:
                raise PageError(f"{path}:{number}: ligne sans langue fr: ou sq: {line}")
            current[4][lang].append(text.strip())
    return blocks


def table_values(table_path, field):
    """The values whose key profile.<field>.<value> the built-in text table holds."""
    pattern = re.compile(r'PELKO_TEXT\("profile\.' + field + r'\.([a-z0-9_]+)"')
    with open(table_path, encoding="utf-8") as f:
        return set(pattern.findall(f.read()))


def make_page(block, titles):
    number, page_id, continent, biome, lines = block
    page = {"id": page_id, "translation_key": "animal." + page_id,
            "title": {lang: titles[lang].get("animal." + page_id, "") for lang in LANGUAGES},
            "characteristics": {lang: lines[lang] for lang in LANGUAGES},
            "continent": continent, "image": page_id + ".png",
            "sound_file": page_id + ".ogg"}
    if biome != "-":
        page["biome"] = biome
    return page


def check_page(page, where, animal_ids, continents, biomes):
    """Raises PageError for the first fault of one page record."""
    page_id = str(page.get("id", "")).strip()
    if page_id not in animal_ids:
        raise PageError(f"{where}: id absent des donnees animales: '{page_id}'")
    for field in ("title", "characteristics"):
        value = page.get(field)
        for lang in LANGUAGES:
            entry = value.get(lang) if isinstance(value, dict) else None
            entry = page.get(f"{field}_{lang}", page.get(f"{lang}_{field}", entry))
            if not entry or (isinstance(entry, list) and not all(str(e).strip() for e in entry)):
                raise PageError(f"{where}: {field} manquant en {lang}")
    chars = page["characteristics"]
    if isinstance(chars, dict):
        counts = {lang: len(chars.get(lang, [])) for lang in LANGUAGES}
        if len(set(counts.values())) != 1 or not 2 <= counts["fr"] <= 3:
            raise PageError(f"{where}: deux ou trois lignes dans chaque langue: {counts}")
    for key, value in page.items():
        parts = key.split("_", 1)
        variant = len(parts) == 2 and (parts[0] in LANGUAGES or parts[1] in LANGUAGES)
        blank = value is None or (isinstance(value, str) and not value.strip()) or value == []
        if variant and blank:
            raise PageError(f"{where}: variante vide {key} (elle cacherait le champ)")
        if isinstance(value, dict):
            for lang, entry in value.items():
                if isinstance(entry, str) and not entry.strip():
                    raise PageError(f"{where}: {key}.{lang} vide")
    if page.get("continent") not in continents:
        raise PageError(f"{where}: continent sans texte: {page.get('continent')}")
    if "biome" in page and page["biome"] not in biomes:
        raise PageError(f"{where}: biome sans texte: {page['biome']}")


def build_pages(source, animals_path, locale_dir, table_path):
    with open(animals_path, encoding="utf-8") as f:
        animal_ids = {str(a.get("id", "")).strip() for a in json.load(f).get("animals", [])}
    titles = {}
    for lang in LANGUAGES:
        with open(os.path.join(locale_dir, lang + ".json"), encoding="utf-8") as f:
            titles[lang] = json.load(f)
    continents = table_values(table_path, "continent")
    biomes = table_values(table_path, "biome")
    pages, seen = [], set()
    for block in read_blocks(source):
        where = f"{source}:{block[0]}"
        if block[1] in seen:
            raise PageError(f"{where}: id repete: {block[1]}")
        seen.add(block[1])
        page = make_page(block, titles)
        check_page(page, where, animal_ids, continents, biomes)
        pages.append(page)
    return pages


def write_pages(pages, out_dir):
    folder = os.path.join(out_dir, "data", "discover", "animaux")
    os.makedirs(folder, exist_ok=True)
    wanted = {page["id"] + ".json" for page in pages}
    for name in os.listdir(folder):
        if name.lower().endswith(".json") and name not in wanted:
            os.remove(os.path.join(folder, name))
    for page in pages:
        text = json.dumps(page, ensure_ascii=False, indent=1) + "\n"
        path = os.path.join(folder, page["id"] + ".json")
        if os.path.exists(path):
            with open(path, encoding="utf-8") as f:
                if f.read() == text:
                    continue
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--source", required=True)
    parser.add_argument("--animals", required=True)
    parser.add_argument("--locales", required=True)
    parser.add_argument("--table", required=True)
    parser.add_argument("--out", required=True)
    parser.add_argument("--stamp", required=True)
    args = parser.parse_args()
    try:
        pages = build_pages(args.source, args.animals, args.locales, args.table)
    except PageError as error:
        print(f"discover: {error}", file=sys.stderr)
        return 1
    write_pages(pages, args.out)
    with open(args.stamp, "w", encoding="utf-8") as f:
        f.write(f"{len(pages)}\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
