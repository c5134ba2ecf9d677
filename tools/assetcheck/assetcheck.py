#!/usr/bin/env python3
"""assetcheck MANIFEST ASSETS_DIR : verifies the built asset tree against the manifest.

Each manifest line is "kind name [key=value ...] -- where the name comes from"; '#' starts a
comment. Kinds and what is checked:
  texture  NAME         NAME.png or NAME.jpg (or NAME itself) exists and decodes
  sound    NAME.ogg     an Ogg Vorbis stream whose pages and headers are sound (also "music")
  anim     NAME.xml     the description parses, has a sequence with img and framelist, its image
                        decodes and holds every frame; keys: frames=N (exact count), anchors=a,b
                        (each on some frame), frame0anchors=a,b (on the first frame),
                        functions=F,G (defined by the script), sameframes=OTHER.xml
  upgrades NAME.xml     a restaurant's upgrade description: its background and one picture per frame
Prints one line per fault and exits 1 when there is any.
"""
import os
import re
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

kPngSignature = b"\x89PNG\r\n\x1a\n"
kMaxImageSide = 4096


class TFault(Exception):
    pass


# --- images -------------------------------------------------------------------------------------

def png_size(data):
    """Decodes a PNG far enough to prove it whole: chunk CRCs, header, and every row's filter."""
    if not data.startswith(kPngSignature):
        raise TFault("not a PNG file")
    pos = len(kPngSignature)
    header = None
    idat = []
    ended = False
    while pos < len(data):
        if pos + 8 > len(data):
            raise TFault("PNG chunk header cut short")
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if len(body) != length or pos + 12 + length > len(data):
            raise TFault("PNG chunk cut short")
        (crc,) = struct.unpack(">I", data[pos + 8 + length:pos + 12 + length])
        if zlib.crc32(kind + body) & 0xFFFFFFFF != crc:
            raise TFault(f"PNG chunk {kind.decode('latin-1')} has a bad checksum")
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat.append(body)
        elif kind == b"IEND":
            ended = True
            break
        pos += 12 + length
    if header is None or not ended or not idat:
        raise TFault("PNG lacks IHDR, IDAT or IEND")
    width, height, depth, colour, _, _, interlace = header
    if not (0 < width <= kMaxImageSide and 0 < height <= kMaxImageSide):
        raise TFault(f"PNG size {width}x{height} out of range")
    channels = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}.get(colour)
    if channels is None or interlace != 0:
        raise TFault("PNG colour type or interlace not handled")
    try:
        raw = zlib.decompress(b"".join(idat))
    except zlib.error as e:
        raise TFault(f"PNG image data does not inflate: {e}")
    stride = (width * channels * depth + 7) // 8 + 1
    if len(raw) != stride * height:
        raise TFault(f"PNG image data holds {len(raw)} bytes, {stride * height} expected")
    if any(raw[r * stride] > 4 for r in range(height)):
        raise TFault("PNG row with an unknown filter")
    return width, height


def jpeg_ok(data):
    if not (data.startswith(b"\xff\xd8") and data.rstrip(b"\x00").endswith(b"\xff\xd9")):
        raise TFault("not a whole JPEG file")


def find_image(root, name):
    """The file the engine's loader would open for a texture name."""
    base = name.split("?", 1)[0]
    candidates = [base] if (".png" in base or ".jpg" in base) else [base + ".jpg", base + ".png"]
    for candidate in candidates:
        if os.path.isfile(os.path.join(root, candidate)):
            return candidate
    raise TFault(f"no picture file for '{name}'")


def check_image(root, name):
    found = find_image(root, name)
    with open(os.path.join(root, found), "rb") as f:
        data = f.read()
    if ".png" in found:
        return png_size(data)
    jpeg_ok(data)
    return None


# --- sounds -------------------------------------------------------------------------------------

def _ogg_crc_table():
    table = []
    for i in range(256):
        crc = i << 24
        for _ in range(8):
            crc = ((crc << 1) ^ 0x04C11DB7) if crc & 0x80000000 else crc << 1
        table.append(crc & 0xFFFFFFFF)
    return table


