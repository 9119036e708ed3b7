"""The biome screens' landscapes: a sky in the biome's colour and the ground its animals live
on, laid out for the picture's own shape (landscape or portrait).

The screen places its animals with their centres between 0.36 and 0.7 of the height, so the
habitat reaches from a little above that band down to the bottom edge: the ground starts at
HORIZON, the sea at the ocean's surface even higher, so that every animal stands on (or swims
in) its own ground rather than in the sky. A strip 20 px wide along the left edge keeps the
plain ground colour at the animals' height: no picture is placed there and the screen's checks
read it.
"""
import math
import random

HORIZON = 0.4
SEA_SURFACE = 0.27
SIDE_STRIP = 20


def _grad(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/>'
            '</linearGradient>')


def _wave_line(w, y, amp, waves, phase, rnd, jitter=0.2):
    """Points of a soft line across the frame."""
    n = 12
    pts = []
    for i in range(n + 1):
        x = w * i / n
        pts.append((x, y + amp * math.sin(phase + waves * math.pi * i / n)
                    + rnd.uniform(-amp, amp) * jitter))
    return pts


def _smooth(pts):
    d = f"M{pts[0][0]:.1f},{pts[0][1]:.1f}"
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        mx = (x1 - x0) / 2
        d += f" C{x0 + mx:.1f},{y0:.1f} {x1 - mx:.1f},{y1:.1f} {x1:.1f},{y1:.1f}"
    return d


def _band(w, h, pts, fill):
    return f'<path d="{_smooth(pts)} L{w},{h} L0,{h} Z" fill="{fill}"/>'


def _y_at(pts, x):
    for (x0, y0), (x1, y1) in zip(pts, pts[1:]):
        if x0 <= x <= x1:
            t = (x - x0) / (x1 - x0) if x1 > x0 else 0.0
            t = t * t * (3 - 2 * t)
            return y0 + (y1 - y0) * t
    return pts[-1][1]


def _xs(rnd, w, count, lo=0.0, hi=1.0):
    """Spread-out positions across the frame, clear of the left strip."""
    out = []
    for i in range(count):
        f = lo + (hi - lo) * (i + rnd.uniform(0.2, 0.8)) / count
        out.append(max(SIDE_STRIP + 8.0, w * f))
    return out


