// A decoder whose lyrics calls answer from a script: the paths it accepts,
// whether the held lyrics are timed, the open file's Lyrics3 tag, and the
// lines record of the moment. Every call is logged (FakeDecoder::calls).
#pragma once

#include <QSet>
#include <array>
#include <cstring>

#include "tests/fakes/fake_decoder.h"

namespace quorvex::testing {

class LyricsDecoder : public fakes::FakeDecoder {
  public:
    QSet<QString> acceptedFiles;  // setLyricsFile answers 1 for these
    QStringList tried;            // the paths setLyricsFile saw, in order
    bool fileTimed = false;       // checkTimeTag after an accepted file
    bool hasTag = false;          // readLyrics3Data
    bool tagTimed = false;        // checkTimeTag after the tag
    QByteArray tagText;           // getFileLyrics3InfoVB's text buffer
    LyricsLines lines{};          // getLyrics2
    int getLyricsCalls = 0;

    void SetLine(int field, const QByteArray& utf8) {
        std::memset(lines.line[field], 0, sizeof lines.line[field]);
        std::memcpy(lines.line[field], utf8.constData(),
                    std::min<size_t>(utf8.size(), sizeof lines.line[field]));
    }

    int32_t setLyricsFile(const QString& path) override {
        calls << "setLyricsFile " + path;
        tried << path;
        if (!acceptedFiles.contains(path)) return 0;
        timed_ = fileTimed;
        return 1;
    }
    int32_t checkTimeTag() override {
        calls << "checkTimeTag";
        return timed_ ? 1 : 0;
    }
    int32_t readLyrics3Data() override {
        calls << "readLyrics3Data";
        if (!hasTag) return 0;
        timed_ = tagTimed;
        return 1;
    }
    int32_t getFileLyrics3InfoVB(const QString& path, Lyrics3Info*, char* text, char*,
                                 char*) override {
        calls << "getFileLyrics3InfoVB " + path;
        if (text) {
            const int n = std::min<int>(tagText.size(), 59999);
            std::memcpy(text, tagText.constData(), n);
            text[n] = 0;
        }
        return hasTag ? 2 : 0;
    }
    // Whole lines where set (getLyricsText), the record's otherwise.
    std::array<QByteArray, 8> whole;
    int32_t getLyricsText(LyricsLines* out, char* texts, int32_t size) override {
        const int32_t result = FakeDecoder::getLyricsText(out, texts, size);
        int at = 0;
        for (int k = 0; k < 8 && texts; ++k) {
            const QByteArray line = whole[k].isNull() ? QByteArray(out->line[k]) : whole[k];
            if (at + line.size() + 1 > size) break;
            std::memcpy(texts + at, line.constData(), line.size());
            texts[at + line.size()] = 0;
            at += line.size() + 1;
        }
        return result;
    }
    int32_t getLyrics2(LyricsLines* out) override {
        ++getLyricsCalls;
        *out = lines;
        return 1;
    }

  private:
    bool timed_ = false;
};

}  // namespace quorvex::testing
