"""Small helpers that write flat-style SVG pictures, sprite sheets and animation descriptions.

Pictures are SVG text fragments in their own unscaled coordinates; `TOutput` collects every
picture with its output name and renders them all to PNG with rsvg-convert at the end.
"""
import math
import os
import subprocess
import xml.sax.saxutils
from concurrent.futures import ThreadPoolExecutor

kOutline = "#3b2a24"
kStrokeWidth = 1.2
# Clear space between sheet cells (unscaled units): keeps bilinear sampling from bleeding, and
# with sheet scales of 1, 1.5 or 2 every cell still starts on a whole pixel.
kCellPad = 2


def fmt(v):
    """Numbers as short SVG text."""
    if isinstance(v, float):
        text = f"{v:.2f}".rstrip("0").rstrip(".")
        return text if text not in ("", "-0") else "0"
    return str(v)


def attrs(**kw):
    parts = []
    for key, value in kw.items():
        if value is None:
            continue
        name = key.rstrip("_").replace("_", "-")
        parts.append(f'{name}="{fmt(value)}"')
    return " ".join(parts)


def rect(x, y, w, h, fill, rx=0, stroke=kOutline, sw=kStrokeWidth, opacity=None):
    return f'<rect {attrs(x=x, y=y, width=w, height=h, rx=rx, fill=fill, stroke=stroke, stroke_width=sw if stroke != "none" else None, opacity=opacity)}/>'


def circle(cx, cy, r, fill, stroke=kOutline, sw=kStrokeWidth, opacity=None):
    return f'<circle {attrs(cx=cx, cy=cy, r=r, fill=fill, stroke=stroke, stroke_width=sw if stroke != "none" else None, opacity=opacity)}/>'


def ellipse(cx, cy, rx, ry, fill, stroke=kOutline, sw=kStrokeWidth, opacity=None):
    return f'<ellipse {attrs(cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, stroke=stroke, stroke_width=sw if stroke != "none" else None, opacity=opacity)}/>'


def path(d, fill="none", stroke=kOutline, sw=kStrokeWidth, opacity=None, cap="round"):
    return f'<path {attrs(d=d, fill=fill, stroke=stroke, stroke_width=sw if stroke != "none" else None, opacity=opacity, stroke_linecap=cap, stroke_linejoin="round")}/>'


def line(x1, y1, x2, y2, stroke=kOutline, sw=kStrokeWidth):
    return path(f"M{fmt(x1)},{fmt(y1)} L{fmt(x2)},{fmt(y2)}", stroke=stroke, sw=sw)


def polygon(points, fill, stroke=kOutline, sw=kStrokeWidth, opacity=None):
    pts = " ".join(f"{fmt(x)},{fmt(y)}" for x, y in points)
    return f'<polygon {attrs(points=pts, fill=fill, stroke=stroke, stroke_width=sw if stroke != "none" else None, opacity=opacity)} stroke-linejoin="round"/>'


def star_points(cx, cy, r_out, r_in, n=5, start=-math.pi / 2):
    pts = []
    for i in range(n * 2):
        r = r_out if i % 2 == 0 else r_in
        a = start + i * math.pi / n
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def text(x, y, s, size, fill="#ffffff", weight="bold", anchor="middle", stroke=None, sw=2.0, family="DejaVu Sans"):
    stroke_part = f' stroke="{stroke}" stroke-width="{fmt(sw)}" paint-order="stroke"' if stroke else ""
    return (f'<text x="{fmt(x)}" y="{fmt(y)}" font-family="{family}" font-size="{fmt(size)}" '
            f'font-weight="{weight}" text-anchor="{anchor}" fill="{fill}"{stroke_part}>'
            f'{xml.sax.saxutils.escape(s)}</text>')


def group(body, dx=0, dy=0, scale_x=1, scale_y=1, rotate=0, opacity=None):
    transform = []
    if dx or dy:
        transform.append(f"translate({fmt(dx)},{fmt(dy)})")
    if rotate:
        transform.append(f"rotate({fmt(rotate)})")
    if scale_x != 1 or scale_y != 1:
        transform.append(f"scale({fmt(scale_x)},{fmt(scale_y)})")
    t = f' transform="{" ".join(transform)}"' if transform else ""
    o = f' opacity="{fmt(opacity)}"' if opacity is not None else ""
    return f"<g{t}{o}>{body}</g>"


def mirror(body, width):
    """The fragment flipped left to right inside a box of the given width."""
    return f'<g transform="translate({fmt(width)},0) scale(-1,1)">{body}</g>'


def linear_gradient(gid, top, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def svg_document(width, height, body, scale=1.0, defs=""):
    w = max(1, int(round(width * scale)))
    h = max(1, int(round(height * scale)))
    d = f"<defs>{defs}</defs>" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{w}" height="{h}" '
            f'viewBox="0 0 {fmt(width)} {fmt(height)}">{d}{body}</svg>')


class TFrame:
    """One animation frame: its picture, registration point and anchors (all in unscaled units)."""

    def __init__(self, body, anchors=None, reg=None):
        self.body = body
        self.anchors = anchors or {}
        self.reg = reg


