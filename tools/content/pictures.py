#!/usr/bin/env python3
"""Makes the packaged pictures listed in manifest.txt.

Each manifest line is `KIND SIZE SOURCE OPTIONS PATH` (the path is the rest of the line and may
hold blanks):
  color    a coloured picture of one emoji (or of one of our own drawings in art/)
  backdrop the same for a drawing that fills its whole frame (a scene background)
  outline  a colouring template of the same drawing: coloured shapes become white shapes with a
           black outline, the line layer stays, and then every white pixel becomes transparent,
           because the colouring canvas paints under the line art
  compose  a picture laid out on a soft background from several emoji (thumbnails, loading
           screens); SOURCE is the emoji joined by "+"
  letter   one letter of the alphabet in the rounded text font
SIZE is "N" (N by N) or "WxH". OPTIONS is "-" or a ";"-separated list: recolor=RRGGBB:RRGGBB,...
flip, bg=RRGGBB:RRGGBB (compose background, top and bottom), shadow (compose: the first emoji as
a dark silhouette), soft (compose: no background tile, only a light halo that fades out before
the edges, and larger figures: the home screen's card pictures, drawn on the card's own colour).

Work is skipped for pictures whose line, sources and this script are unchanged since the last
run (a state file in the build folder remembers them), and rasterising runs in parallel.
"""
import argparse
import concurrent.futures
import hashlib
import os
import re
import struct
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.dont_write_bytecode = True  # the build writes nothing into the source tree
from build_state import finish, load_state, save_state  # noqa: E402

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
ET.register_namespace("", SVG_NS)
ET.register_namespace("xlink", XLINK_NS)

SHAPES = {"path", "circle", "ellipse", "rect", "polygon", "polyline", "line"}
HERE = os.path.dirname(os.path.abspath(__file__))
KINDS = {"color", "backdrop", "outline", "compose", "letter"}

# Maps dark ink to opaque black and white to transparent, keeping anti-aliased edges: the
# alpha becomes (1 - luminance) of the drawing, so white shapes hide what lies under them but
# leave no paint on the template.
INK_FILTER = (
    '<filter id="pelko_ink" filterUnits="userSpaceOnUse" x="-10" y="-10" width="92" height="92"'
    ' color-interpolation-filters="sRGB"><feColorMatrix type="matrix"'
    ' values="0 0 0 0 0  0 0 0 0 0  0 0 0 0 0  -0.2126 -0.7152 -0.0722 1 0"/></filter>')


class ManifestError(Exception):
    pass


def tag(el):
    return el.tag.split("}", 1)[-1]


def parse_size(text):
    m = re.fullmatch(r"(\d+)(?:x(\d+))?", text)
    if not m:
        raise ManifestError("taille invalide: " + text)
    w = int(m.group(1))
    h = int(m.group(2)) if m.group(2) else w
    if not (8 <= w <= 4096 and 8 <= h <= 4096):
        raise ManifestError("taille hors limites: " + text)
    return w, h


def parse_options(text):
    opts = {}
    if text == "-":
        return opts
    for part in text.split(";"):
        if not part:
            continue
        key, _, value = part.partition("=")
        opts[key] = value
    return opts


def read_manifest(path):
    entries = []
    seen = set()
    with open(path, encoding="utf-8") as f:
        for number, raw in enumerate(f, 1):
            line = raw.strip()
            if not line or line.startswith("#"):
                continue
            fields = line.split(None, 4)
            if len(fields) != 5 or fields[0] not in KINDS:
                raise ManifestError(f"{path}:{number}: ligne invalide: {line}")
            kind, size, source, options, out = fields
            if out in seen:
                raise ManifestError(f"{path}:{number}: chemin en double: {out}")
            seen.add(out)
            entries.append({"kind": kind, "size": parse_size(size), "source": source,
                            "options": parse_options(options), "path": out, "line": line})
    return entries


def source_file(source, openmoji_dir):
    if source.startswith("art/"):
        return os.path.join(HERE, "art", source[4:] + ".svg")
    return os.path.join(openmoji_dir, "color", "svg", source.upper() + ".svg")


