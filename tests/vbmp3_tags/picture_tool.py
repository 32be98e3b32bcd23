"""Independent reader of the pictures in a file's tag (Debian's mutagen).

picture_tool.py FILE -> JSON list, in tag order, of
    {"type": picture type, "mime": type named, "hex": the bytes}
from ID3v2 APIC (MP3, RIFF WAVE), FLAC picture blocks, Vorbis/Opus
METADATA_BLOCK_PICTURE, MP4 covr and APEv2 "Cover Art (...)" items.
"""
import base64
import json
import sys

import mutagen
from mutagen import apev2, flac, id3


def pictures(path):
    with open(path, "rb") as f:
        head = f.read(12)
    if head[:4] == b"RIFF" and head[8:12] == b"WAVE":
        from mutagen.wave import WAVE
        tags = WAVE(path).tags
        return [{"type": int(p.type), "mime": p.mime, "hex": p.data.hex()}
                for p in (tags.getall("APIC") if tags else [])]
    if head[:3] == b"ID3" and b"fLaC" not in head:
        tags = id3.ID3(path)
        return [{"type": int(p.type), "mime": p.mime, "hex": p.data.hex()}
                for p in tags.getall("APIC")]
    try:
        ape = apev2.APEv2(path)
    except apev2.APENoHeaderError:
        ape = None
    if ape is not None and head[:4] in (b"wvpk", b"MAC ", b"MPCK"):
        out = []
        for key, value in ape.items():
            if key.lower().startswith("cover art"):
                data = value.value.split(b"\0", 1)[1]
                out.append({"type": 3 if "front" in key.lower() else 0, "mime": "",
                            "hex": data.hex()})
        return out
    f = mutagen.File(path)
    if isinstance(f, flac.FLAC):
        return [{"type": p.type, "mime": p.mime, "hex": p.data.hex()} for p in f.pictures]
    if f.tags is not None and hasattr(f.tags, "get") and "covr" in f.tags:
        return [{"type": 3, "mime": "", "hex": bytes(c).hex()} for c in f.tags["covr"]]
    out = []
    for b64 in (f.tags.get("metadata_block_picture", []) if f.tags else []):
        p = flac.Picture(base64.b64decode(b64))
        out.append({"type": p.type, "mime": p.mime, "hex": p.data.hex()})
    return out


print(json.dumps(pictures(sys.argv[1])))
