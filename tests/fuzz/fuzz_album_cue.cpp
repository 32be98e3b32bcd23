// Albums' cue sheets: the bytes decoded (byte-order marks, UTF-8, CP932),
// checked and parsed by libcue, then listed as rows and written as list
// lines. What is accepted keeps its promises: tracks numbered 1..99 and
// rising, spans that start at 0 or later and end after they start.
#include <QString>

#include "fuzz_support.h"
#include "platform/cue_sheet.h"
#include "playlist/cue_rows.h"

using namespace quorvex;

// libcue 2.2 keeps what it built when its parser fails on a line our
// checks let through; a few bytes per sheet.
extern "C" const char* __lsan_default_suppressions() { return "leak:libcue.so\n"; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    platform::CueKind kind = platform::CueKind::Album;
    const auto sheet = platform::ParseCueSheet(platform::DecodeCueText(bytes), "/nonexistent", &kind);
    if (sheet && kind != platform::CueKind::Album) fuzz::Fail("a sheet that is no album's");
    if (sheet) {
        int last = 0;
        for (const platform::CueTrack& t : sheet->tracks) {
            if (t.number <= last || t.number > 99) fuzz::Fail("track numbers");
            if (t.start < 0 || (t.end != 0 && t.end <= t.start)) fuzz::Fail("a span");
            last = t.number;
        }
    }
    // The same bytes as a file: rows, and the lines they are written as.
    const std::string path = fuzz::WriteInput("album.cue", data, size);
    for (const playlist::PlaylistRow& row : playlist::CueSheetRows(QString::fromStdString(path), {})) {
        const QByteArray lines = playlist::RowLines(row);
        if (lines.count("\r\n") != 2) fuzz::Fail("a row is not two lines");
    }
    return 0;
}
