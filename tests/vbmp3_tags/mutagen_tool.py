"""Independent tag reader and writer for the tag tests (Debian's mutagen).

read FILE            -> JSON: ID3v2 version and text frames, ID3v1 fields,
                        frame ids present, MPEG length, RIFF WAVE ID3 frames
write FILE TAG.json -> writes an ID3v2 tag as TAG.json says
"""
import json
import sys

from mutagen import id3
from mutagen.mp3 import MP3


def v1_fields(path):
    with open(path, "rb") as f:
        f.seek(0, 2)
        if f.tell() < 128:
            return None
        f.seek(-128, 2)
        t = f.read(128)
    if t[:3] != b"TAG":
        return None
    cut = lambda b: b.split(b"\0")[0]
    return {"title": cut(t[3:33]).hex(), "artist": cut(t[33:63]).hex(),
            "album": cut(t[63:93]).hex(), "year": cut(t[93:97]).hex(),
            "comment": cut(t[97:127]).hex(), "genre": t[127]}


def read(path):
    out = {"v1": v1_fields(path)}
    try:
        with open(path, "rb") as f:
            riff = f.read(4) == b"RIFF"
        if riff:
            from mutagen.wave import WAVE
            tags = WAVE(path).tags
            if tags is None:
                raise id3.ID3NoHeaderError("no ID3 chunk")
        else:
            tags = id3.ID3(path)
        out["version"] = list(tags.version)
        out["ids"] = sorted(k for k in tags.keys())
        text = {}
        for frame in tags.values():
            if isinstance(frame, id3.TextFrame) and frame.FrameID not in text:
                text[frame.FrameID] = [str(t) for t in frame.text]
            if isinstance(frame, id3.COMM) and frame.desc == "":
                text["COMM"] = [str(t) for t in frame.text]
        out["text"] = text
    except id3.ID3NoHeaderError:
        out["version"] = None
    except Exception as e:  # noqa: BLE001 - report, the test decides
        out["error"] = str(e)
    try:
        out["length"] = MP3(path).info.length
    except Exception:  # noqa: BLE001
        out["length"] = None
    print(json.dumps(out))


def write(path, tag_path):
    with open(tag_path, encoding="utf-8") as f:
        wanted = json.load(f)
    tags = id3.ID3()
    enc = wanted.get("encoding", 3)
    for fid, value in wanted.get("frames", {}).items():
        if fid == "COMM":
            tags.add(id3.COMM(encoding=enc, lang="eng", desc="", text=value))
        elif fid == "APIC":
            tags.add(id3.APIC(encoding=0, mime="image/png", type=3, desc="cover",
                              data=bytes.fromhex(value)))
        elif fid == "USLT":
            tags.add(id3.USLT(encoding=enc, lang="jpn", desc="", text=value))
        elif fid == "TXXX":
            tags.add(id3.TXXX(encoding=enc, desc="replaygain_track_gain", text=value))
        else:
            tags.add(getattr(id3, fid)(encoding=enc, text=value))
    version = wanted.get("version", 4)
    tags.save(path, v1=wanted.get("v1", 0), v2_version=version)


if __name__ == "__main__":
    if sys.argv[1] == "read":
        read(sys.argv[2])
    else:
        write(sys.argv[2], sys.argv[3])