class TAnimation:
    """A sprite sheet of equal cells with its XML description.

    anchor_scale turns an anchor's offset from the registration point (unscaled cell units) into
    the pixels the game adds it with: the screen scale the animation is drawn at.
    """

    def __init__(self, name, cell_w, cell_h, reg, frames, script, scale=1, anchor_scale=1.0,
                 image="anim.png", defs=""):
        self.name = name
        self.cell_w = cell_w
        self.cell_h = cell_h
        self.reg = reg
        self.frames = frames
        self.script = script
        self.scale = scale
        self.anchor_scale = anchor_scale
        self.image = image
        self.defs = defs

    def grid(self):
        n = len(self.frames)
        cols = max(1, int(math.ceil(math.sqrt(n * self.cell_h / self.cell_w))))
        cols = min(cols, n)
        rows = int(math.ceil(n / cols))
        return cols, rows

    def sheet_svg(self):
        cols, rows = self.grid()
        pad = kCellPad
        cw, ch = self.cell_w + pad, self.cell_h + pad
        body = []
        for i, frame in enumerate(self.frames):
            cx, cy = (i % cols) * cw, (i // cols) * ch
            clip = f"c{i}"
            body.append(f'<clipPath id="{clip}"><rect x="0" y="0" width="{self.cell_w}" height="{self.cell_h}"/></clipPath>')
            body.append(f'<g transform="translate({cx},{cy})"><g clip-path="url(#{clip})">{frame.body}</g></g>')
        return svg_document(cols * cw, rows * ch, "".join(body), self.scale, self.defs)

    def description(self, image_name, sequence_name="anim"):
        cols, _ = self.grid()
        pad = kCellPad
        lines = [f'<sequence name="{sequence_name}" source="artgen" scale="{fmt(self.scale)}">',
                 f'  <img name="{image_name}" w="{self.cell_w}" h="{self.cell_h}"/>',
                 "  <framelist>"]
        for i, frame in enumerate(self.frames):
            reg = frame.reg or self.reg
            x, y = (i % cols) * (self.cell_w + pad), (i // cols) * (self.cell_h + pad)
            head = (f'    <frame x="{x}" y="{y}" w="{self.cell_w}" h="{self.cell_h}" '
                    f'regx="{fmt(reg[0])}" regy="{fmt(reg[1])}"')
            if not frame.anchors:
                lines.append(head + "/>")
                continue
            lines.append(head + ">")
            for aname, (ax, ay) in frame.anchors.items():
                ox = int(round((ax - reg[0]) * self.anchor_scale))
                oy = int(round((ay - reg[1]) * self.anchor_scale))
                lines.append(f'      <anchor name="{aname}" x="{ox}" y="{oy}"/>')
            lines.append("    </frame>")
        lines.append("  </framelist>")
        lines.append("  <script>" + xml.sax.saxutils.escape(self.script) + "</script>")
        lines.append("</sequence>")
        return "\n".join(lines) + "\n"


class TOutput:
    """Collects pictures and text files under one output folder and renders the pictures."""

    def __init__(self, root, rsvg):
        self.root = root
        self.rsvg = rsvg
        self.pictures = []  # (relative png name, svg text)
        self.written = []

    def picture(self, name, width, height, body, scale=1.0, defs=""):
        self.pictures.append((name + ".png", svg_document(width, height, body, scale, defs)))

    def text_file(self, name, content):
        full = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(full), exist_ok=True)
        with open(full, "w", encoding="utf-8", newline="\n") as f:
            f.write(content)
        self.written.append(name)

    def animation(self, xml_name, anim, image_name=None):
        """Writes the sheet beside the description; image_name overrides the sheet's file name."""
        folder = os.path.dirname(xml_name)
        image = image_name or anim.image
        self.pictures.append((os.path.join(folder, image), anim.sheet_svg()))
        self.text_file(xml_name, '<?xml version="1.0" encoding="utf-8"?>\n' + anim.description(image))

    def render(self, svg_dir):
        def one(item):
            name, svg = item
            src = os.path.join(svg_dir, name[:-4] + ".svg")
            dst = os.path.join(self.root, name)
            os.makedirs(os.path.dirname(src), exist_ok=True)
            os.makedirs(os.path.dirname(dst), exist_ok=True)
            with open(src, "w", encoding="utf-8") as f:
                f.write(svg)
            result = subprocess.run([self.rsvg, "-f", "png", "-o", dst, src], capture_output=True, text=True)
            if result.returncode != 0:
                return f"{name}: {result.stderr.strip()}"
            return None
        names = [n for n, _ in self.pictures]
        duplicates = {n for n in names if names.count(n) > 1}
        if duplicates:
            raise SystemExit(f"artgen: pictures written twice: {sorted(duplicates)}")
        with ThreadPoolExecutor(max_workers=os.cpu_count() or 4) as pool:
            errors = [e for e in pool.map(one, self.pictures) if e]
        if errors:
            raise SystemExit("artgen: rsvg-convert failed:\n" + "\n".join(errors))
        self.written.extend(names)
