#!/usr/bin/env python3
"""Generates the bundled sample: a short piece of ours ("Morning Window").

Writes sample/sample.mid (a standard MIDI file written here, byte by byte),
renders it with FluidSynth and Debian's General MIDI soundfont, encodes it
with LAME into sample/sample.mp3 with title and artist tags, and writes the
timed lyrics sample/sample.lrc beside it.

    /usr/bin/python3 tools/make_sample/make_sample.py [output folder]

Needs the `fluidsynth` and `lame` commands (tools/packages.txt).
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
# Lyrics lines: (bar where the line starts, text).
LYRICS = [
    (0, "夜明けの窓に ひかりがひとつ"),
    (2, "しずかな街を 音がめぐる"),
    (4, "Light on the window, one small song"),
    (6, "ここから始まる ぼくらのうた"),
    (8, "風のリズムに こころをのせて"),
    (10, "遠くの空まで とどけたい"),
    (12, "Every morning starts with a tune"),
    (14, "ひかりの中で もういちど"),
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
        conductor.append((bar * BAR, meta(0x05, text)))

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


def lrc_text():
    sec_per_bar = 4 * 60 / TEMPO_BPM
    lines = [f"[ti:{TITLE}]", f"[ar:{ARTIST}]"]
    for bar, text in LYRICS:
        t = bar * sec_per_bar
        lines.append(f"[{int(t // 60):02d}:{t % 60:05.2f}]{text}")
    return "\n".join(lines) + "\n"


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "..", "sample")
    os.makedirs(out, exist_ok=True)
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
    with open(os.path.join(out, "sample.lrc"), "w", encoding="utf-8") as f:
        f.write(lrc_text())


if __name__ == "__main__":
    main()