def sources_of(entry, openmoji_dir):
    if entry["kind"] == "letter":
        return []
    names = entry["source"].split("+") if entry["kind"] == "compose" else [entry["source"]]
    return [source_file(n.split("!")[0], openmoji_dir) for n in names]


def norm_color(value):
    v = value.strip().lower()
    if re.fullmatch(r"#[0-9a-f]{3}", v):
        v = "#" + "".join(c * 2 for c in v[1:])
    return v


def style_dict(el):
    out = {}
    for part in el.get("style", "").split(";"):
        k, _, v = part.partition(":")
        if k.strip():
            out[k.strip()] = v.strip()
    return out


def set_style(el, styles):
    if styles:
        el.set("style", ";".join(f"{k}:{v}" for k, v in styles.items()))
    elif "style" in el.attrib:
        del el.attrib["style"]


def paint_of(el, name, inherited):
    styles = style_dict(el)
    if name in styles:
        return styles[name]
    if el.get(name) is not None:
        return el.get(name)
    return inherited


def recolor(root, mapping):
    for el in root.iter():
        for attr in ("fill", "stroke", "stop-color"):
            v = el.get(attr)
            if v is not None and norm_color(v) in mapping:
                el.set(attr, mapping[norm_color(v)])
        styles = style_dict(el)
        changed = False
        for k in ("fill", "stroke", "stop-color"):
            if k in styles and norm_color(styles[k]) in mapping:
                styles[k] = mapping[norm_color(styles[k])]
                changed = True
        if changed:
            set_style(el, styles)


def parse_recolor(text):
    mapping = {}
    for pair in text.split(","):
        a, _, b = pair.partition(":")
        if not re.fullmatch(r"[0-9a-fA-F]{3}|[0-9a-fA-F]{6}", a) or not re.fullmatch(
                r"[0-9a-fA-F]{6}", b):
            raise ManifestError("recolor invalide: " + pair)
        mapping[norm_color("#" + a)] = "#" + b.lower()
    return mapping


def is_line_group(el):
    return tag(el) == "g" and (el.get("id") or "").lower().startswith("line")


def closed_path(d):
    """Closes the subpaths of a filled path, so that its outline encloses what it fills.

    A fill closes a shape by itself, a stroke does not: an open outline would leak the paint
    pot. Only subpaths that start with an absolute move are closed, since a closepath moves
    the current point, which a following relative move would depend on.
    """
    d = d.strip()
    if not d:
        return d
    d = re.sub(r"(?<=[^\sZz])\s*(?=M)", " Z ", d)
    if d[-1] not in "Zz":
        d += " Z"
    return d


def outline_shapes(el, inherited_fill="#000", inherited_stroke="none", in_line=False):
    """Turns every coloured shape outside the line layer into a white shape outlined in black."""
    in_line = in_line or is_line_group(el)
    fill = paint_of(el, "fill", inherited_fill)
    stroke = paint_of(el, "stroke", inherited_stroke)
    if not in_line:
        for attr in ("opacity", "fill-opacity", "stroke-opacity"):
            el.attrib.pop(attr, None)
        styles = style_dict(el)
        for attr in ("opacity", "fill-opacity", "stroke-opacity", "fill", "stroke"):
            styles.pop(attr, None)
        set_style(el, styles)
        if tag(el) in SHAPES:
            if fill.strip().lower() != "none":
                if tag(el) == "path":
                    el.set("d", closed_path(el.get("d", "")))
                el.set("fill", "#ffffff")
                el.set("stroke", "#000000")
                el.set("stroke-width", "2")
            elif stroke.strip().lower() != "none":
                el.set("stroke", "#000000")
                try:
                    width = float(el.get("stroke-width", "1"))
                except ValueError:
                    width = 1.0
                el.set("stroke-width", str(min(width, 2.0)))
            el.set("stroke-linejoin", "round")
            el.set("stroke-linecap", "round")
    for child in list(el):
        outline_shapes(child, fill, stroke, in_line)


