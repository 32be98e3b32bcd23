#include "platform/cue_sheet.h"

#include <iconv.h>
#include <libcue.h>
#include <uchardet/uchardet.h>

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStringDecoder>
#include <QStringList>

#include <memory>
#include <string>
#include <vector>

#include "platform/log.h"
#include "platform/regular_file.h"
#include "platform/text_codec.h"

namespace quorvex::platform {

namespace {

// Longer lines are no cue sheet's (a title of 80 characters is CD-Text's).
constexpr int kMaxLineChars = 1024;

// The words of a line, quoted words as one; *open set when a quote is not
// closed.
QStringList Words(const QString& line, bool* open) {
    QStringList words;
    int i = 0;
    const int n = static_cast<int>(line.size());
    while (i < n) {
        while (i < n && line[i].isSpace()) ++i;
        if (i >= n) break;
        QString w;
        if (line[i] == '"') {
            const int close = static_cast<int>(line.indexOf('"', i + 1));
            if (close < 0) *open = true;
            const int end = close < 0 ? n : close;
            w = line.mid(i + 1, end - i - 1);
            i = end + 1;
        } else {
            const int from = i;
            while (i < n && !line[i].isSpace()) ++i;
            w = line.mid(from, i - from);
        }
        words.push_back(w);
    }
    return words;
}

// 0..99 written with at most three digits; -1 otherwise.
int SmallNumber(const QString& word) {
    if (word.isEmpty() || word.size() > 3) return -1;
    int v = 0;
    for (QChar c : word) {
        if (c < '0' || c > '9') return -1;
        v = v * 10 + (c.unicode() - '0');
    }
    return v <= 99 ? v : -1;
}

// The keywords libcue reads (it knows them in upper case only, and says a
// line it does not know on stderr).
bool IsKeyword(const QString& word) {
    static const char* const kKeywords[] = {
        "REM",     "CATALOG", "CDTEXTFILE", "FILE",    "FLAGS",      "INDEX",    "ISRC",
        "PERFORMER", "POSTGAP", "PREGAP",  "SONGWRITER", "TITLE",   "TRACK",    "ARRANGER",
        "COMPOSER", "MESSAGE", "DISC_ID",  "GENRE",   "UPC_EAN"};
    for (const char* k : kKeywords)
        if (word == QLatin1String(k)) return true;
    return false;
}

// What the lines say about the sheet before libcue reads it: the file
// types, and that the track numbers and files are in order. Refused: a
// TRACK before any FILE, a number out of 1..99 or not rising, an index
// number out of 0..99, a long line, a quote left open (libcue's parser
// leaks what it built when it fails). *text gets the lines libcue is to
// read: keywords, file types and track modes in upper case, lines of other
// keywords left out.
CueKind CheckLines(const QString& sheet, std::vector<int>* numbers, QString* text) {
    bool haveFile = false, binary = false;
    int lastTrack = 0;
    for (const QString& raw : sheet.split(QRegularExpression(QStringLiteral("\r\n|\r|\n")))) {
        if (raw.size() >= kMaxLineChars) return CueKind::Refused;
        bool open = false;
        const QStringList w = Words(raw, &open);
        if (open) return CueKind::Refused;
        if (w.isEmpty()) continue;
        QString line = raw.trimmed();
        const QString key = w[0].toUpper();
        if (!IsKeyword(key) || !line.startsWith(w[0])) continue;  // a quoted first word is none
        // The keyword (and for FILE and TRACK the last word) in upper case.
        line.replace(0, w[0].size(), key);
        if (key == QLatin1String("FILE") || key == QLatin1String("TRACK")) {
            const int last = static_cast<int>(line.lastIndexOf(w.back()));
            if (last > key.size()) line.replace(last, w.back().size(), w.back().toUpper());
        }
        *text += line + QLatin1Char('\n');
        if (key == QLatin1String("FILE")) {
            if (w.size() < 3 || w[1].isEmpty()) return CueKind::Refused;
            const QString type = w.back().toUpper();
            if (type == QLatin1String("BINARY") || type == QLatin1String("MOTOROLA")) binary = true;
            haveFile = true;
        } else if (key == QLatin1String("TRACK")) {
            const int n = w.size() >= 3 ? SmallNumber(w[1]) : -1;
            if (!haveFile || n <= lastTrack) return CueKind::Refused;
            if (w[2].toUpper() != QLatin1String("AUDIO")) binary = true;
            lastTrack = n;
            numbers->push_back(n);
        } else if (key == QLatin1String("INDEX")) {
            if (w.size() < 3 || SmallNumber(w[1]) < 0 || lastTrack == 0) return CueKind::Refused;
        }
    }
    if (lastTrack == 0) return CueKind::Refused;
    return binary ? CueKind::CdImage : CueKind::Album;
}

QString TextOf(const Cdtext* cdtext, Pti pti) {
    const char* s = cdtext ? cdtext_get(pti, cdtext) : nullptr;
    return s ? QString::fromUtf8(s).trimmed() : QString();
}

// The file named `fileName` in `dir`, in any letter case, else one with its
// base name and another sound extension; empty when there is none.
QString FindIn(const QDir& dir, const QString& fileName) {
    static const char* const kExtensions[] = {"flac", "wav", "ape", "wv", "tak", "tta", "mp3",
                                              "ogg", "opus", "m4a", "dsf", "dff", "aiff"};
    const QStringList entries = dir.entryList(QDir::Files);
    for (const QString& e : entries)
        if (e.compare(fileName, Qt::CaseInsensitive) == 0) return dir.absoluteFilePath(e);
    const QString base = QFileInfo(fileName).completeBaseName();
    for (const char* ext : kExtensions) {
        for (const QString& e : entries) {
            const QFileInfo ei(e);
            if (ei.completeBaseName().compare(base, Qt::CaseInsensitive) == 0 &&
                ei.suffix().compare(QLatin1String(ext), Qt::CaseInsensitive) == 0)
                return dir.absoluteFilePath(e);
        }
    }
    return {};
}

// The audio file a sheet names: as written, else the same name in another
// letter case, else the same base name with another sound extension (sheets
// often keep the name of the WAVE file that was encoded afterwards); a
// folder that is not there (a sheet written on another computer, "C:\...")
// is looked for beside the sheet. As written when none is found.
QString FindAudioFile(const QString& folder, const QString& name) {
    const QString given = QDir(folder).absoluteFilePath(QString(name).replace('\\', '/'));
    if (QFileInfo(given).isFile()) return given;
    const QFileInfo gi(given);
    QString found = FindIn(gi.absoluteDir(), gi.fileName());
    if (found.isEmpty() && gi.absoluteDir() != QDir(folder)) found = FindIn(QDir(folder), gi.fileName());
    return found.isEmpty() ? given : found;
}

// The bytes in `charset` through iconv; nullopt when any byte sequence is
// not valid there.
std::optional<QString> StrictDecode(const QByteArray& bytes, const char* charset) {
    iconv_t cd = iconv_open("UTF-8", charset);
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::vector<char> out(static_cast<size_t>(bytes.size()) * 4 + 16);
    char* in = const_cast<char*>(bytes.constData());
    size_t inLeft = static_cast<size_t>(bytes.size());
    char* dst = out.data();
    size_t outLeft = out.size();
    const bool ok = iconv(cd, &in, &inLeft, &dst, &outLeft) != static_cast<size_t>(-1) && inLeft == 0 &&
                    iconv(cd, nullptr, nullptr, &dst, &outLeft) != static_cast<size_t>(-1);
    iconv_close(cd);
    if (!ok) return std::nullopt;
    return QString::fromUtf8(out.data(), static_cast<int>(dst - out.data()));
}

// uchardet's name for the bytes' character set; empty when it has none.
std::string DetectedCharset(const QByteArray& bytes) {
    uchardet_t ud = uchardet_new();
    if (!ud) return {};
    std::string name;
    if (uchardet_handle_data(ud, bytes.constData(), static_cast<size_t>(bytes.size())) == 0) {
        uchardet_data_end(ud);
        if (const char* c = uchardet_get_charset(ud)) name = c;
    }
    uchardet_delete(ud);
    return name;
}

struct CdDeleter {
    void operator()(Cd* cd) const { cd_delete(cd); }
};

}  // namespace

QString DecodeCueText(const QByteArray& bytes) {
    if (bytes.startsWith("\xEF\xBB\xBF")) return QString::fromUtf8(bytes.mid(3));
    const auto utf16 = [&](QStringConverter::Encoding e) {
        QStringDecoder d(e, QStringConverter::Flag::Stateless);
        return QString(d(bytes.mid(2)));
    };
    if (bytes.startsWith("\xFF\xFE")) return utf16(QStringConverter::Utf16LE);
    if (bytes.startsWith("\xFE\xFF")) return utf16(QStringConverter::Utf16BE);
    if (IsValidUtf8(bytes)) return QString::fromUtf8(bytes);
    // Japanese sheets first: EUC-JP bytes also read as (half-width) CP932,
    // and short Shift-JIS texts are often taken for something else.
    const std::string detected = DetectedCharset(bytes);
    if (detected == "EUC-JP")
        if (auto t = StrictDecode(bytes, "EUC-JP")) return *t;
    if (auto t = StrictDecode(bytes, "CP932")) return *t;
    if (!detected.empty() && detected != "ASCII")
        if (auto t = StrictDecode(bytes, detected.c_str())) return *t;
    return DecodeText(bytes);  // CP932, undecodable bytes replaced
}

std::optional<CueSheet> ParseCueSheet(const QString& text, const QString& folder, CueKind* kind) {
    CueKind k = CueKind::Refused;
    if (kind) *kind = k;
    if (text.contains(QChar(0))) return std::nullopt;
    std::vector<int> numbers;
    QString lines;
    k = CheckLines(text, &numbers, &lines);
    if (kind) *kind = k;
    if (k != CueKind::Album) return std::nullopt;
    const QByteArray utf8 = lines.toUtf8();
    if (utf8.size() > kMaxCueSheetBytes) {
        if (kind) *kind = CueKind::Refused;
        return std::nullopt;
    }
    std::unique_ptr<Cd, CdDeleter> cd(cue_parse_string(utf8.constData()));
    const auto refuse = [&](const char* why) {
        qCDebug(lcPlatform, "cue sheet refused: %s", why);
        if (kind) *kind = CueKind::Refused;
        return std::nullopt;
    };
    if (!cd) return refuse("it does not parse");
    const int n = cd_get_ntrack(cd.get());
    if (n <= 0 || n != static_cast<int>(numbers.size())) return refuse("its tracks do not parse");
    CueSheet sheet;
    sheet.title = TextOf(cd_get_cdtext(cd.get()), PTI_TITLE);
    sheet.performer = TextOf(cd_get_cdtext(cd.get()), PTI_PERFORMER);
    for (int i = 1; i <= n; ++i) {
        const Track* t = cd_get_track(cd.get(), i);
        const char* file = t ? track_get_filename(t) : nullptr;
        if (!file || !*file) return refuse("a track without a file");
        const long start = track_get_index(t, 1);
        if (start < 0 || start > INT32_MAX / 2) return refuse("a track without INDEX 01");
        CueTrack ct;
        ct.number = numbers[static_cast<size_t>(i - 1)];
        ct.title = TextOf(track_get_cdtext(t), PTI_TITLE);
        ct.performer = TextOf(track_get_cdtext(t), PTI_PERFORMER);
        if (ct.performer.isEmpty()) ct.performer = sheet.performer;
        ct.file = FindAudioFile(folder, QString::fromUtf8(file));
        ct.start = static_cast<int32_t>(start);
        if (!sheet.tracks.empty() && sheet.tracks.back().file == ct.file) {
            CueTrack& before = sheet.tracks.back();
            if (ct.start <= before.start) return refuse("tracks out of order");
            before.end = ct.start;
        }
        sheet.tracks.push_back(ct);
    }
    return sheet;
}

std::optional<CueSheet> ReadCueSheet(const QString& path, CueKind* kind) {
    if (kind) *kind = CueKind::Refused;
    const std::optional<QByteArray> bytes = ReadRegularFile(path, kMaxCueSheetBytes);
    if (!bytes) {
        qCWarning(lcPlatform, "cannot read the cue sheet %s", qPrintable(path));
        return std::nullopt;
    }
    return ParseCueSheet(DecodeCueText(*bytes), QFileInfo(path).absolutePath(), kind);
}

QString CueTrackPath(const QString& cuePath, int number) {
    return cuePath + QLatin1Char('?') + QString::number(number);
}

bool SplitCueTrackPath(const QString& path, QString* cuePath, int* number) {
    const int q = static_cast<int>(path.lastIndexOf('?'));
    if (q < 5 || path.size() - q - 1 < 1 || path.size() - q - 1 > 2) return false;
    if (path.mid(q - 4, 4).compare(QLatin1String(".cue"), Qt::CaseInsensitive) != 0) return false;
    const int n = SmallNumber(path.mid(q + 1));
    if (n < 1) return false;
    if (cuePath) *cuePath = path.left(q);
    if (number) *number = n;
    return true;
}

std::optional<CueTrack> ResolveCueTrack(const QString& path, CueSheet* sheetOut) {
    QString cue;
    int number = 0;
    if (!SplitCueTrackPath(path, &cue, &number)) return std::nullopt;
    std::optional<CueSheet> sheet = ReadCueSheet(cue);
    if (!sheet) return std::nullopt;
    for (const CueTrack& t : sheet->tracks) {
        if (t.number != number) continue;
        if (sheetOut) *sheetOut = *sheet;
        return t;
    }
    return std::nullopt;
}

}  // namespace quorvex::platform
