#include "lyrics/lyrics_sources.h"

#include <QFileInfo>
#include <QStringDecoder>
#include <vector>

#include "lyrics/log.h"
#include "platform/regular_file.h"
#include "platform/text_codec.h"
#include "player/text_functions.h"

namespace quorvex::lyrics {

namespace {

const char* const kExtensions[] = {"kra", "lrc", "txt"};

void Mark(SourceContext& c, const char* mark) {
    c.view.setMainLabel(7, MarkedTypeLabel(c.view.mainLabel(7), QString::fromLatin1(mark)));
}

void SetText2(SourceContext& c, const QString& text) {
    if (c.setText2) c.setText2(text);
}

}  // namespace

QString LyricsBaseName(const QString& trackPath) {
    const QString name = FileNameOf(trackPath);
    const int dot = name.lastIndexOf('.');
    return dot < 0 ? name + '.' : name.left(dot + 1);
}

QStringList LyricsCandidates(const QString& trackPath, const QString& lyricsDir) {
    const QString base = LyricsBaseName(trackPath);
    const QString folder = FolderOf(trackPath);
    QStringList paths;
    for (const char* ext : kExtensions) {
        paths << lyricsDir + base + QLatin1String(ext) << folder + base + QLatin1String(ext);
    }
    return paths;
}

QString MarkedTypeLabel(const QString& caption, const QString& mark) {
    if (caption.size() >= 2 && caption[caption.size() - 2] == '+') return caption;
    return caption + mark;
}

QString DecodeLyricsText(const QByteArray& bytes) {
    // The library's reading: a UTF-16 text has its byte-order mark; any
    // other text ends at its first NUL byte and is UTF-8 or else CP932.
    const auto utf16 = QStringConverter::encodingForData(bytes);
    if (utf16 == QStringConverter::Utf16LE || utf16 == QStringConverter::Utf16BE) {
        QStringDecoder decode(*utf16);
        QString text = decode(bytes);
        if (text.startsWith(QChar(0xFEFF))) text.remove(0, 1);
        return text;
    }
    const qsizetype nul = bytes.indexOf('\0');
    QByteArray text = nul < 0 ? bytes : bytes.left(nul);
    if (text.startsWith("\xEF\xBB\xBF")) text.remove(0, 3);
    return platform::DecodeText(text);
}

QString UntimedFileText(const QByteArray& bytes) {
    QString text = CutAtNul(DecodeLyricsText(bytes));
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace('\n', QLatin1String("\r\n"));
    return text;
}

QByteArray ReadLyricsFileBytes(const QString& path) {
    const std::optional<QByteArray> bytes = platform::ReadRegularFile(path, kMaxLyricsFileBytes);
    if (!bytes && QFileInfo::exists(path)) {
        qCWarning(lcLyrics, "cannot read %s (not a regular file, unreadable or over %lld bytes)",
                  qPrintable(path), static_cast<long long>(kMaxLyricsFileBytes));
    }
    return bytes.value_or(QByteArray());
}

bool ReadTagLyrics(SourceContext& c) {
    if (c.decoder.readLyrics3Data() == 0) {
        c.state.LyricsPresent = 0;
        return false;
    }
    if (c.decoder.checkTimeTag() > 0) {
        c.state.LyricsPresent = 1;
    } else {
        Lyrics3Info info{};
        std::vector<char> text(kLyrics3BufferSize, '\0');
        std::vector<char> buf2(kLyrics3BufferSize, '\0');
        std::vector<char> buf3(kLyrics3BufferSize, '\0');
        c.decoder.getFileLyrics3InfoVB(c.state.CurrentFile, &info, text.data(), buf2.data(),
                                       buf3.data());
        text.back() = '\0';
        SetText2(c, CutAtNul(DecodeLyricsText(QByteArray(text.data()))));
        c.state.LyricsPresent = 2;
    }
    Mark(c, "+L");
    return true;
}

bool ReadFileLyrics(SourceContext& c) {
    QString accepted;
    for (const QString& path : LyricsCandidates(c.state.CurrentFile, c.options.LyricsDir.text())) {
        if (c.decoder.setLyricsFile(path) != 0) {
            accepted = path;
            break;
        }
    }
    if (accepted.isNull()) {
        c.state.LyricsPresent = 0;
        return false;
    }
    qCDebug(lcLyrics, "lyrics from %s", qPrintable(accepted));
    if (c.decoder.checkTimeTag() != 0) {
        c.state.LyricsPresent = 1;
    } else {
        SetText2(c, UntimedFileText(ReadLyricsFileBytes(accepted)));
        c.state.LyricsPresent = 2;
    }
    Mark(c, "+W");
    return true;
}

void FindLyrics(SourceContext& c) {
    c.state.LyricsPresent = 0;
    if (c.state.FileType / 1000 > 0) {
        c.decoder.clearLyrics();
        if (c.options.Check9.ticked()) {
            if (!ReadTagLyrics(c)) ReadFileLyrics(c);
        } else {
            if (!ReadFileLyrics(c)) ReadTagLyrics(c);
        }
    } else {
        ReadFileLyrics(c);
    }
}

}  // namespace quorvex::lyrics