kOggCrcTable = _ogg_crc_table()


def ogg_crc(data):
    crc = 0
    for byte in data:
        crc = ((crc << 8) & 0xFFFFFFFF) ^ kOggCrcTable[(crc >> 24) ^ byte]
    return crc


def ogg_packets(data):
    """Yields the packets of the first logical stream, checking every page's checksum."""
    pos = 0
    packet = b""
    last_flags = 0
    granule = 0
    while pos < len(data):
        if data[pos:pos + 4] != b"OggS" or len(data) < pos + 27:
            raise TFault(f"Ogg page expected at byte {pos}")
        version, flags, granule_pos, _, _, crc, segments = struct.unpack("<BBqIIIB", data[pos + 4:pos + 27])
        if version != 0:
            raise TFault("Ogg version not 0")
        table = data[pos + 27:pos + 27 + segments]
        size = 27 + segments + sum(table)
        page = bytearray(data[pos:pos + size])
        if len(page) != size:
            raise TFault("Ogg page cut short")
        page[22:26] = b"\x00\x00\x00\x00"
        if ogg_crc(page) != crc:
            raise TFault(f"Ogg page at byte {pos} has a bad checksum")
        body = data[pos + 27 + segments:pos + size]
        offset = 0
        for lace in table:
            packet += body[offset:offset + lace]
            offset += lace
            if lace < 255:
                yield packet
                packet = b""
        if granule_pos >= 0:
            granule = granule_pos
        last_flags = flags
        pos += size
    if not last_flags & 0x04:
        raise TFault("Ogg stream has no end-of-stream page")
    yield ("granule", granule)


def check_sound(root, name):
    path = os.path.join(root, name)
    if not os.path.isfile(path):
        raise TFault("file missing")
    with open(path, "rb") as f:
        data = f.read()
    headers = []
    granule = 0
    for packet in ogg_packets(data):
        if isinstance(packet, tuple):
            granule = packet[1]
        elif len(headers) < 3:
            headers.append(packet)
    if len(headers) < 3 or [h[:7] for h in headers] != [b"\x01vorbis", b"\x03vorbis", b"\x05vorbis"]:
        raise TFault("not a Vorbis stream (identification, comment and setup headers)")
    channels, rate = struct.unpack("<BI", headers[0][11:16])
    if channels not in (1, 2) or rate <= 0:
        raise TFault(f"Vorbis stream of {channels} channels at {rate} Hz")
    if granule <= 0:
        raise TFault("Vorbis stream holds no samples")
    return granule / rate


# --- animations ---------------------------------------------------------------------------------

def number(text):
    """Reads a number the way the engine does: its leading digits, 0 when there are none."""
    m = re.match(r"\s*[-+]?(\d+(\.\d*)?|\.\d+)", text or "")
    return float(m.group(0)) if m else 0.0


def load_sequence(root, name):
    path = os.path.join(root, name)
    if not os.path.isfile(path):
        raise TFault("file missing")
    try:
        tree = ET.parse(path)
    except ET.ParseError as e:
        raise TFault(f"XML does not parse: {e}")
    top = tree.getroot()
    sequence = top if top.tag == "sequence" else top.find(".//sequence")
    if sequence is None:
        raise TFault("no sequence element")
    return sequence