def silhouette(el):
    for node in el.iter():
        if tag(node) in SHAPES:
            f = paint_of(node, "fill", "#000")
            s = paint_of(node, "stroke", "none")
            styles = style_dict(node)
            styles.pop("fill", None)
            styles.pop("stroke", None)
            set_style(node, styles)
            if f.strip().lower() != "none":
                node.set("fill", "#3a3550")
            if s.strip().lower() != "none":
                node.set("stroke", "#3a3550")


def load_drawing(source, openmoji_dir):
    path = source_file(source, openmoji_dir)
    if not os.path.isfile(path):
        raise ManifestError("dessin introuvable: " + path)
    return ET.parse(path).getroot()


def prefixed_ids(root, prefix):
    """Makes ids unique inside a composed picture (several emoji use the same gradient ids)."""
    ids = {el.get("id") for el in root.iter() if el.get("id")}
    for el in root.iter():
        if el.get("id"):
            el.set("id", prefix + el.get("id"))
        for attr, value in list(el.attrib.items()):
            if "url(#" in value:
                el.set(attr, re.sub(r"url\(#([^)]+)\)",
                                    lambda m: f"url(#{prefix}{m.group(1)})"
                                    if m.group(1) in ids else m.group(0), value))
            if attr in ("href", "{%s}href" % XLINK_NS) and value.startswith("#") \
                    and value[1:] in ids:
                el.set(attr, "#" + prefix + value[1:])


def drawing_svg(entry, openmoji_dir):
    root = load_drawing(entry["source"], openmoji_dir)
    opts = entry["options"]
    if "recolor" in opts:
        recolor(root, parse_recolor(opts["recolor"]))
    body = ET.Element("g")
    for child in list(root):
        body.append(child)
    if entry["kind"] == "outline":
        outline_shapes(body)
    if "flip" in opts:
        body.set("transform", "matrix(-1 0 0 1 72 0)")
    inner = ET.tostring(body, encoding="unicode")
    view = root.get("viewBox", "0 0 72 72")
    if entry["kind"] == "outline":
        return (f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" viewBox="{view}">'
                f'<defs>{INK_FILTER}</defs><g filter="url(#pelko_ink)">{inner}</g></svg>')
    return f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" viewBox="{view}">{inner}</svg>'


def soft_slots(count, w, h):
    """Card pictures: the main figure fills most of the height, the others sit low beside it."""
    if count == 1:
        return [(w / 2, h / 2, h * 0.9)]
    if count == 2:
        return [(w * 0.42, h * 0.5, h * 0.86), (w * 0.8, h * 0.64, h * 0.52)]
    return [(w * 0.5, h * 0.47, h * 0.8), (w * 0.15, h * 0.66, h * 0.46),
            (w * 0.85, h * 0.66, h * 0.46)][:count]


def compose_slots(count, w, h):
    """Where the emoji of a composed picture go: (centre x, centre y, side), the first largest."""
    big = min(w * 0.55, h * 0.78)
    small = big * 0.62
    cy = h * 0.52
    if count == 1:
        return [(w / 2, cy, big)]
    if count == 2:
        return [(w * 0.38, cy, big), (w * 0.72, cy + big * 0.12, small)]
    slots = [(w / 2, cy, big), (w * 0.19, cy + big * 0.14, small), (w * 0.81, cy + big * 0.14,
                                                                      small)]
    extra = [(w * 0.2, h * 0.2, small * 0.6), (w * 0.8, h * 0.2, small * 0.6)]
    return (slots + extra)[:count]


