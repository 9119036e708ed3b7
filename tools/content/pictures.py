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
  landscape the farm scene behind the home, loading and menu screens, laid out for the
           picture's own shape (portrait, landscape or wide): layered hills, a path to a barn,
           trees, a few animals, clouds and flowers scattered irregularly; SOURCE is a seed word
  biome    a biome screen's landscape (biomes.py): the sky and the ground its animals live on,
           laid out for the picture's shape; SOURCE is the biome
SIZE is "N" (N by N) or "WxH". OPTIONS is "-" or a ";"-separated list: recolor=RRGGBB:RRGGBB,...
flip, bg=RRGGBB:RRGGBB (compose background, top and bottom), shadow (compose: the first emoji as
a dark silhouette), soft (compose: no background tile, only a light halo that fades out before
the edges, and larger figures: the home screen's card pictures, drawn on the card's own colour),
like=PATH (landscape: the same drawing as that earlier line, laid out at its size and scaled to
this one, so a small window gets a small copy of the very same farm).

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
import biomes  # noqa: E402

SVG_NS = "http://www.w3.org/2000/svg"
XLINK_NS = "http://www.w3.org/1999/xlink"
ET.register_namespace("", SVG_NS)
ET.register_namespace("xlink", XLINK_NS)

SHAPES = {"path", "circle", "ellipse", "rect", "polygon", "polyline", "line"}
HERE = os.path.dirname(os.path.abspath(__file__))
KINDS = {"color", "backdrop", "outline", "compose", "letter", "landscape", "biome"}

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
            entry = {"kind": kind, "size": parse_size(size), "source": source,
                     "options": parse_options(options), "path": out, "line": line}
            like = entry["options"].get("like")
            if like is not None:
                ref = next((e for e in entries if e["path"] == like), None)
                if kind != "landscape" or ref is None or ref["kind"] != kind or "design" in ref:
                    raise ManifestError(f"{path}:{number}: like= attend une ligne landscape "
                                        f"plus haut: {line}")
                entry["design"] = ref
            entries.append(entry)
    return entries


def source_file(source, openmoji_dir):
    if source.startswith("art/"):
        return os.path.join(HERE, "art", source[4:] + ".svg")
    return os.path.join(openmoji_dir, "color", "svg", source.upper() + ".svg")


LANDSCAPE_EMOJI = ["1F333", "1F332", "1F404", "1F411", "1F414", "1F416", "1F337", "1F33C"]


def sources_of(entry, openmoji_dir):
    if entry["kind"] in ("letter", "biome"):
        return []
    if entry["kind"] == "landscape":
        return [source_file(c, openmoji_dir) for c in LANDSCAPE_EMOJI]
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


def emoji_at(code, cx, base_y, side, openmoji_dir, prefix, flip=False):
    """An emoji standing with its feet at base_y (emoji leave about a tenth of margin)."""
    root = load_drawing(code, openmoji_dir)
    prefixed_ids(root, prefix)
    inner = "".join(ET.tostring(c, encoding="unicode") for c in root)
    if flip:
        inner = f'<g transform="matrix(-1 0 0 1 72 0)">{inner}</g>'
    y = base_y - side * 0.92
    return (f'<svg x="{cx - side / 2:.1f}" y="{y:.1f}" width="{side:.1f}" height="{side:.1f}"'
            f' viewBox="{root.get("viewBox", "0 0 72 72")}">{inner}</svg>')


def hill_path(w, h, top, amp, phase, waves, rnd):
    """A soft hill line across the frame (smooth cubic curves), closed along the bottom."""
    import math
    n = 6
    pts = []
    for i in range(n + 1):
        x = w * i / n
        y = top + amp * math.sin(phase + waves * math.pi * i / n) + rnd.uniform(-amp, amp) * 0.25
        pts.append((x, y))
    d = f"M0,{h} L{pts[0][0]:.1f},{pts[0][1]:.1f}"
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        mx = (x1 - x0) / 2
        d += f" C{x0 + mx:.1f},{y0:.1f} {x1 - mx:.1f},{y1:.1f} {x1:.1f},{y1:.1f}"
    return d + f" L{w},{h} Z", pts


def hill_y(pts, x):
    """Height of a hill line at x (linear between its points; close enough to stand on)."""
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if x0 <= x <= x1:
            t = (x - x0) / (x1 - x0) if x1 > x0 else 0.0
            t = t * t * (3 - 2 * t)  # the curve is flat at its points
            return y0 + (y1 - y0) * t
    return pts[-1][1]