def check_anim(root, name, keys):
    sequence = load_sequence(root, name)
    img = sequence.find("img")
    framelist = sequence.find("framelist")
    if img is None or not img.get("name"):
        raise TFault("no img element with a name")
    if framelist is None:
        raise TFault("no framelist element")
    frames = framelist.findall("frame")
    if not frames:
        raise TFault("no frames")
    scale = number(sequence.get("scale")) if sequence.get("scale") else 1.0
    if scale <= 0:
        scale = 1.0
    folder = os.path.dirname(name)
    size = check_image(root, os.path.join(folder, img.get("name")))
    if size:
        for i, frame in enumerate(frames):
            x, y, w, h = (int(number(frame.get(k)) * scale) for k in ("x", "y", "w", "h"))
            if w <= 0 or h <= 0 or x < 0 or y < 0 or x + w > size[0] or y + h > size[1]:
                raise TFault(f"frame {i} ({x},{y} {w}x{h}) lies outside the {size[0]}x{size[1]} image")
    if "frames" in keys and len(frames) != int(keys["frames"]):
        raise TFault(f"{len(frames)} frames, {keys['frames']} expected")
    anchors_by_frame = [{a.get("name") for a in f.findall("anchor")} for f in frames]
    for anchor in filter(None, keys.get("anchors", "").split(",")):
        if not any(anchor in names for names in anchors_by_frame):
            raise TFault(f"no frame has the anchor '{anchor}'")
    for anchor in filter(None, keys.get("frame0anchors", "").split(",")):
        if anchor not in anchors_by_frame[0]:
            raise TFault(f"the first frame lacks the anchor '{anchor}'")
    script = sequence.find("script")
    script_text = script.text if script is not None and script.text else ""
    for function in filter(None, keys.get("functions", "").split(",")):
        if not re.search(r"\bfunction\s+" + re.escape(function) + r"\s*\(", script_text):
            raise TFault(f"the script does not define {function}")
    if "sameframes" in keys:
        other = load_sequence(root, keys["sameframes"]).find("framelist")
        count = len(other.findall("frame")) if other is not None else 0
        if count != len(frames):
            raise TFault(f"{len(frames)} frames where {keys['sameframes']} has {count}")


def check_upgrades(root, name):
    sequence = load_sequence(root, name)
    folder = os.path.dirname(name)
    check_image(root, os.path.join(folder, "background"))
    framelist = sequence.find("framelist")
    if sequence.find("img") is None or framelist is None:
        raise TFault("no img or framelist element")
    for i, _ in enumerate(list(framelist), start=1):
        check_image(root, os.path.join(folder, f"frames/upgrade_{i:04d}"))


# --- the manifest -------------------------------------------------------------------------------

def parse_manifest(text):
    """Returns (line number, kind, name, keys) for every entry; raises TFault on a malformed line."""
    entries = []
    for number_, raw in enumerate(text.splitlines(), start=1):
        line = raw.split("#", 1)[0]
        if not line.strip():
            continue
        spec = line.split(" -- ", 1)[0].split()
        if len(spec) < 2:
            raise TFault(f"manifest line {number_}: expected 'kind name ...'")
        keys = {}
        for item in spec[2:]:
            if "=" not in item:
                raise TFault(f"manifest line {number_}: expected key=value, got '{item}'")
            k, v = item.split("=", 1)
            keys[k] = v
        entries.append((number_, spec[0], spec[1], keys))
    return entries


def check_entry(root, kind, name, keys):
    if kind == "texture":
        check_image(root, name)
    elif kind in ("sound", "music"):
        check_sound(root, name)
    elif kind == "anim":
        check_anim(root, name, keys)
    elif kind == "upgrades":
        check_upgrades(root, name)
    else:
        raise TFault(f"unknown kind '{kind}'")


def check(manifest_text, root):
    """All faults of the tree as text lines; empty when the tree is sound."""
    try:
        entries = parse_manifest(manifest_text)
    except TFault as e:
        return [str(e)]
    faults = []
    for line_number, kind, name, keys in entries:
        try:
            check_entry(root, kind, name, keys)
        except (TFault, OSError) as e:
            faults.append(f"{kind} {name} (manifest line {line_number}): {e}")
    return faults


def main(argv):
    if len(argv) != 3:
        print(__doc__.strip(), file=sys.stderr)
        return 2
    with open(argv[1], encoding="utf-8") as f:
        text = f.read()
    faults = check(text, argv[2])
    for fault in faults:
        print(fault)
    entries = len(parse_manifest(text)) if not faults or not faults[0].startswith("manifest line") else 0
    print(f"assetcheck: {entries} assets, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