def compose_svg(entry, openmoji_dir):
    w, h = entry["size"]
    opts = entry["options"]
    top, _, bottom = opts.get("bg", "fdf3d8:f9d9b8").partition(":")
    names = entry["source"].split("+")
    if len(names) > 5:
        raise ManifestError("au plus cinq dessins par composition: " + entry["path"])
    head = (f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="{w}" height="{h}"'
            f' viewBox="0 0 {w} {h}">')
    if "soft" in opts:
        # A halo that is fully transparent well inside the frame: no tile edge shows on the card.
        parts = [head, '<defs><radialGradient id="halo" cx="0.5" cy="0.55" r="0.5">'
                 '<stop offset="0" stop-color="#ffffff" stop-opacity="0.7"/>'
                 '<stop offset="0.6" stop-color="#ffffff" stop-opacity="0.35"/>'
                 '<stop offset="1" stop-color="#ffffff" stop-opacity="0"/></radialGradient></defs>'
                 f'<ellipse cx="{w / 2:.1f}" cy="{h * 0.55:.1f}" rx="{w * 0.48:.1f}"'
                 f' ry="{h * 0.44:.1f}" fill="url(#halo)"/>']
        slots = soft_slots(len(names), w, h)
    else:
        parts = [head + '<defs>'
                 f'<linearGradient id="bg" x1="0" y1="0" x2="0" y2="1">'
                 f'<stop offset="0" stop-color="#{top}"/><stop offset="1" stop-color="#{bottom}"/>'
                 f'</linearGradient></defs>'
                 f'<rect width="{w}" height="{h}" fill="url(#bg)"/>']
        # Soft light spots and a low hill give depth without drawing the eye away from the emoji.
        r = min(w, h)
        parts.append(f'<circle cx="{w * 0.12:.1f}" cy="{h * 0.18:.1f}" r="{r * 0.22:.1f}"'
                     f' fill="#ffffff" opacity="0.35"/>')
        parts.append(f'<circle cx="{w * 0.9:.1f}" cy="{h * 0.1:.1f}" r="{r * 0.16:.1f}"'
                     f' fill="#ffffff" opacity="0.3"/>')
        parts.append(f'<ellipse cx="{w * 0.5:.1f}" cy="{h * 1.08:.1f}" rx="{w * 0.75:.1f}"'
                     f' ry="{h * 0.32:.1f}" fill="#ffffff" opacity="0.4"/>')
        slots = compose_slots(len(names), w, h)
    for i, (name, (cx, cy, side)) in enumerate(zip(names, slots)):
        code, _, mod = name.partition("!")
        root = load_drawing(code, openmoji_dir)
        prefixed_ids(root, f"e{i}_")
        if mod == "shadow":
            silhouette(root)
        elif mod:
            raise ManifestError("modificateur inconnu: " + mod)
        inner = "".join(ET.tostring(c, encoding="unicode") for c in root)
        parts.append(f'<svg x="{cx - side / 2:.1f}" y="{cy - side / 2:.1f}" width="{side:.1f}"'
                     f' height="{side:.1f}" viewBox="{root.get("viewBox", "0 0 72 72")}">'
                     f'{inner}</svg>')
    parts.append("</svg>")
    return "".join(parts)


LETTER_COLORS = ["#ea5a47", "#f4aa41", "#61b2e4", "#b1cc33", "#b399c8", "#e67a94"]


def letter_svg(entry):
    w, h = entry["size"]
    text = entry["source"]
    color = LETTER_COLORS[sum(ord(c) for c in text) % len(LETTER_COLORS)]
    font = h * (0.78 if len(text) == 1 else 0.58)
    safe = text.replace("&", "&amp;").replace("<", "&lt;")
    return (f'<svg xmlns="{SVG_NS}" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            f'<text x="{w / 2}" y="{h * 0.5 + font * 0.36:.1f}" text-anchor="middle"'
            f' font-family="Quicksand" font-weight="bold" font-size="{font:.0f}"'
            f' fill="{color}" stroke="#1e1e1e" stroke-width="{h * 0.014:.1f}"'
            f' stroke-linejoin="round">{safe}</text></svg>')


def png_size(path):
    try:
        with open(path, "rb") as f:
            head = f.read(24)
    except OSError:
        return None
    if len(head) < 24 or head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        return None
    return struct.unpack(">II", head[16:24])