def barn_svg(cx, base_y, side):
    """A red barn with a white trim, drawn in the emoji's style (flat colours, dark outline)."""
    s = side
    x0, x1 = cx - s * 0.45, cx + s * 0.45
    wall_top = base_y - s * 0.55
    roof_top = base_y - s * 0.95
    ol = f'stroke="#3a2a20" stroke-width="{s * 0.025:.1f}" stroke-linejoin="round"'
    return (f'<g>'
            f'<polygon points="{x0:.1f},{base_y:.1f} {x0:.1f},{wall_top:.1f} {cx:.1f},{roof_top:.1f}'
            f' {x1:.1f},{wall_top:.1f} {x1:.1f},{base_y:.1f}" fill="#d9584a" {ol}/>'
            f'<polyline points="{x0 - s * 0.06:.1f},{wall_top + s * 0.05:.1f} {cx:.1f},'
            f'{roof_top - s * 0.04:.1f} {x1 + s * 0.06:.1f},{wall_top + s * 0.05:.1f}"'
            f' fill="none" stroke="#7a2f28" stroke-width="{s * 0.07:.1f}" stroke-linecap="round"'
            f' stroke-linejoin="round"/>'
            f'<rect x="{cx - s * 0.16:.1f}" y="{base_y - s * 0.36:.1f}" width="{s * 0.32:.1f}"'
            f' height="{s * 0.36:.1f}" fill="#fff4e0" {ol}/>'
            f'<path d="M{cx - s * 0.16:.1f},{base_y - s * 0.36:.1f} L{cx + s * 0.16:.1f},{base_y:.1f}'
            f' M{cx + s * 0.16:.1f},{base_y - s * 0.36:.1f} L{cx - s * 0.16:.1f},{base_y:.1f}"'
            f' stroke="#d9584a" stroke-width="{s * 0.04:.1f}"/>'
            f'<circle cx="{cx:.1f}" cy="{wall_top - s * 0.08:.1f}" r="{s * 0.07:.1f}"'
            f' fill="#fff4e0" {ol}/>'
            f'</g>')


