"""The asset checker finds the faults it is there for: each fixture is a small sound tree with one fault."""
import os
import shutil
import struct
import sys
import tempfile
import unittest
import zlib

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tools", "assetcheck"))
import assetcheck  # noqa: E402

kAssets = os.environ.get("QF_ASSETS_DIR", "")


def png(width, height, filter_byte=0):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body) & 0xFFFFFFFF)
    rows = b"".join(bytes([filter_byte]) + b"\x00" * (width * 4) for _ in range(height))
    return (assetcheck.kPngSignature + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


kAnim = """<sequence name="anim" scale="{scale}">
  <img name="sheet.png"/>
  <framelist>
    <frame x="0" y="0" w="8" h="8" regx="4" regy="4"><anchor name="hand1" x="1" y="2"/></frame>
    <frame x="8" y="0" w="8" h="8"><anchor name="hand2" x="0" y="0"/></frame>
  </framelist>
  <script>function Walk() frames{{1,2}}; end</script>
</sequence>
"""


class TAssetCheckTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.write("pic.png", png(4, 2))
        self.write("anim/sheet.png", png(16, 8))
        self.write("anim/walk.xml", kAnim.format(scale=1))

    def tearDown(self):
        shutil.rmtree(self.root)

    def write(self, name, data):
        path = os.path.join(self.root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb" if isinstance(data, bytes) else "w") as f:
            f.write(data)

    def faults(self, manifest):
        return assetcheck.check(manifest, self.root)

    def test_sound_tree_passes(self):
        manifest = ("texture pic -- a picture found by its name without extension\n"
                    "anim anim/walk.xml frames=2 anchors=hand1 frame0anchors=hand1 functions=Walk -- an animation\n")
        self.assertEqual(self.faults(manifest), [])

    def test_broken_pictures_are_reported(self):
        good = png(4, 2)
        cases = {
            "missing": None,
            "bad checksum": good[:-5] + bytes([good[-5] ^ 0xFF]) + good[-4:],
            "cut short": good[:40],
            "unknown row filter": png(4, 2, filter_byte=7),
            "not a png": b"GIF89a" + good[6:],
        }
        for what, data in cases.items():
            with self.subTest(what):
                os.remove(os.path.join(self.root, "pic.png"))
                if data is not None:
                    self.write("pic.png", data)
                self.assertEqual(len(self.faults("texture pic\n")), 1)
                self.write("pic.png", good)

    def test_animation_faults_are_reported(self):
        cases = {
            "frame count": "anim anim/walk.xml frames=3\n",
            "anchor on no frame": "anim anim/walk.xml anchors=smoke\n",
            "anchor only on a later frame": "anim anim/walk.xml frame0anchors=hand2\n",
            "function not defined": "anim anim/walk.xml functions=Run\n",
            "different frame count": "anim anim/walk.xml sameframes=anim/other.xml\n",
        }
        self.write("anim/other.xml", kAnim.replace('<frame x="8" y="0" w="8" h="8"><anchor name="hand2" x="0" y="0"/></frame>', ""))
        for what, manifest in cases.items():
            with self.subTest(what):
                self.assertEqual(len(self.faults(manifest)), 1, what)

    def test_frames_outside_the_scaled_image_are_reported(self):
        # At scale 2 the second frame starts at 16 in a 16-wide sheet.
        self.write("anim/walk.xml", kAnim.format(scale=2))
        self.assertEqual(len(self.faults("anim anim/walk.xml\n")), 1)

    def test_malformed_manifest_line_is_reported(self):
        self.assertEqual(len(self.faults("texture\n")), 1)
        self.assertEqual(len(self.faults("texture pic frames\n")), 1)

    @unittest.skipUnless(kAssets and os.path.isdir(os.path.join(kAssets, "audio", "sfx")), "no built sounds")
    def test_damaged_ogg_is_reported(self):
        source = os.path.join(kAssets, "audio", "sfx", "keystroke2.ogg")
        with open(source, "rb") as f:
            data = bytearray(f.read())
        self.write("a.ogg", bytes(data))
        self.assertEqual(self.faults("sound a.ogg\n"), [])
        flipped = bytearray(data)
        flipped[len(flipped) // 2] ^= 0x40
        self.write("a.ogg", bytes(flipped))
        self.assertEqual(len(self.faults("sound a.ogg\n")), 1)
        self.write("a.ogg", bytes(data[:len(data) // 2]))
        self.assertEqual(len(self.faults("sound a.ogg\n")), 1)


if __name__ == "__main__":
    unittest.main()