def render(entry, out_root, openmoji_dir, rsvg):
    w, h = entry["size"]
    if entry["kind"] == "compose":
        svg = compose_svg(entry, openmoji_dir)
    elif entry["kind"] == "letter":
        svg = letter_svg(entry)
    else:
        svg = drawing_svg(entry, openmoji_dir)
    out = os.path.join(out_root, entry["path"])
    os.makedirs(os.path.dirname(out), exist_ok=True)
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False, encoding="utf-8") as f:
        f.write(svg)
        tmp_svg = f.name
    tmp_png = out + ".part"
    try:
        subprocess.run([rsvg, "-w", str(w), "-h", str(h), "-o", tmp_png, tmp_svg], check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        os.replace(tmp_png, out)
    except subprocess.CalledProcessError as e:
        raise ManifestError(f"rsvg-convert a echoue pour {entry['path']}: "
                            f"{e.stderr.decode(errors='replace').strip()}")
    finally:
        os.unlink(tmp_svg)
        if os.path.exists(tmp_png):
            os.unlink(tmp_png)
    return entry["path"]


def entry_key(entry, openmoji_dir, script_digest):
    h = hashlib.sha1(script_digest)
    h.update(entry["line"].encode())
    for src in sources_of(entry, openmoji_dir):
        try:
            with open(src, "rb") as f:
                h.update(f.read())
        except OSError:
            h.update(b"missing:" + src.encode())
    return h.hexdigest()


def check(entries, out_root):
    problems = []
    for e in entries:
        size = png_size(os.path.join(out_root, e["path"]))
        if size is None:
            problems.append("image absente ou illisible: " + e["path"])
        elif tuple(size) != e["size"]:
            problems.append(f"taille {size[0]}x{size[1]} au lieu de "
                            f"{e['size'][0]}x{e['size'][1]}: {e['path']}")
    return problems


def main():
    ap = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    ap.add_argument("--manifest", required=True)
    ap.add_argument("--openmoji", required=True, help="folder of the openmoji npm package")
    ap.add_argument("--out", required=True, help="built resource folder")
    ap.add_argument("--state", required=True, help="file remembering what was made")
    ap.add_argument("--stamp", help="file touched after a successful run")
    ap.add_argument("--rsvg", default="rsvg-convert")
    ap.add_argument("-j", "--jobs", type=int, default=os.cpu_count() or 4)
    args = ap.parse_args()

    try:
        entries = read_manifest(args.manifest)
    except (OSError, ManifestError) as e:
        print("content: " + str(e), file=sys.stderr)
        return 1
    with open(os.path.abspath(__file__), "rb") as f:
        script_digest = hashlib.sha1(f.read()).digest()
    state = load_state(args.state)

    todo = []
    keys = {}
    for e in entries:
        keys[e["path"]] = entry_key(e, args.openmoji, script_digest)
        out = os.path.join(args.out, e["path"])
        if state.get(e["path"]) != keys[e["path"]] or png_size(out) is None:
            todo.append(e)
    failures = []
    with concurrent.futures.ThreadPoolExecutor(max_workers=max(1, args.jobs)) as pool:
        futures = {pool.submit(render, e, args.out, args.openmoji, args.rsvg): e for e in todo}
        for fut in concurrent.futures.as_completed(futures):
            e = futures[fut]
            try:
                fut.result()
                state[e["path"]] = keys[e["path"]]
            except (ManifestError, OSError, ET.ParseError) as err:
                failures.append(str(err))
                state.pop(e["path"], None)
    # Pictures dropped from the manifest are removed, so the folder holds only what it lists.
    for gone in [p for p in state if p not in keys]:
        try:
            os.unlink(os.path.join(args.out, gone))
        except OSError:
            pass
    state = {p: k for p, k in state.items() if p in keys}
    save_state(args.state, state)
    failures += check(entries, args.out)
    return finish("content", failures,
                  f"{len(todo)} image(s) faite(s), {len(entries) - len(todo)} a jour",
                  args.stamp, len(entries))


if __name__ == "__main__":
    sys.exit(main())