def landscape_svg(entry, openmoji_dir):
    import random
    design = entry.get("design", entry)
    w, h = design["size"]
    rnd = random.Random(design["source"] + design["path"])
    portrait = h > w
    wide = w > 2 * h
    u = min(w, h)
    parts = [f'<svg xmlns="{SVG_NS}" xmlns:xlink="{XLINK_NS}" width="{w}" height="{h}"'
             f' viewBox="0 0 {w} {h}"><defs>'
             '<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
             '<stop offset="0" stop-color="#ffe6bd"/><stop offset="1" stop-color="#fff7e0"/>'
             '</linearGradient>'
             '<radialGradient id="sunhalo"><stop offset="0.45" stop-color="#ffd36b"'
             ' stop-opacity="0.55"/><stop offset="1" stop-color="#ffd36b" stop-opacity="0"/>'
             '</radialGradient></defs>'
             f'<rect width="{w}" height="{h}" fill="url(#sky)"/>']
    # Sun, top right, and soft clouds made of overlapping round puffs.
    sx, sy = w * (0.84 if not portrait else 0.78), h * (0.13 if not portrait else 0.08)
    parts.append(f'<circle cx="{sx:.1f}" cy="{sy:.1f}" r="{u * 0.2:.1f}" fill="url(#sunhalo)"/>'
                 f'<circle cx="{sx:.1f}" cy="{sy:.1f}" r="{u * 0.075:.1f}" fill="#ffcc55"/>')
    clouds = 5 if wide else 4
    for i in range(clouds):
        cx = w * (i + 0.3 + rnd.uniform(-0.15, 0.15)) / clouds
        cy = h * (0.08 + rnd.uniform(0.0, 0.14 if not portrait else 0.1))
        r = u * rnd.uniform(0.035, 0.055)
        puffs = [(0, 0, 1.0), (r * 1.1, r * 0.25, 0.8), (-r * 1.0, r * 0.3, 0.7),
                 (r * 0.4, -r * 0.45, 0.75)]
        parts.append('<g fill="#ffffff" opacity="0.92">' + "".join(
            f'<circle cx="{cx + dx:.1f}" cy="{cy + dy:.1f}" r="{r * k:.1f}"/>'
            for dx, dy, k in puffs) + "</g>")
    # Three layers of hills, far to near, lighter and bluer far away.
    horizon = h * (0.5 if portrait else 0.56)
    far_d, far = hill_path(w, h, horizon, u * 0.035, rnd.uniform(0, 3), 2.2, rnd)
    mid_d, mid = hill_path(w, h, horizon + h * 0.09, u * 0.04, rnd.uniform(0, 3), 1.6, rnd)
    near_d, near = hill_path(w, h, horizon + h * 0.22, u * 0.045, rnd.uniform(0, 3), 1.2, rnd)
    parts.append(f'<path d="{far_d}" fill="#d3e6ae"/>')
    # Trees along the far hill's crest.
    items = []
    tree_xs = [0.05, 0.14, 0.27, 0.62, 0.93] if not portrait else [0.08, 0.3, 0.85]
    for i, fx in enumerate(tree_xs):
        x = w * (fx + rnd.uniform(-0.02, 0.02))
        side = u * rnd.uniform(0.13, 0.18)
        items.append((hill_y(far, x), emoji_at("1F333" if i % 2 == 0 else "1F332", x,
                                              hill_y(far, x) + side * 0.05, side, openmoji_dir,
                                              f"t{i}_")))
    for _, svg in sorted(items, key=lambda t: t[0]):
        parts.append(svg)
    parts.append(f'<path d="{mid_d}" fill="#b9da92"/>')
    # The barn on the middle hill, at the right, with a path winding down to the front.
    bx = w * (0.8 if not portrait else 0.72)
    by = hill_y(mid, bx) + u * 0.01
    bside = u * 0.2
    px = w * (0.6 if not portrait else 0.45)
    parts.append(barn_svg(bx, by, bside))
    parts.append(f'<path d="{near_d}" fill="#97c877"/>')
    parts.append(f'<path d="M{bx - bside * 0.1:.1f},{by:.1f} C{bx - bside * 0.5:.1f},{by + h * 0.08:.1f}'
                 f' {px + w * 0.12:.1f},{h * 0.82:.1f} {px:.1f},{h + 2:.1f}'
                 f' L{px + w * 0.14:.1f},{h + 2:.1f} C{px + w * 0.2:.1f},{h * 0.84:.1f}'
                 f' {bx - bside * 0.2:.1f},{by + h * 0.09:.1f} {bx + bside * 0.1:.1f},{by:.1f} Z"'
                 f' fill="#f3dfb0"/>')
    # Animals in the grass, near the edges the panel leaves free.
    animals = [("1F404", 0.1, 0.16, False), ("1F411", 0.25, 0.12, True), ("1F414", 0.9, 0.08, False),
               ("1F416", 0.72, 0.11, True)]
    if portrait:
        animals = [("1F404", 0.18, 0.14, False), ("1F411", 0.5, 0.11, True),
                   ("1F414", 0.85, 0.08, False)]
    for i, (code, fx, k, flip) in enumerate(animals):
        x = w * fx
        base = hill_y(near, x) + h * 0.1 + rnd.uniform(-0.02, 0.03) * h
        parts.append(emoji_at(code, x, min(base, h * 0.97), u * k * 1.1, openmoji_dir, f"a{i}_", flip))
    # Flowers scattered at random in the near grass, small drawn ones plus a few emoji.
    colours = ["#f7a1b6", "#ffffff", "#ffd95a", "#c9b3f0", "#ff9f80"]
    count = int(w * h / (u * u) * 38)
    flowers = []
    for i in range(count):
        x = rnd.uniform(0, w)
        top = hill_y(near, x) + u * 0.02
        y = rnd.uniform(top, h * 0.99)
        r = u * rnd.uniform(0.005, 0.009) * (0.7 + 0.6 * (y - top) / max(1.0, h - top))
        c = rnd.choice(colours)
        petals = "".join(f'<circle cx="{x + r * dx:.1f}" cy="{y + r * dy:.1f}" r="{r:.1f}"/>'
                         for dx, dy in [(0, -1), (0.95, -0.3), (0.6, 0.8), (-0.6, 0.8), (-0.95, -0.3)])
        flowers.append((y, f'<g fill="{c}">{petals}</g><circle cx="{x:.1f}" cy="{y:.1f}"'
                           f' r="{r * 0.7:.1f}" fill="#f4a33a"/>'))
    for i in range(4 if not portrait else 3):
        x = rnd.uniform(0.03, 0.97) * w
        y = rnd.uniform(hill_y(near, x) + u * 0.06, h * 0.98)
        flowers.append((y, emoji_at(rnd.choice(["1F337", "1F33C"]), x, y, u * 0.05, openmoji_dir,
                                    f"f{i}_")))
    for _, svg in sorted(flowers, key=lambda t: t[0]):
        parts.append(svg)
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
    elif entry["kind"] == "landscape":
        svg = landscape_svg(entry, openmoji_dir)
    elif entry["kind"] == "biome":
        svg = biomes.biome_svg(entry["source"], w, h, SVG_NS)
        if svg is None:
            raise ManifestError("biome sans dessin: " + entry["source"])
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
    if "design" in entry:
        h.update(entry["design"]["line"].encode())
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
    digest = hashlib.sha1()
    for script in (os.path.abspath(__file__), os.path.join(HERE, "biomes.py")):
        with open(script, "rb") as f:
            digest.update(f.read())
    script_digest = digest.digest()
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
