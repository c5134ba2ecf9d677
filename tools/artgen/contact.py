#!/usr/bin/env python3
"""contact ASSETS_DIR OUT.png [PREFIX...] : a contact sheet of the built pictures, for looking at them."""
import base64
import os
import struct
import subprocess
import sys
import tempfile
import xml.sax.saxutils

kCell = 150
kColumns = 8


def png_size(name):
    with open(name, "rb") as f:
        head = f.read(24)
    return struct.unpack(">II", head[16:24])


def main():
    if len(sys.argv) < 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    root, out = sys.argv[1], sys.argv[2]
    prefixes = sys.argv[3:]
    names = []
    for folder, _, files in os.walk(root):
        for f in sorted(files):
            rel = os.path.relpath(os.path.join(folder, f), root)
            if f.endswith(".png") and (not prefixes or any(rel.startswith(p) for p in prefixes)):
                names.append(rel)
    names.sort()
    rows = (len(names) + kColumns - 1) // kColumns
    parts = [f'<rect width="{kColumns * kCell}" height="{rows * kCell}" fill="#7a8a9a"/>']
    for i, rel in enumerate(names):
        x, y = (i % kColumns) * kCell, (i // kColumns) * kCell
        w, h = png_size(os.path.join(root, rel))
        s = min(1.0, (kCell - 10) / w, (kCell - 24) / h)
        parts.append(f'<rect x="{x + 2}" y="{y + 2}" width="{kCell - 4}" height="{kCell - 4}" fill="#9aaaba"/>')
        with open(os.path.join(root, rel), "rb") as f:
            href = "data:image/png;base64," + base64.b64encode(f.read()).decode("ascii")
        parts.append(f'<image x="{x + 5}" y="{y + 5}" width="{w * s:.1f}" height="{h * s:.1f}" href="{href}"/>')
        parts.append(f'<text x="{x + 5}" y="{y + kCell - 6}" font-size="9" font-family="DejaVu Sans" fill="#ffffff">'
                     f'{xml.sax.saxutils.escape(rel[-30:])}</text>')
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{kColumns * kCell}" height="{rows * kCell}">'
           + "".join(parts) + "</svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
        src = f.name
    try:
        subprocess.run(["rsvg-convert", "-f", "png", "-o", out, src], check=True)
    finally:
        os.unlink(src)
    return 0


if __name__ == "__main__":
    sys.exit(main())
