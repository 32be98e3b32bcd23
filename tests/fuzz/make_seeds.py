#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: <out>/<target>/<name>.

Small, valid or nearly valid inputs of every format a target reads, built
here (MIDI, RIFF, tags, lyrics, region files, ...) or by lame and ffmpeg
when they are installed (MPEG audio and the formats FFmpeg decodes).
Usage: make_seeds.py <out> [source tree]
"""

import os
import shutil
import struct
import subprocess
import sys
import tempfile

OUT = sys.argv[1]
TOP = sys.argv[2] if len(sys.argv) > 2 else os.path.join(os.path.dirname(__file__), "..", "..")


def put(target, name, data):
    d = os.path.join(OUT, target)
    os.makedirs(d, exist_ok=True)
    if isinstance(data, str):
        data = data.encode("utf-8")
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def tool(*args):
    """Runs a generator; None when it is missing or fails."""
    if shutil.which(args[0]) is None:
        return None
    try:
        subprocess.run(args, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                       timeout=60)
        return True
    except (subprocess.CalledProcessError, subprocess.TimeoutExpired):
        return None


# ---- audio built here ----

def riff(form, chunks):
    body = b"".join(chunk(cid, data) for cid, data in chunks)
    return b"RIFF" + struct.pack("<I", 4 + len(body)) + form + body


def chunk(cid, data):
    pad = b"\0" if len(data) % 2 else b""
    return cid + struct.pack("<I", len(data)) + data + pad


def fmt(tag, channels, rate, bits, block=None):
    block = block or channels * bits // 8
    return struct.pack("<HHIIHH", tag, channels, rate, rate * block, block, bits)


def info_list(fields):
    items = b"".join(chunk(k, v + b"\0") for k, v in fields)
    return b"INFO" + items


def pcm_wave(channels, rate, bits, frames):
    width = bits // 8
    sample = bytes(range(1, width + 1))
    data = sample * channels * frames
    return riff(b"WAVE", [(b"fmt ", fmt(1, channels, rate, bits)), (b"data", data)])


def id3v1(title=b"Title", artist=b"Artist", genre=17, track=None):
    comment = b"Comment".ljust(30, b"\0")
    if track is not None:
        comment = comment[:28] + b"\0" + bytes([track])
    return (b"TAG" + title.ljust(30, b"\0") + artist.ljust(30, b"\0") + b"Album".ljust(30, b"\0")
            + b"2001" + comment + bytes([genre]))


def syncsafe(n):
    return bytes([(n >> 21) & 0x7F, (n >> 14) & 0x7F, (n >> 7) & 0x7F, n & 0x7F])


def id3v2(version, frames, flags=0):
    body = b""
    for fid, data in frames:
        if version == 2:
            body += fid[:3] + struct.pack(">I", len(data))[1:] + data
        elif version == 3:
            body += fid + struct.pack(">I", len(data)) + b"\0\0" + data
        else:
            body += fid + syncsafe(len(data)) + b"\0\0" + data
    return b"ID3" + bytes([version, 0, flags]) + syncsafe(len(body)) + body


def text_frames(version):
    enc = b"\x03" if version == 4 else b"\x01"
    def t(s):
        if version == 4:
            return enc + s.encode("utf-8")
        return enc + "\ufeff".encode("utf-16-le") + s.encode("utf-16-le")
    ids = [b"TIT2", b"TPE1", b"TALB", b"TYER" if version < 4 else b"TDRC", b"TCON"]
    if version == 2:
        ids = [b"TT2", b"TP1", b"TAL", b"TYE", b"TCO"]
    vals = ["曲名", "歌手", "Album", "1999", "(17)Rock"]
    frames = list(zip(ids, [t(v) for v in vals]))
    frames.append((b"COMM" if version > 2 else b"COM", b"\x00eng\x00comment"))
    return frames


def ape_tag():
    item = struct.pack("<II", 5, 0) + b"Title\0" + b"hello"
    footer = b"APETAGEX" + struct.pack("<IIII", 2000, 32 + len(item), 1, 0x00000000) + b"\0" * 8
    return item + footer


def lyrics3_v2(lyr=b"[00:01]first\r\n[00:02]second"):
    fields = b""
    for name, data in [(b"IND", b"11"), (b"LYR", lyr), (b"INF", b"info"), (b"AUT", b"author"),
                       (b"EAL", b"album"), (b"EAR", b"artist"), (b"ETT", b"title")]:
        fields += name + b"%05d" % len(data) + data
    body = b"LYRICSBEGIN" + fields
    return body + b"%06d" % len(body) + b"LYRICS200"


def lyrics3_v1(text=b"[00:01]one\n[00:03]two"):
    return b"LYRICSBEGIN" + text + b"LYRICSEND"


def region(rects, header_size=32, kind=1):
    data = b"".join(struct.pack("<iiii", *r) for r in rects)
    head = struct.pack("<IIII", header_size, kind, len(rects), len(data))
    head += struct.pack("<iiii", 0, 0, 320, 128)
    return head + data


# ---- MIDI ----

def vlq(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track(events):
    body = b"".join(vlq(d) + e for d, e in events) + b"\x00\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(body)) + body


def smf(fmt_, tracks, division=96):
    return b"MThd" + struct.pack(">IHHH", 6, fmt_, len(tracks), division) + b"".join(tracks)


def midi_files():
    meta = [(0, b"\xff\x03\x05Title"), (0, b"\xff\x02\x04(c) "), (0, b"\xff\x01\x04text"),
            (0, b"\xff\x51\x03\x07\xa1\x20"), (0, b"\xff\x58\x04\x04\x02\x18\x08")]
    notes = [(0, b"\xc0\x00"), (0, b"\xb0\x07\x64"), (0, b"\x90\x3c\x64"), (48, b"\x3e\x64"),
             (48, b"\x80\x3c\x00"), (0, b"\x3e\x00"), (0, b"\xe0\x00\x50"),
             (24, b"\xf0\x05\x7e\x7f\x09\x01\xf7"), (0, b"\xa0\x3c\x10"), (0, b"\xd0\x20")]
    yield "format0.mid", smf(0, [track(meta + notes)])
    yield "format1.mid", smf(1, [track(meta), track(notes), track([(10, b"\x99\x24\x60")])])
    yield "format2.mid", smf(2, [track(notes), track(notes)])
    yield "smpte.mid", smf(0, [track(notes)], division=0xE728)
    yield "tempo_changes.mid", smf(0, [track([(0, b"\xff\x51\x03\x0f\x42\x40"), (96, b"\x90\x40\x40"),
                                              (0, b"\xff\x51\x03\x03\xd0\x90"), (96, b"\x80\x40\x00")])])
    yield "rmid.mid", riff(b"RMID", [(b"data", smf(0, [track(notes)]))])
    yield "truncated.mid", smf(0, [track(notes)])[:-7]
    yield "cp932_title.mid", smf(0, [track([(0, b"\xff\x03\x06" + "曲名".encode("cp932") + b"ab")])])


# ---- generated by tools ----

def encoded_audio(tmp):
    """Short streams from lame and ffmpeg: {name: bytes}."""
    out = {}
    wav = os.path.join(tmp, "tone.wav")
    with open(wav, "wb") as f:
        import math
        frames = 4410
        samples = b"".join(struct.pack("<hh", int(8000 * math.sin(i / 7.0)),
                                       int(6000 * math.sin(i / 5.0))) for i in range(frames))
        f.write(riff(b"WAVE", [(b"fmt ", fmt(1, 2, 44100, 16)), (b"data", samples)]))
    mono = os.path.join(tmp, "mono.wav")
    with open(mono, "wb") as f:
        f.write(riff(b"WAVE", [(b"fmt ", fmt(1, 1, 22050, 16)), (b"data", b"\x10\x20" * 2205)]))
    jobs = {
        "mpeg1_l3_cbr.mp3": ["lame", "--silent", "-b", "128", wav],
        "mpeg1_l3_vbr.mp3": ["lame", "--silent", "-V", "4", wav],
        "mpeg2_l3_mono.mp3": ["lame", "--silent", "-b", "32", "--resample", "22.05", mono],
        "mpeg25_l3.mp3": ["lame", "--silent", "-b", "16", "--resample", "8", mono],
        "nolametag.mp3": ["lame", "--silent", "-t", "-b", "96", wav],
    }
    for name, cmd in jobs.items():
        dst = os.path.join(tmp, name)
        if tool(*cmd, dst):
            out[name] = open(dst, "rb").read()
    ff = {
        "mpeg1_l2.mp2": ["-c:a", "mp2", "-b:a", "64k"],
        "adts.aac": ["-c:a", "aac", "-b:a", "32k", "-f", "adts"],
        "tone.flac": ["-c:a", "flac"],
        "tone.wma": ["-c:a", "wmav2", "-b:a", "32k"],
        "tone.m4a": ["-c:a", "aac", "-b:a", "32k"],
        "adpcm.wav": ["-c:a", "adpcm_ms"],
        "alaw.wav": ["-c:a", "pcm_alaw"],
        "float.wav": ["-c:a", "pcm_f32le"],
        "tone.ogg": ["-c:a", "flac", "-f", "ogg"],
        "mulaw_mono.wav": ["-ac", "1", "-c:a", "pcm_mulaw"],
    }
    # Tagged files for the tag writers; the long comment spans several Ogg
    # pages (the heap overflow writing an Ogg tag had a comment page running
    # past the end).
    long_comment = ["-metadata", "title=Old", "-metadata", "comment=" + "c" * 9000]
    ff.update({
        "tagged.flac": ["-c:a", "flac", "-metadata", "title=Old"],
        "tagged.ogg": ["-c:a", "libvorbis", *long_comment],
        "tagged.opus": ["-c:a", "libopus", *long_comment],
        "tagged.m4a": ["-c:a", "aac", "-b:a", "32k", "-metadata", "title=Old"],
        "tagged.wv": ["-c:a", "wavpack", "-metadata", "title=Old"],
        "tagged.aiff": ["-c:a", "pcm_s16be", "-write_id3v2", "1", "-metadata", "title=Old"],
    })
    for name, opts in ff.items():
        dst = os.path.join(tmp, name)
        if tool("ffmpeg", "-nostdin", "-y", "-loglevel", "quiet", "-i", wav, "-t", "0.1", *opts, dst):
            out[name] = open(dst, "rb").read()
    return out


def mpeg_frame(bitrate_index=9, rate_index=1, body=b""):
    """An MPEG-1 layer III frame (stereo), silent unless body is given."""
    kbps = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320][bitrate_index]
    size = 144 * kbps * 1000 // [44100, 48000, 32000][rate_index]
    head = bytes([0xFF, 0xFB, bitrate_index << 4 | rate_index << 2, 0])
    return (head + body + b"\0" * size)[:size]


def lame_stream(stated_frames, frames, ident=b"Xing", stated_bytes=None, rate_index=1):
    """A first frame whose Xing/Info header and LAME tag state a length,
    then `frames` silent frames: the shape of a tiny file taken for a long
    track."""
    flags = 1 | (2 if stated_bytes is not None else 0)
    vbr = ident + struct.pack(">II", flags, stated_frames)
    if stated_bytes is not None:
        vbr += struct.pack(">I", stated_bytes)
    vbr += b"LAME3.100" + b"\0" * 12 + b"\x24\x00\x00"
    first = mpeg_frame(9, rate_index, b"\0" * 32 + vbr)
    return first + mpeg_frame(9, rate_index) * frames


def main():
    tmp = tempfile.mkdtemp(prefix="quorvex-seeds-")
    try:
        audio = encoded_audio(tmp)
    finally:
        shutil.rmtree(tmp, ignore_errors=True)

    # MPEG family and WAVE for the decoder library.
    mpeg = {k: v for k, v in audio.items() if k.endswith((".mp3", ".mp2"))}
    base = mpeg.get("mpeg1_l3_cbr.mp3", b"")
    files = dict(mpeg)
    if base:
        files["id3v23_v1.mp3"] = id3v2(3, text_frames(3)) + base + id3v1()
        files["id3v24_ape.mp3"] = id3v2(4, text_frames(4)) + base + ape_tag() + id3v1(track=3)
        files["id3v22.mp3"] = id3v2(2, text_frames(2)) + base
        files["lyrics3v2.mp3"] = base + lyrics3_v2() + id3v1()
        files["lyrics3v1.mp3"] = base + lyrics3_v1()
        files["junk_front.mp3"] = b"\0" * 600 + base
        files["rmp.rmi"] = riff(b"RMP3", [(b"data", base), (b"LIST", info_list(
            [(b"INAM", b"Title"), (b"IART", b"Artist"), (b"ICMT", b"c")]))])
        files["wave_mpeg.wav"] = riff(b"WAVE", [(b"fmt ", fmt(0x55, 2, 44100, 0, 1)),
                                                (b"data", base)])
    for ch, rate, bits in [(1, 8000, 8), (2, 44100, 16), (2, 48000, 24), (1, 96000, 32)]:
        files["pcm_%d_%d_%d.wav" % (ch, rate, bits)] = pcm_wave(ch, rate, bits, 64)
    files["pcm_info.wav"] = riff(b"WAVE", [(b"fmt ", fmt(1, 2, 44100, 16)),
                                           (b"LIST", info_list([(b"INAM", b"name")])),
                                           (b"id3 ", id3v2(4, text_frames(4))),
                                           (b"data", b"\0" * 256)])
    # Tiny streams whose headers state far more than they hold.
    files["lame_26min.mp3"] = (lame_stream(67125, 5) + b"\xff\xfb" + b"\0" * 5)[:2311]
    files["lame_info_cbr.mp3"] = lame_stream(2000, 40, b"Info", rate_index=0)
    files["lame_cut.mp3"] = lame_stream(2000, 40, b"Xing", stated_bytes=2001 * 417, rate_index=0)
    files["lame_no_frames.mp3"] = lame_stream(1 << 30, 1)
    coded = {k: v for k, v in audio.items() if not k.endswith((".mp3", ".mp2"))}
    for name, data in files.items():
        put("fuzz_vbmp3_decode", name, data)
        put("fuzz_vbmp3_file", name, data)
        header = "曲名\tArtist\tAlbum\t2001\tcomment\t17\n" if "id3" in name else "t\ta\t\t\t\t-1\n"
        put("fuzz_tag_write", name, header.encode("utf-8") + data)
    # The formats of the FFmpeg module, through the module (decoder) and
    # through TagLib (tag writers); Ogg also cut inside its pages.
    for name, data in coded.items():
        put("fuzz_vbmp3_decode", name, data)
        put("fuzz_vbmp3_file", name, data)
        put("fuzz_tag_write", name, "曲名\tArtist\tAlbum\t2001\tcomment\t17\n".encode("utf-8") + data)
    if "tagged.ogg" in coded:
        ogg = coded["tagged.ogg"]
        second = ogg.find(b"OggS", 4)
        put("fuzz_tag_write", "ogg_cut_in_comment.ogg", b"t\ta\t\t\t\t-1\n" + ogg[:second + 4000])
        last = ogg.rfind(b"OggS")
        lying = bytearray(ogg)
        lying[last + 26] = 0xFF
        put("fuzz_tag_write", "ogg_page_past_end.ogg", b"t\ta\t\t\t\t-1\n" + bytes(lying))
    put("fuzz_tag_write", "empty_fields.mp3", b"\t\t\t\t\t-1\n" + base)

    # FFmpeg source: the last byte names the extension (see the target).
    ext_index = {".wav": 0, ".wma": 1, ".aac": 2, ".ogg": 3, ".flac": 4, ".m4a": 5, ".mp3": 6}
    for name, data in list(audio.items()) + [("pcm.wav", pcm_wave(2, 44100, 16, 512))]:
        ext = os.path.splitext(name)[1]
        put("fuzz_ffmpeg_source", name, data + bytes([ext_index.get(ext, 7)]))

    # Lyrics3 (at the end of an MPEG file, before ID3v1 / APE).
    frame = base[:1500] if base else b"\xff\xfb\x90\x00" + b"\0" * 413
    put("fuzz_lyrics3", "v2_id3v1.mp3", frame + lyrics3_v2() + id3v1())
    put("fuzz_lyrics3", "v2_ape_id3v1.mp3", frame + lyrics3_v2() + ape_tag() + id3v1())
    put("fuzz_lyrics3", "v2_only.mp3", frame + lyrics3_v2(b"[00:00.50]<00:00.60>ka<00:01.00>ra"))
    put("fuzz_lyrics3", "v1.mp3", frame + lyrics3_v1() + id3v1())
    put("fuzz_lyrics3", "v2_cp932.mp3", frame + lyrics3_v2("[00:01]歌詞".encode("cp932")))

    # Lyrics: first byte the options.
    lrc = [
        "[ti:Title]\n[ar:Artist]\n[offset:+250]\n[00:01.00]first\n[00:02.50][00:05]twice\n",
        "[00:01.00]<00:01.00>ka<00:01.50>ra<00:02.00>oke\r\n[00:03:50]x[00:04:00]y\r\n",
        "@title=x\n@artist=y\nplain line\n[00:10.123]timed\n\n[01:00]\n",
        "<00:00.10>only word tags<00:00.90>here\r[99999:59.99]far\r",
        "[00:61]not a tag\n[aa:bb]text\n[00:01.5]short fraction\n[]\n[:]\n",
    ]
    for i, text in enumerate(lrc):
        for flags in (1, 7):
            put("fuzz_lyrics", "lrc%d_%d" % (i, flags), bytes([flags]) + text.encode("utf-8"))
    put("fuzz_lyrics", "cp932", b"\x03" + "[00:01]歌詞です\n[00:02]二行目".encode("cp932"))
    put("fuzz_lyrics", "utf16", b"\x01" + "\ufeff[00:01]utf16 line\n".encode("utf-16-le"))
    put("fuzz_lyrics", "bom_nul", b"\x01\xef\xbb\xbf[00:01]a\n\0[00:02]after nul")

    # The program's lyrics text and lines record (1040 bytes: 16, then 8 x 128).
    def record(fields):
        out = b"\0" * 16
        for k in range(8):
            out += fields.get(k, b"").ljust(128, b"\0")[:128]
        return out
    put("fuzz_lyrics_text", "untimed", "一行目\n二行目\r\n  三行目  ".encode("utf-8"))
    put("fuzz_lyrics_text", "untimed_cp932", "歌詞\n".encode("cp932") + b"\0binary\xff")
    put("fuzz_lyrics_text", "untimed_utf16", "\ufeff歌\n詞".encode("utf-16-le"))
    put("fuzz_lyrics_text", "record", record({7: "前の前".encode(), 6: b"before",
                                              5: "夜明けの窓に".encode(), 4: "夜明け".encode(),
                                              1: b"after", 0: b"x" * 128}))
    put("fuzz_lyrics_text", "record_cut_utf8", record({5: "あ".encode() * 43, 4: b"\xe3\x81"}))

    # Profile functions: "section<TAB>key<TAB>value" then the file.
    ini_files = {
        "plain": "[Main]\r\nVer=4\r\nSize=320,128\r\n[Option]\r\nSkinName=/x/y.tsk\r\n",
        "dups_case": "[main]\nver=5\nVER=6\n[MAIN]\nVer=7\n",
        "no_section": "Ver=1\n; comment\n\n[Main\nVer = 12abc \n",
        "cp932": "[Option]\r\nSkinName=" + "スキン" + "\r\n",
    }
    for name, text in ini_files.items():
        put("fuzz_ini", name, "Main\tVer\t42\n" + text)
    put("fuzz_ini", "cp932_bytes", b"Option\tSkinName\t\xe3\x81\x82\n[Option]\r\nSkinName="
        + "ｽｷﾝ".encode("cp932") + b"\r\n")
    put("fuzz_ini", "new_section", "New\tKey\t  value with blanks  \n[Main]\nVer=4")
    put("fuzz_ini", "long_value", "Main\tVer\t" + "x" * 300 + "\n[Main]\nVer=" + "9" * 200)

    # The settings file as the program writes it, and damaged ones.
    settings = ("[Main]\r\nX=1500\r\nY=-300\r\nPlayMode=2\r\nViewType=1\r\nFileName=/m/a.mp3\r\n"
                "SkinName=/s/x.tsk\r\nTitleMode=1\r\nTimeMode=1\r\n[List]\r\nX=0\r\nY=0\r\n"
                "SX=5175\r\nSY=6015\r\nShow=1\r\n[Option]\r\nListType=1\r\nListTypeS=0\r\n"
                "ColumnTitle=162\r\nColumnName=113\r\nColumnAlbum=162\r\nColumnTime=40\r\n"
                "ColumnFile=300\r\nListNo=2\r\nCurDir=/tmp\r\ndefCdDrv=/dev/sr0\r\nAnimeMode=1\r\n"
                "AnimeTime=2\r\nSpeanaMode=1\r\nSpeanaTime=1\r\nSpeanaIntro=20\r\nFft=1\r\n"
                "Quality=2\r\nHiPitch=140\r\nLowPitch=70\r\nIntroPlay=1\r\nIntroTime=12\r\n"
                "Volume=1\r\nDispLyrics=1\r\nLyricsSelf=1\r\nLyricsTime=2\r\nLyricsLine=3\r\n"
                "LyricsMain=1\r\nTimeTag=1\r\nLyricsDir=/l\r\nBmpDir=/b\r\nPanelMode=1\r\n"
                "ReName=1\r\nReNameS=(*N) *T - *A\r\nDelList=1\r\n[Equalizer]\r\nX=0\r\nY=0\r\n"
                "0Eq=USER,1,2,3,4,5,6,7,8,9,10\r\n1Eq=ROCK,-30,0,40\r\n5Eq=,100,-100,50\r\n"
                "EqMode=1\r\n[Lyrics]\r\nX=0\r\nY=0\r\nW=4500\r\nH=3000\r\nColor=3\r\n"
                "Font=ＭＳ Ｐゴシック\r\n[Tag]\r\nX=0\r\nY=0\r\n")
    put("fuzz_settings", "full.ini", settings)
    put("fuzz_settings", "extremes.ini", "[Main]\nPlayMode=-2147483648\nX=2147483647\n[Option]\n"
        "ListType=99999\nQuality=-1\nHiPitch=99999999999\nLyricsLine=32768\n[Lyrics]\n"
        "Color=-2147483648\n[Equalizer]\n0Eq=,,,,,,,,,,,,,,,\n3Eq=x\n")
    put("fuzz_settings", "cp932.ini", b"[Option]\r\nReNameS=" + "曲名".encode("cp932")
        + b"\r\n[Lyrics]\r\nFont=\x82\r\n")

    # CD images: the sheet over disc.bin (8 sectors, written by the target).
    cues = {
        "audio.cue": 'FILE "disc.bin" BINARY\r\n  TRACK 01 AUDIO\r\n    INDEX 01 00:00:00\r\n'
                     '  TRACK 02 AUDIO\r\n    PREGAP 00:00:02\r\n    INDEX 01 00:00:04\r\n',
        "mixed.cue": 'CATALOG 0000000000000\nFILE "disc.bin" BINARY\n  TRACK 01 MODE1/2352\n'
                     '    INDEX 01 00:00:00\n  TRACK 02 AUDIO\n    FLAGS DCP PRE\n    ISRC ABCDE1234567\n'
                     '    INDEX 00 00:00:02\n    INDEX 01 00:00:03\n  TRACK 03 MODE2/2352\n'
                     '    INDEX 01 00:00:06\n',
        "cdtext.cue": 'REM GENRE Pop\nPERFORMER "Artist"\nTITLE "Album"\nFILE disc.bin BINARY\n'
                      '  TRACK 01 AUDIO\n    TITLE "One"\n    PERFORMER "A"\n    SONGWRITER "S"\n'
                      '    INDEX 01 00:00:00\n    POSTGAP 00:00:01\n',
        "two_files.cue": 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n'
                         'FILE "disc.bin" MOTOROLA\n  TRACK 02 AUDIO\n    INDEX 01 00:00:01\n',
        "far.cue": 'FILE "disc.bin" BINARY\n  TRACK 01 AUDIO\n    INDEX 01 00:00:00\n'
                   '  TRACK 99 AUDIO\n    INDEX 01 99:59:74\n',
    }
    # Track numbers libcdio's driver placed outside its tables: a high
    # first number, out of order, repeated, past 99.
    cues.update({
        "high_first.cue": 'TRACK 99 AUDIO\nINDEX 01 00:00:00\nTRACK 9 AUDIO\n',
        "high_cdtext.cue": 'FILE "disc.bin" BINARY\nTRACK 99 AUDIO\nTITLE "a"\nINDEX 01 00:00:00\n',
        "high_flags.cue": 'FILE "disc.bin" BINARY\nTRACK 90 AUDIO\nTITLE "a"\nINDEX 01 00:00:00\n'
                          'TRACK 91 AUDIO\nISRC 1234\nFLAGS DCP\nINDEX 01 00:00:01\n',
        "backwards.cue": 'FILE "disc.bin" BINARY\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n'
                         'TRACK 01 AUDIO\nINDEX 01 00:00:05\n',
        "repeated.cue": 'FILE "disc.bin" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n'
                        'TRACK 01 AUDIO\nINDEX 01 00:00:05\n',
        "hundred.cue": 'FILE "disc.bin" BINARY\n' + "".join(
            "TRACK %02d AUDIO\nTITLE \"t\"\nINDEX 01 00:00:%02d\n" % (t, min(t - 1, 7))
            for t in range(1, 101)),
        "long_line.cue": 'FILE "disc.bin" BINARY\nTRACK 01 AUDIO\nINDEX 01 00:00:00\nREM ' +
                         "x" * 4091 + 'TRACK 99 AUDIO\nTITLE "x"\n',
    })
    for name, text in cues.items():
        put("fuzz_cue", name, text)
        put("fuzz_album_cue", name, text)

    # Albums' cue sheets: UTF-8, UTF-16 with a byte-order mark, CP932.
    album = ('PERFORMER "歌手"\r\nTITLE "アルバム"\r\nFILE "album.flac" WAVE\r\n'
             '  TRACK 01 AUDIO\r\n    TITLE "一"\r\n    INDEX 01 00:00:00\r\n'
             '  TRACK 02 AUDIO\r\n    TITLE "二"\r\n    INDEX 00 03:10:00\r\n'
             '    INDEX 01 03:12:40\r\n')
    put("fuzz_album_cue", "album_utf8.cue", album)
    put("fuzz_album_cue", "album_utf16le.cue", b"\xff\xfe" + album.encode("utf-16-le"))
    put("fuzz_album_cue", "album_utf16be.cue", b"\xfe\xff" + album.encode("utf-16-be"))
    put("fuzz_album_cue", "album_cp932.cue", album.encode("cp932"))
    put("fuzz_album_cue", "per_track_files.cue",
        'FILE "1.wav" WAVE\nTRACK 01 AUDIO\nINDEX 01 00:00:00\n'
        'FILE "2.ape" WAVE\nTRACK 02 AUDIO\nINDEX 01 00:00:00\n')

    # Hand-over messages: "QVX1", a big-endian length, then the folder and the
    # arguments as QDataStream writes them (UTF-16BE strings, 0xFFFFFFFF null).
    def qstring(text):
        if text is None:
            return b"\xff\xff\xff\xff"
        b = text.encode("utf-16-be")
        return struct.pack(">I", len(b)) + b

    def handover(folder, args, count=None):
        body = qstring(folder) + struct.pack(">I", len(args) if count is None else count)
        body += b"".join(qstring(a) for a in args)
        return b"QVX1" + struct.pack(">I", len(body)) + body

    handovers = {
        "file": handover("/home/u", ["a.mp3"]),
        "options": handover("/home/u", ["/p", "/m3", "/t"]),
        "none": handover(None, []),
        "japanese": handover("/音楽", ["曲.mp3", "list.m3u"]),
        "too_many": handover("/", ["x"], count=100000),
        "short_count": handover("/", ["x", "y"], count=1),
        "odd_string": b"QVX1" + struct.pack(">I", 9) + struct.pack(">I", 3) + b"abc" + b"\0\0",
    }
    for name, data in handovers.items():
        put("fuzz_handover", name, data)

    # SplitNumberList.
    for i, text in enumerate(["1,2,3", " -1.5 , 2.5,,3.49", "0,0,0,0,0,0,0,0,0,0,0,0,0,0",
                              "+12abc,-,.5,1e5", "2147483648,-2147483649,99999999999", ","]):
        put("fuzz_split_number_list", "list%d" % i, text)

    # File-name templates: template, title, artist, album, genre.
    for i, text in enumerate(["(*N) *T\tTitle\tArtist\tAlbum\tRock", "*t - *n\t曲\t歌手",
                              "**T*\tT\tA", "  *X*b*g*\t\t\tLP\tJazz", "(*N) *T\tT\t",
                              "*T\t../x\t", "*T\t" + "あ" * 100 + "\tA"]):
        put("fuzz_file_name", "template%d" % i, text)

    # Skins and regions: the shipped ones and a few made here.
    for root, _, names in os.walk(os.path.join(TOP, "skin")):
        for n in names:
            src = os.path.join(root, n)
            if n.endswith(".tsk"):
                put("fuzz_skin", n, open(src, "rb").read())
            elif n.endswith(".rgn"):
                put("fuzz_region", n, open(src, "rb").read())
    put("fuzz_skin", "lyrics.tsk", "[Main]\nVer=4\nSize=100,50\n[Label]\nLyrics=1,2,3,4,5,6,7,8,9,"
        "10,11\nLyrics2=1,2,3\nLabelA=-5,2000000,-2000000,0,0,300,300,300\n")
    put("fuzz_region", "one.rgn", region([(0, 0, 320, 128)]))
    put("fuzz_region", "several.rgn", region([(0, 0, 10, 10), (5, 5, 20, 20), (30, 0, 29, 5),
                                              (-100, -100, 2**31 - 1, 2**31 - 1)]))
    put("fuzz_region", "staircase.rgn", region([(i, i, i + 10, i + 1) for i in range(64)]))

    # List file and playlists.
    put("fuzz_list_file", "three", "#ListA\r\n/m/a.mp3\r\n#ListB\r\n/m/b.mp3\r\n#ListC\r\n/m/c.mid\r\n")
    put("fuzz_list_file", "mixed", b"\xef\xbb\xbf/pre.mp3\n#ListB\r/x.mp3\r\r\n"
        + "/曲.mp3".encode("cp932") + b"\n#EXTM3U\n\n#ListC\n/z.wma")
    put("fuzz_playlist_file", "m3u", "#EXTM3U\r\n#EXTINF:123,Artist - Title\r\nsong.mp3\r\n"
        "/abs/path.mp3\r\nsub/dir/x.wav\r\nfile:///home/u/a%20b.mp3\r\nfile://host/x.mp3\r\n")
    put("fuzz_playlist_file", "cp932", "曲名.mp3\r\n".encode("cp932") + b"file:///a%E6%9B%B2.mp3\n")

    # MIDI.
    for name, data in midi_files():
        for target in ("fuzz_midi_info", "fuzz_smf", "fuzz_mci_midi"):
            put(target, name, data)

    # Media-control commands.
    commands = [
        'open "/music/song.mid" type sequencer alias midi', 'open "/a b/"c".wma" alias w',
        'open "/dev/sr0/Track02.cda" alias cd', "set midi time format ms",
        "set w time format milliseconds", "status midi length", "status cd length track 3",
        "status cd position track 12", "status w position", "status w mode",
        "play midi", "play midi from  1000", "pause midi", "stop midi", "close midi",
        "PLAY W FROM 2147483647", "status cd length track 99999999999",
    ]
    for i, c in enumerate(commands):
        put("fuzz_mci_command", "cmd%02d" % i, c)


main()
