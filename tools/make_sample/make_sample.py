#!/usr/bin/env python3
"""Generates the bundled sample: a short piece of ours ("Morning Window").

Writes sample/sample.mid (a standard MIDI file written here, byte by byte),
renders it with FluidSynth and Debian's General MIDI soundfont, encodes it
with LAME into sample/sample.mp3 with title and artist tags, and writes the
timed lyrics sample/sample.lrc beside it (line tags, and karaoke word tags
on the lines whose text is split into pieces).

    /usr/bin/python3 tools/make_sample/make_sample.py [--lyrics-only] [output folder]

--lyrics-only writes sample.lrc alone. Needs the `fluidsynth` and `lame` commands (tools/packages.txt).
"""
import os
import struct
import subprocess
import sys
import tempfile

TITLE = "Morning Window"
ARTIST = "Quorvex Project"
TEMPO_BPM = 100
DIVISION = 480  # ticks per quarter note
BAR = 4 * DIVISION
SOUNDFONTS = ["/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/sounds/sf2/default-GM.sf2"]

# I-V-vi-IV in C, two bars each, played twice with a closing bar on C.
CHORDS = [
    (48, [60, 64, 67]), (43, [59, 62, 67]), (45, [57, 60, 64]), (41, [57, 60, 65]),
    (48, [60, 64, 67]), (43, [59, 62, 67]), (45, [57, 60, 64]), (41, [57, 60, 65]),
]
# Melody: (MIDI note or None for a rest, length in eighth notes), per bar.
MELODY = [
    [(72, 2), (74, 1), (76, 1), (79, 3), (76, 1)],
    [(74, 2), (72, 2), (74, 4)],
    [(71, 2), (72, 1), (74, 1), (79, 3), (74, 1)],
    [(74, 2), (71, 2), (67, 4)],
    [(69, 2), (72, 1), (76, 1), (81, 3), (79, 1)],
    [(76, 2), (74, 2), (72, 4)],
    [(72, 2), (74, 1), (76, 1), (77, 2), (76, 1), (74, 1)],
    [(74, 3), (76, 1), (72, 4)],
    [(76, 2), (74, 2), (79, 3), (76, 1)],
    [(74, 2), (76, 2), (74, 4)],
    [(72, 2), (71, 1), (72, 1), (76, 2), (74, 2)],
    [(71, 2), (74, 2), (79, 4)],
    [(81, 2), (79, 1), (76, 1), (77, 2), (76, 2)],
    [(74, 2), (72, 2), (69, 4)],
    [(72, 2), (74, 2), (76, 2), (79, 2)],
    [(77, 3), (76, 1), (74, 2), (71, 2)],
    [(72, 8)],
]
# Lyrics lines: (bar where the line starts, text). A "|" splits a line into
# the pieces of its karaoke word timing: piece k starts with note k of the
# melody from that bar on (the bars up to the next line).
LYRICS = [
    (0, "夜|明け|の|窓に |ひか|りが|ひと|つ"),
    (2, "しず|かな|街|を |音|が|めぐ|る"),
    (4, "Light |on |the |window, |one |small |song"),
    (6, "ここ|から|始|まる |ぼく|らの|う|た"),
    (8, "風の|リズ|ムに |ここ|ろを|のせ|て"),
    (10, "遠|く|の|空|まで |とど|け|たい"),
    (12, "Every |mor|ning |starts |with |a |tune"),
    (14, "ひか|りの|中|で |もう|いち|ど"),
    (16, "Quorvex"),
]


def var_len(n):
    out = [n & 0x7F]
    n >>= 7
    while n:
        out.append(0x80 | (n & 0x7F))
        n >>= 7
    return bytes(reversed(out))


def track_chunk(events):
    """events: list of (absolute tick, bytes); sorted stably by tick."""
    events = sorted(events, key=lambda e: e[0])
    data = b""
    now = 0
    for tick, msg in events:
        data += var_len(tick - now) + msg
        now = tick
    data += var_len(0) + b"\xff\x2f\x00"
    return b"MTrk" + struct.pack(">I", len(data)) + data


def meta(kind, text):
    raw = text.encode("utf-8")
    return bytes([0xFF, kind]) + var_len(len(raw)) + raw


def note(events, channel, start, length, pitch, velocity):
    events.append((start, bytes([0x90 | channel, pitch, velocity])))
    events.append((start + length, bytes([0x80 | channel, pitch, 0])))