def _sky(w, h, top, bottom, defs=""):
    """The sky over the whole frame, the biome's own colour over its top third (a wider window
    shows the picture with its top cut off) fading toward the horizon; `defs` adds the
    picture's other gradients."""
    sky = (f'<linearGradient id="sky" x1="0" y1="0" x2="0" y2="1">'
           f'<stop offset="0" stop-color="{top}"/><stop offset="0.3" stop-color="{top}"/>'
           f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')
    return [f'<defs>{sky}{defs}</defs>', f'<rect width="{w}" height="{h}" fill="url(#sky)"/>']


def _sun_and_clouds(w, h, u, rnd, sun="#fff0a0", clouds=3):
    parts = [f'<circle cx="{w * 0.84:.1f}" cy="{h * 0.1:.1f}" r="{u * 0.07:.1f}" fill="{sun}"'
             ' opacity="0.95"/>']
    for i in range(clouds):
        cx = w * (0.3 + 0.22 * i + rnd.uniform(-0.05, 0.05))
        cy = h * rnd.uniform(0.08, 0.2)
        r = u * rnd.uniform(0.03, 0.045)
        parts.append('<g fill="#ffffff" opacity="0.85">' + "".join(
            f'<circle cx="{cx + dx * r:.1f}" cy="{cy + dy * r:.1f}" r="{r * k:.1f}"/>'
            for dx, dy, k in [(0, 0, 1.0), (1.1, 0.3, 0.75), (-1.0, 0.3, 0.7)]) + "</g>")
    return parts


def _pine(x, base, s, shade):
    parts = [f'<rect x="{x - s * 0.06:.1f}" y="{base - s * 0.25:.1f}" width="{s * 0.12:.1f}"'
             f' height="{s * 0.25:.1f}" fill="#6b4a2e"/>']
    for i in range(3):
        y = base - s * (0.2 + 0.27 * i)
        half = s * (0.36 - 0.08 * i)
        parts.append(f'<polygon points="{x - half:.1f},{y:.1f} {x:.1f},{y - s * 0.42:.1f}'
                     f' {x + half:.1f},{y:.1f}" fill="{shade}"/>')
    return "".join(parts)


def _acacia(x, base, s):
    bark = "#7a5632"
    return (f'<path d="M{x:.1f},{base:.1f} L{x:.1f},{base - s * 0.5:.1f}'
            f' M{x:.1f},{base - s * 0.35:.1f} L{x - s * 0.25:.1f},{base - s * 0.58:.1f}'
            f' M{x:.1f},{base - s * 0.35:.1f} L{x + s * 0.28:.1f},{base - s * 0.6:.1f}"'
            f' stroke="{bark}" stroke-width="{s * 0.05:.1f}" stroke-linecap="round" fill="none"/>'
            f'<ellipse cx="{x:.1f}" cy="{base - s * 0.64:.1f}" rx="{s * 0.55:.1f}"'
            f' ry="{s * 0.13:.1f}" fill="#6f8a35"/>'
            f'<ellipse cx="{x + s * 0.1:.1f}" cy="{base - s * 0.68:.1f}" rx="{s * 0.38:.1f}"'
            f' ry="{s * 0.08:.1f}" fill="#86a244"/>')


def _palm(x, base, s):
    top = (x + s * 0.1, base - s * 0.85)
    parts = [f'<path d="M{x:.1f},{base:.1f} Q{x - s * 0.05:.1f},{base - s * 0.45:.1f}'
             f' {top[0]:.1f},{top[1]:.1f}" stroke="#8a6238" stroke-width="{s * 0.07:.1f}"'
             ' fill="none" stroke-linecap="round"/>']
    for i in range(6):
        a = -3.0 + i * 0.56
        tx = top[0] + math.cos(a) * s * 0.5
        ty = top[1] + (math.sin(a) * 0.5 + 0.3) * s * 0.5
        cx = top[0] + math.cos(a) * s * 0.25
        cy = top[1] + math.sin(a) * s * 0.22 - s * 0.08
        parts.append(f'<path d="M{top[0]:.1f},{top[1]:.1f} Q{cx:.1f},{cy:.1f} {tx:.1f},{ty:.1f}"'
                     f' stroke="#2f7a3c" stroke-width="{s * 0.08:.1f}" fill="none"'
                     ' stroke-linecap="round"/>')
    return "".join(parts)


def _tuft(x, y, s, colour):
    return (f'<path d="M{x - s:.1f},{y:.1f} L{x - s * 0.5:.1f},{y - s * 1.8:.1f}'
            f' L{x:.1f},{y:.1f} L{x + s * 0.3:.1f},{y - s * 2.2:.1f} L{x + s * 0.7:.1f},{y:.1f}'
            f' L{x + s * 1.2:.1f},{y - s * 1.5:.1f} L{x + s * 1.4:.1f},{y:.1f} Z"'
            f' fill="{colour}"/>')


def _flower(x, y, r, colour):
    petals = "".join(f'<circle cx="{x + r * dx:.1f}" cy="{y + r * dy:.1f}" r="{r:.1f}"/>'
                     for dx, dy in [(0, -1), (0.95, -0.3), (0.6, 0.8), (-0.6, 0.8), (-0.95, -0.3)])
    return (f'<g fill="{colour}">{petals}</g><circle cx="{x:.1f}" cy="{y:.1f}" r="{r * 0.7:.1f}"'
            ' fill="#f4a33a"/>')


def _ground_details(rnd, w, h, top, count, make):
    """Details scattered over the ground, far ones small, drawn back to front."""
    items = []
    for _ in range(count):
        x = rnd.uniform(SIDE_STRIP + 12.0, w - 8.0)
        y = rnd.uniform(top + (h - top) * 0.06, h * 0.99)
        depth = (y - top) / max(1.0, h - top)
        items.append((y, make(x, y, 1.0 + 2.0 * depth)))
    return [svg for _, svg in sorted(items, key=lambda t: t[0])]


def forest(w, h, u, rnd):
    hz = h * HORIZON
    parts = _sky(w, h, "#85c794", "#d6f0d2", _grad("g", "#8fcf72", "#5f9f4c"))
    parts += _sun_and_clouds(w, h, u, rnd, clouds=2)
    far = _wave_line(w, hz - u * 0.05, u * 0.025, 2.0, rnd.uniform(0, 3), rnd)
    parts.append(_band(w, h, far, "#a8d49a"))
    # Two rows of pines along the edge of the wood, the far row paler.
    for row, (shade, k) in enumerate([("#5f9a68", 0.75), ("#3f7a4a", 1.0)]):
        count = max(5, int(w / (u * 0.12 * k)))
        for x in _xs(rnd, w, count):
            s = u * rnd.uniform(0.16, 0.24) * k
            parts.append(_pine(x, _y_at(far, x) + u * (0.02 + 0.025 * row), s, shade))
    ground = _wave_line(w, hz, u * 0.012, 1.4, rnd.uniform(0, 3), rnd)
    parts.append(_band(w, h, ground, "url(#g)"))

    def detail(x, y, k):
        c = rnd.random()
        if c < 0.45:
            return _tuft(x, y, u * 0.006 * k, "#4f8a3e")
        if c < 0.7:
            return (f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{u * 0.008 * k:.1f}"'
                    f' ry="{u * 0.004 * k:.1f}" fill="{rnd.choice(["#e8892f", "#d2622a", "#f0b43c"])}"'
                    f' transform="rotate({rnd.uniform(-40, 40):.0f} {x:.1f} {y:.1f})"/>')
        if c < 0.85:
            s = u * 0.012 * k
            return (f'<rect x="{x - s * 0.3:.1f}" y="{y - s:.1f}" width="{s * 0.6:.1f}"'
                    f' height="{s:.1f}" fill="#f6ecd8"/><path d="M{x - s:.1f},{y - s:.1f}'
                    f' Q{x:.1f},{y - s * 2.2:.1f} {x + s:.1f},{y - s:.1f} Z" fill="#d9443a"/>'
                    f'<circle cx="{x - s * 0.3:.1f}" cy="{y - s * 1.35:.1f}" r="{s * 0.18:.1f}"'
                    ' fill="#ffffff"/>')
        return _flower(x, y, u * 0.005 * k, rnd.choice(["#ffffff", "#f7a1b6", "#c9b3f0"]))

    parts += _ground_details(rnd, w, h, hz, int(w * h / (u * u) * 24), detail)
    return parts


def savanna(w, h, u, rnd):
    hz = h * HORIZON
    parts = _sky(w, h, "#d1b86b", "#f7e6b8", _grad("g", "#e3c26a", "#c49a3e"))
    parts.append(f'<circle cx="{w * 0.8:.1f}" cy="{hz - u * 0.1:.1f}" r="{u * 0.11:.1f}"'
                 ' fill="#f9d27a" opacity="0.9"/>')
    # A far mountain with a snowy top, pale in the haze.
    mx = w * 0.3
    parts.append(f'<polygon points="{mx - u * 0.35:.1f},{hz:.1f} {mx:.1f},{hz - u * 0.2:.1f}'
                 f' {mx + u * 0.4:.1f},{hz:.1f}" fill="#d9c39a"/>'
                 f'<polygon points="{mx - u * 0.07:.1f},{hz - u * 0.16:.1f} {mx:.1f},'
                 f'{hz - u * 0.2:.1f} {mx + u * 0.08:.1f},{hz - u * 0.16:.1f}" fill="#fff8ea"/>')
    ground = _wave_line(w, hz, u * 0.01, 1.2, rnd.uniform(0, 3), rnd)
    parts.append(_band(w, h, ground, "url(#g)"))
    for x in _xs(rnd, w, max(2, int(w / (u * 0.7))), 0.05, 0.95):
        parts.append(_acacia(x, _y_at(ground, x) + u * 0.01, u * rnd.uniform(0.22, 0.3)))

    def detail(x, y, k):
        c = rnd.random()
        if c < 0.8:
            return _tuft(x, y, u * 0.007 * k, rnd.choice(["#b98a32", "#d8b455", "#a87a2a"]))
        r = u * 0.012 * k
        return (f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{r * 1.4:.1f}" ry="{r:.1f}"'
                ' fill="#a89a86"/>')

    parts += _ground_details(rnd, w, h, hz, int(w * h / (u * u) * 26), detail)
    return parts


def jungle(w, h, u, rnd):
    hz = h * HORIZON
    parts = _sky(w, h, "#338557", "#8fd0a0", _grad("g", "#5fa044", "#3c7a30"))
    far = _wave_line(w, hz - u * 0.04, u * 0.03, 3.0, rnd.uniform(0, 3), rnd)
    parts.append(_band(w, h, far, "#4f9a5e"))
    for x in _xs(rnd, w, max(4, int(w / (u * 0.22)))):
        parts.append(_palm(x, _y_at(far, x) + u * 0.04, u * rnd.uniform(0.24, 0.34)))
    ground = _wave_line(w, hz, u * 0.012, 2.0, rnd.uniform(0, 3), rnd)
    parts.append(_band(w, h, ground, "url(#g)"))
    # The canopy along the top edge, with lianas hanging from it.
    for x in _xs(rnd, w, max(4, int(w / (u * 0.12))), 0.0, 1.0):
        length = h * rnd.uniform(0.12, 0.3)
        parts.append(f'<path d="M{x:.1f},0 Q{x + u * 0.03:.1f},{length * 0.5:.1f} {x:.1f},'
                     f'{length:.1f}" stroke="#2d6a34" stroke-width="{u * 0.006:.1f}" fill="none"/>'
                     f'<ellipse cx="{x:.1f}" cy="{length:.1f}" rx="{u * 0.012:.1f}"'
                     f' ry="{u * 0.02:.1f}" fill="#3f8f46"/>')
    for i in range(int(w / (u * 0.08)) + 2):
        x = w * i / max(1, int(w / (u * 0.08)))
        parts.append(f'<ellipse cx="{x:.1f}" cy="{-u * 0.01:.1f}" rx="{u * 0.09:.1f}"'
                     f' ry="{u * 0.06:.1f}" fill="{rnd.choice(["#1f5e34", "#2a7040", "#1a5230"])}"/>')

    def detail(x, y, k):
        c = rnd.random()
        if c < 0.6:
            s = u * 0.02 * k
            return (f'<path d="M{x:.1f},{y:.1f} Q{x - s:.1f},{y - s * 1.2:.1f} {x - s * 1.6:.1f},'
                    f'{y - s * 0.4:.1f} M{x:.1f},{y:.1f} Q{x + s:.1f},{y - s * 1.3:.1f}'
                    f' {x + s * 1.7:.1f},{y - s * 0.5:.1f} M{x:.1f},{y:.1f} L{x + s * 0.1:.1f},'
                    f'{y - s * 1.6:.1f}" stroke="#2f6e2a" stroke-width="{s * 0.35:.1f}"'
                    ' fill="none" stroke-linecap="round"/>')
        return _flower(x, y, u * 0.006 * k, rnd.choice(["#e8453c", "#f26fa0", "#ffb13b"]))

    parts += _ground_details(rnd, w, h, hz, int(w * h / (u * u) * 30), detail)
    return parts


def ice(w, h, u, rnd):
    hz = h * HORIZON
    parts = _sky(w, h, "#bde6f5", "#eef9fd",
                 _grad("g", "#f7fcff", "#d5e8f4") + _grad("sea", "#4f9fd0", "#3a86bd"))
    parts += _sun_and_clouds(w, h, u, rnd, sun="#fff6c8", clouds=2)
    # The polar sea at the horizon, icebergs floating on it.
    sea_top = hz - u * 0.07
    parts.append(f'<rect x="0" y="{sea_top:.1f}" width="{w}" height="{h - sea_top:.1f}"'
                 ' fill="url(#sea)"/>')
    for x in _xs(rnd, w, max(2, int(w / (u * 0.6))), 0.05, 0.95):
        s = u * rnd.uniform(0.1, 0.18)
        b = sea_top + u * 0.04
        parts.append(f'<polygon points="{x - s:.1f},{b:.1f} {x - s * 0.5:.1f},{b - s * 0.6:.1f}'
                     f' {x - s * 0.1:.1f},{b - s * 0.9:.1f} {x + s * 0.4:.1f},{b - s * 0.5:.1f}'
                     f' {x + s:.1f},{b:.1f}" fill="#ffffff"/><polygon points="{x - s * 0.1:.1f},'
                     f'{b - s * 0.9:.1f} {x + s * 0.4:.1f},{b - s * 0.5:.1f} {x + s:.1f},{b:.1f}'
                     f' {x:.1f},{b:.1f}" fill="#cfe6f4"/>')
    ground = _wave_line(w, hz, u * 0.015, 1.6, rnd.uniform(0, 3), rnd)
    parts.append(_band(w, h, ground, "url(#g)"))
    # Soft drifts: pale blue shadows curving over the snow.
    for i in range(int(h / (u * 0.12))):
        y = hz + (h - hz) * (i + 0.5) / max(1, int(h / (u * 0.12)))
        x = rnd.uniform(0.2, 0.8) * w
        parts.append(f'<path d="M{x - u * 0.3:.1f},{y:.1f} Q{x:.1f},{y - u * 0.04:.1f}'
                     f' {x + u * 0.3:.1f},{y:.1f}" stroke="#c3dcee" stroke-width="{u * 0.008:.1f}"'
                     ' fill="none" stroke-linecap="round"/>')

    def detail(x, y, k):
        s = u * 0.02 * k
        return (f'<polygon points="{x - s:.1f},{y:.1f} {x - s * 0.6:.1f},{y - s * 0.7:.1f}'
                f' {x + s * 0.5:.1f},{y - s * 0.8:.1f} {x + s:.1f},{y:.1f}" fill="#e6f3fb"'
                ' stroke="#b9d6ea" stroke-width="1.5"/>')

    parts += _ground_details(rnd, w, h, hz, int(w * h / (u * u) * 5), detail)
    return parts


def ocean(w, h, u, rnd):
    sea = h * SEA_SURFACE
    floor = h * 0.86
    parts = _sky(w, h, "#9fd6f2", "#e2f4fc",
                 _grad("sea", "#63b8e3", "#25689e") + _grad("sand", "#f1dba2", "#d9bd78"))
    parts += _sun_and_clouds(w, h, u, rnd, clouds=2)
    surface = _wave_line(w, sea, u * 0.008, 8.0, 0.0, rnd, 0.0)
    parts.append(_band(w, h, surface, "url(#sea)"))
    # Light falling through the water, and the white crests of the small waves.
    for x in _xs(rnd, w, max(3, int(w / (u * 0.35)))):
        spread = u * 0.06
        parts.append(f'<polygon points="{x - spread:.1f},{sea:.1f} {x + spread:.1f},{sea:.1f}'
                     f' {x + spread * 3:.1f},{floor:.1f} {x + spread:.1f},{floor:.1f}"'
                     ' fill="#ffffff" opacity="0.08"/>')
    for i in range(int(w / (u * 0.1)) + 1):
        x = w * i / max(1, int(w / (u * 0.1)))
        parts.append(f'<path d="M{x - u * 0.025:.1f},{sea + u * 0.004:.1f} Q{x:.1f},'
                     f'{sea - u * 0.012:.1f} {x + u * 0.025:.1f},{sea + u * 0.004:.1f}"'
                     f' stroke="#ffffff" stroke-width="{u * 0.005:.1f}" fill="none"'
                     ' stroke-linecap="round"/>')
    for _ in range(int(w * h / (u * u) * 14)):
        x = rnd.uniform(SIDE_STRIP + 10.0, w - 6.0)
        y = rnd.uniform(sea + u * 0.04, floor)
        r = u * rnd.uniform(0.004, 0.01)
        parts.append(f'<circle cx="{x:.1f}" cy="{y:.1f}" r="{r:.1f}" fill="#ffffff"'
                     f' fill-opacity="0.25" stroke="#ffffff" stroke-opacity="0.7"'
                     f' stroke-width="{max(1.0, r * 0.25):.1f}"/>')
    sand = _wave_line(w, floor, u * 0.015, 2.4, rnd.uniform(0, 3), rnd)
    # Seaweed swaying up from the sand, behind it.
    for x in _xs(rnd, w, max(4, int(w / (u * 0.16)))):
        tall = u * rnd.uniform(0.12, 0.25)
        base = _y_at(sand, x) + u * 0.02
        sway = u * 0.03
        parts.append(f'<path d="M{x:.1f},{base:.1f} C{x - sway:.1f},{base - tall * 0.35:.1f}'
                     f' {x + sway:.1f},{base - tall * 0.65:.1f} {x:.1f},{base - tall:.1f}"'
                     f' stroke="{rnd.choice(["#3f9a5a", "#5cb068", "#2e7d4f"])}"'
                     f' stroke-width="{u * 0.012:.1f}" fill="none" stroke-linecap="round"/>')
    parts.append(_band(w, h, sand, "url(#sand)"))

    def detail(x, y, k):
        c = rnd.random()
        s = u * 0.012 * k
        if c < 0.4:
            return (f'<path d="M{x - s:.1f},{y:.1f} Q{x:.1f},{y - s * 1.8:.1f} {x + s:.1f},'
                    f'{y:.1f} Z" fill="#f6c7b6" stroke="#d98f7a" stroke-width="1.2"/>')
        if c < 0.7:
            pts = " ".join(f"{x + s * (1.0 if i % 2 == 0 else 0.45) * math.sin(i * math.pi / 5):.1f},"
                           f"{y - s * (1.0 if i % 2 == 0 else 0.45) * math.cos(i * math.pi / 5):.1f}"
                           for i in range(10))
            return f'<polygon points="{pts}" fill="#f08a5d"/>'
        return (f'<ellipse cx="{x:.1f}" cy="{y:.1f}" rx="{s * 1.2:.1f}" ry="{s * 0.6:.1f}"'
                ' fill="#c9b48a"/>')

    parts += _ground_details(rnd, w, h, floor, int(w * h / (u * u) * 6), detail)
    return parts


def farm(w, h, u, rnd):
    hz = h * HORIZON
    parts = _sky(w, h, "#ffe6bd", "#fff7e0", _grad("g", "#a8d685", "#7bb35e"))
    parts += _sun_and_clouds(w, h, u, rnd, sun="#ffcc55")
    far = _wave_line(w, hz - u * 0.05, u * 0.03, 1.8, rnd.uniform(0, 3), rnd)
    parts.append(_band(w, h, far, "#cfe5a8"))
    # The barn on the far hill at the right, a fence along the meadow's far edge.
    bx, s = w * 0.82, u * 0.22
    by = _y_at(far, bx) + u * 0.02
    parts.append(f'<polygon points="{bx - s * 0.45:.1f},{by:.1f} {bx - s * 0.45:.1f},'
                 f'{by - s * 0.55:.1f} {bx:.1f},{by - s * 0.95:.1f} {bx + s * 0.45:.1f},'
                 f'{by - s * 0.55:.1f} {bx + s * 0.45:.1f},{by:.1f}" fill="#d9584a"/>'
                 f'<polyline points="{bx - s * 0.52:.1f},{by - s * 0.5:.1f} {bx:.1f},'
                 f'{by - s * 0.99:.1f} {bx + s * 0.52:.1f},{by - s * 0.5:.1f}" fill="none"'
                 f' stroke="#7a2f28" stroke-width="{s * 0.07:.1f}" stroke-linecap="round"/>'
                 f'<rect x="{bx - s * 0.16:.1f}" y="{by - s * 0.36:.1f}" width="{s * 0.32:.1f}"'
                 f' height="{s * 0.36:.1f}" fill="#fff4e0"/>')
    ground = _wave_line(w, hz, u * 0.01, 1.2, rnd.uniform(0, 3), rnd)
    parts.append(_band(w, h, ground, "url(#g)"))
    wood = "#b98a5a"
    fence_end = w * 0.62
    step = u * 0.06
    x = SIDE_STRIP + 10.0
    while x < fence_end:
        y = _y_at(ground, x)
        parts.append(f'<rect x="{x:.1f}" y="{y - u * 0.06:.1f}" width="{u * 0.01:.1f}"'
                     f' height="{u * 0.07:.1f}" fill="{wood}"/>')
        x += step
    for dy in (0.045, 0.02):
        pts = [(px, _y_at(ground, px) - u * dy)
               for px in [SIDE_STRIP + 10.0 + i * (fence_end - SIDE_STRIP - 10.0) / 12
                          for i in range(13)]]
        parts.append(f'<path d="{_smooth(pts)}" stroke="{wood}" stroke-width="{u * 0.008:.1f}"'
                     ' fill="none"/>')

    def detail(x, y, k):
        if rnd.random() < 0.55:
            return _tuft(x, y, u * 0.006 * k, "#5f9a46")
        return _flower(x, y, u * 0.006 * k,
                       rnd.choice(["#f7a1b6", "#ffffff", "#ffd95a", "#c9b3f0", "#ff9f80"]))

    parts += _ground_details(rnd, w, h, hz, int(w * h / (u * u) * 26), detail)
    return parts


BIOMES = {"forest": forest, "savanna": savanna, "jungle": jungle, "ice": ice, "ocean": ocean,
          "farm": farm}


def biome_svg(name, w, h, svg_ns):
    """The whole picture as SVG text; None for a biome without a drawing."""
    draw = BIOMES.get(name)
    if draw is None:
        return None
    rnd = random.Random(f"{name}:{w}x{h}")
    parts = draw(w, h, min(w, h), rnd)
    return (f'<svg xmlns="{svg_ns}" width="{w}" height="{h}" viewBox="0 0 {w} {h}">'
            + "".join(parts) + "</svg>")
