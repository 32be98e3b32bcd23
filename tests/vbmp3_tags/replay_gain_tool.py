"""ReplayGain tags written and read by mutagen, for the ReplayGain tests.

tag FILE KIND KEY=VALUE...  writes the values in one tag kind:
    txxx  ID3v2 TXXX frames of an MP3 file
    rva2  ID3v2 RVA2 frames of an MP3 file (KEY track or album,
          VALUE gain:peak in dB and linear)
    ape   an APEv2 tag at the end of an MP3 file
    mp4   freeform ----:com.apple.iTunes: atoms
    wave  TXXX frames in a WAVE file's "id3 " chunk
    apic  an ID3v2 picture of VALUE bytes (KEY its description)
    apebin  a binary APEv2 item KEY of VALUE bytes
read FILE                  -> JSON {key (lower case): text} of every tag kind
                              the file has (TXXX descriptions, APE keys,
                              Vorbis comments, MP4 freeform names)
"""
import json
import sys

import mutagen
from mutagen import apev2, id3
from mutagen.mp4 import MP4, MP4FreeForm
from mutagen.wave import WAVE


def pairs(args):
    return [a.split("=", 1) for a in args]


def tag(path, kind, args):
    if kind in ("txxx", "rva2"):
        try:
            tags = id3.ID3(path)
        except id3.ID3NoHeaderError:
            tags = id3.ID3()
        for key, value in pairs(args):
            if kind == "txxx":
                tags.add(id3.TXXX(encoding=3, desc=key, text=[value]))
            else:
                gain, peak = value.split(":")
                tags.add(id3.RVA2(desc=key, channel=1, gain=float(gain), peak=float(peak)))
        tags.save(path)
    elif kind == "apic":
        try:
            tags = id3.ID3(path)
        except id3.ID3NoHeaderError:
            tags = id3.ID3()
        for key, value in pairs(args):
            tags.add(id3.APIC(encoding=3, mime="image/png", type=3, desc=key, data=b"\x89" * int(value)))
        tags.save(path)
    elif kind == "apebin":
        try:
            tags = apev2.APEv2(path)
        except apev2.APENoHeaderError:
            tags = apev2.APEv2()
        for key, value in pairs(args):
            tags[key] = apev2.APEValue(b"\x89" * int(value), apev2.BINARY)
        tags.save(path)
    elif kind == "ape":
        try:
            tags = apev2.APEv2(path)
        except apev2.APENoHeaderError:
            tags = apev2.APEv2()
        for key, value in pairs(args):
            tags[key] = value
        tags.save(path)
    elif kind == "mp4":
        f = MP4(path)
        if f.tags is None:
            f.add_tags()
        for key, value in pairs(args):
            f.tags["----:com.apple.iTunes:" + key] = [MP4FreeForm(value.encode())]
        f.save()
    elif kind == "wave":
        f = WAVE(path)
        if f.tags is None:
            f.add_tags()
        for key, value in pairs(args):
            f.tags.add(id3.TXXX(encoding=3, desc=key, text=[value]))
        f.save()
    else:
        raise SystemExit("unknown kind " + kind)


def text(v):
    if isinstance(v, list):
        v = v[0] if v else ""
    if isinstance(v, bytes):
        return v.decode("utf-8", "replace")
    return str(v)


def read(path):
    out = {}
    f = mutagen.File(path)
    tags = getattr(f, "tags", None) if f is not None else None
    if tags is None and path.endswith(".mp3"):
        try:
            tags = id3.ID3(path)
        except id3.ID3NoHeaderError:
            tags = None
    if tags is not None:
        if isinstance(tags, id3.ID3):
            for frame in tags.getall("TXXX"):
                out[frame.desc.lower()] = text(frame.text)
            for frame in tags.getall("RVA2"):
                out["rva2:" + frame.desc.lower()] = "%.2f" % frame.gain
        else:
            for key in tags.keys():
                name = key.split(":")[-1] if key.startswith("----:") else key
                out[name.lower()] = text(tags[key])
    if path.endswith(".mp3"):
        try:
            for key, value in apev2.APEv2(path).items():
                out["ape:" + key.lower()] = str(value)
        except apev2.APENoHeaderError:
            pass
    print(json.dumps(out))


if __name__ == "__main__":
    if sys.argv[1] == "tag":
        tag(sys.argv[2], sys.argv[3], sys.argv[4:])
    else:
        read(sys.argv[2])