def build_midi():
    tempo = 60_000_000 // TEMPO_BPM
    conductor = [
        (0, meta(0x03, TITLE)),
        (0, meta(0x01, ARTIST)),
        (0, meta(0x02, "(c) Quorvex Project, free to share")),
        (0, b"\xff\x51\x03" + tempo.to_bytes(3, "big")),
        (0, b"\xff\x58\x04\x04\x02\x18\x08"),
    ]
    for bar, text in LYRICS:
        conductor.append((bar * BAR, meta(0x05, text.replace("|", ""))))

    melody = [(0, meta(0x03, "Melody")), (0, bytes([0xC0, 73]))]  # flute
    tick = 0
    for bar in MELODY:
        for pitch, eighths in bar:
            length = eighths * DIVISION // 2
            if pitch is not None:
                note(melody, 0, tick, length - 20, pitch, 96)
            tick += length

    pads = [(0, meta(0x03, "Keys")), (0, bytes([0xC1, 4]))]  # electric piano
    bass = [(0, meta(0x03, "Bass")), (0, bytes([0xC2, 33]))]  # finger bass
    drums = [(0, meta(0x03, "Drums"))]
    bars = len(MELODY)
    for b in range(bars):
        root, triad = CHORDS[(b // 2) % len(CHORDS)] if b < bars - 1 else (48, [60, 64, 67])
        start = b * BAR
        if b == bars - 1:
            for p in triad:
                note(pads, 1, start, BAR, p, 70)
            note(bass, 2, start, BAR, root - 12 + 12, 90)
            note(drums, 9, start, DIVISION, 49, 90)  # crash
            note(drums, 9, start, DIVISION, 36, 100)
            continue
        for beat in range(4):
            t = start + beat * DIVISION
            for p in triad:
                note(pads, 1, t, DIVISION - 40, p, 60 if beat % 2 else 72)
            note(bass, 2, t, DIVISION // 2 - 10, root if beat != 2 else root + 7, 92)
            note(drums, 9, t, DIVISION // 2, 42, 70)  # closed hi-hat
            note(drums, 9, t + DIVISION // 2, DIVISION // 2, 42, 50)
            note(drums, 9, t, DIVISION // 2, 36 if beat % 2 == 0 else 38, 100)

    tracks = [conductor, melody, pads, bass, drums]
    header = b"MThd" + struct.pack(">IHHH", 6, 1, len(tracks), DIVISION)
    return header + b"".join(track_chunk(t) for t in tracks)


def note_onsets(first_bar, end_bar):
    """Start times in seconds of the melody notes in bars first_bar..end_bar-1."""
    eighth = 60 / TEMPO_BPM / 2
    onsets = []
    for b in range(first_bar, min(end_bar, len(MELODY))):
        pos = b * 8
        for pitch, eighths in MELODY[b]:
            if pitch is not None:
                onsets.append(pos * eighth)
            pos += eighths
    return onsets


def time_tag(t, open_, close):
    cs = round(t * 100)
    return f"{open_}{cs // 6000:02d}:{cs // 100 % 60:02d}.{cs % 100:02d}{close}"


def lrc_text():
    """Line tags [mm:ss.xx]; lines split by "|" get word tags <mm:ss.xx>."""
    sec_per_bar = 4 * 60 / TEMPO_BPM
    lines = [f"[ti:{TITLE}]", f"[ar:{ARTIST}]"]
    for n, (bar, text) in enumerate(LYRICS):
        line = time_tag(bar * sec_per_bar, "[", "]")
        pieces = text.split("|")
        if len(pieces) > 1:
            end_bar = LYRICS[n + 1][0] if n + 1 < len(LYRICS) else len(MELODY)
            onsets = note_onsets(bar, end_bar)
            assert len(pieces) <= len(onsets), f"more pieces than notes: {text}"
            line += "".join(time_tag(t, "<", ">") + p for t, p in zip(onsets, pieces))
        else:
            line += text
        lines.append(line)
    return "\n".join(lines) + "\n"


def write_lrc(out):
    with open(os.path.join(out, "sample.lrc"), "w", encoding="utf-8") as f:
        f.write(lrc_text())


def main():
    args = sys.argv[1:]
    lyrics_only = "--lyrics-only" in args
    args = [a for a in args if a != "--lyrics-only"]
    out = args[0] if args else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "sample")
    os.makedirs(out, exist_ok=True)
    if lyrics_only:
        write_lrc(out)
        return
    soundfont = next((s for s in SOUNDFONTS if os.path.exists(s)), None)
    if soundfont is None:
        sys.exit("make_sample: no General MIDI soundfont in /usr/share/sounds/sf2")
    mid = os.path.join(out, "sample.mid")
    with open(mid, "wb") as f:
        f.write(build_midi())
    with tempfile.TemporaryDirectory() as tmp:
        wav = os.path.join(tmp, "sample.wav")
        subprocess.run(["fluidsynth", "-ni", "-q", "-g", "0.8", "-r", "44100",
                        "-F", wav, soundfont, mid], check=True)
        subprocess.run(["lame", "--quiet", "-b", "96", "--resample", "44.1", "-q", "2", "--add-id3v2",
                        "--tt", TITLE, "--ta", ARTIST, "--tl", "Quorvex Samples",
                        "--ty", "2026", "--tc", "Bundled sample of the Quorvex player",
                        wav, os.path.join(out, "sample.mp3")], check=True)
    write_lrc(out)


if __name__ == "__main__":
    main()
