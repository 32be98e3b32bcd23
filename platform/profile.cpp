#include "platform/profile.h"

#include <QFile>
#include <QSaveFile>

#include <vector>

#include "platform/profile_test_hooks.h"
#include "platform/text_codec.h"

namespace quorvex::platform {

namespace {

constexpr int kMaxStringBytes = 127;

// One physical line of the file: its bytes without the line end, and the
// line end as it was ("\n", "\r\n" or "" for a last line without one).
struct Line {
    QByteArray text;
    QByteArray end;
};

std::vector<Line> SplitLines(const QByteArray& data) {
    std::vector<Line> lines;
    int start = 0;
    while (start < data.size()) {
        const int nl = data.indexOf('\n', start);
        if (nl < 0) {
            lines.push_back({data.mid(start), {}});
            break;
        }
        int textEnd = nl;
        if (textEnd > start && data[textEnd - 1] == '\r') --textEnd;
        lines.push_back({data.mid(start, textEnd - start), data.mid(textEnd, nl + 1 - textEnd)});
        start = nl + 1;
    }
    return lines;
}

QByteArray TrimBlanks(const QByteArray& s) {
    int b = 0;
    int e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.mid(b, e - b);
}

bool SameName(const QByteArray& raw, const QString& name) {
    return DecodeText(raw).compare(name, Qt::CaseInsensitive) == 0;
}

// A section header "[name]"; a header without "]" names the rest of the line.
bool SectionName(const QByteArray& text, QByteArray* name) {
    const QByteArray t = TrimBlanks(text);
    if (!t.startsWith('[')) return false;
    const int close = t.indexOf(']');
    *name = TrimBlanks(close < 0 ? t.mid(1) : t.mid(1, close - 1));
    return true;
}

// A key line "key=value" (comments start with ';').
bool KeyValue(const QByteArray& text, QByteArray* key, QByteArray* value) {
    const QByteArray t = TrimBlanks(text);
    if (t.isEmpty() || t.startsWith(';')) return false;
    const int eq = t.indexOf('=');
    if (eq <= 0) return false;
    *key = TrimBlanks(t.left(eq));
    *value = TrimBlanks(t.mid(eq + 1));
    return true;
}

struct Location {
    int sectionLine = -1;   // index of the header of the first matching section
    int lastContent = -1;   // last non-blank line inside that section
    int keyLine = -1;       // first matching key line in that section
};

Location Find(const std::vector<Line>& lines, const QString& section, const QString& key) {
    Location loc;
    bool inside = false;
    for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
        QByteArray name;
        if (SectionName(lines[i].text, &name)) {
            if (inside) break;  // only the first matching section counts
            if (SameName(name, section)) {
                inside = true;
                loc.sectionLine = i;
                loc.lastContent = i;
            }
            continue;
        }
        if (!inside) continue;
        if (!TrimBlanks(lines[i].text).isEmpty()) loc.lastContent = i;
        QByteArray k, v;
        if (loc.keyLine < 0 && KeyValue(lines[i].text, &k, &v) && SameName(k, key)) loc.keyLine = i;
    }
    return loc;
}

bool ReadValue(const QString& path, const QString& section, const QString& key, QByteArray* value) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const std::vector<Line> lines = SplitLines(file.readAll());
    const Location loc = Find(lines, section, key);
    if (loc.keyLine < 0) return false;
    QByteArray k;
    KeyValue(lines[static_cast<size_t>(loc.keyLine)].text, &k, value);
    if (value->size() >= 2 && value->startsWith('"') && value->endsWith('"')) {
        *value = value->mid(1, value->size() - 2);
    }
    return true;
}

// Names that would change the file's structure cannot be written.
bool WritableName(const QString& name, bool isKey) {
    if (name.trimmed().isEmpty()) return false;
    for (QChar c : name) {
        if (c == '\n' || c == '\r' || c == QChar(0) || c == ']') return false;
        if (isKey && (c == '=' || c == '[')) return false;
    }
    return !(isKey && name.trimmed().startsWith(';'));
}

ProfileWriteHook g_writeHook = nullptr;

}  // namespace

void SetProfileWriteHookForTest(ProfileWriteHook hook) { g_writeHook = hook; }

int32_t IniReadInt(const QString& path, const QString& section, const QString& key, int32_t def) {
    QByteArray value;
    if (!ReadValue(path, section, key, &value)) return def;
    int i = 0;
    bool negative = false;
    if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
    int64_t n = 0;
    for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
        n = n * 10 + (value[i] - '0');
        if (n > (int64_t{1} << 32)) n = int64_t{1} << 32;  // saturate; cut below
    }
    if (negative) n = -n;
    if (n > INT32_MAX) return INT32_MAX;
    if (n < INT32_MIN) return INT32_MIN;
    return static_cast<int32_t>(n);
}

QString IniReadString(const QString& path, const QString& section, const QString& key,
                      const QString& def) {
    QByteArray value;
    if (!ReadValue(path, section, key, &value)) value = def.toUtf8();
    const int nul = value.indexOf('\0');
    if (nul >= 0) value.truncate(nul);
    if (IsValidUtf8(value)) return QString::fromUtf8(CutUtf8(value, kMaxStringBytes));
    // Legacy bytes: cut by bytes of the original text, then decode.
    return DecodeText(value.left(kMaxStringBytes));
}

bool IniWriteString(const QString& path, const QString& section, const QString& key,
                    const QString& value) {
    if (!WritableName(section, false) || !WritableName(key, true)) return false;
    QString v = value;
    const int nul = v.indexOf(QChar(0));
    if (nul >= 0) v.truncate(nul);
    // A line break inside a value would start a new line of the file.
    v.replace('\r', ' ').replace('\n', ' ');
    int b = 0;
    int e = v.size();
    while (b < e && v[b] == ' ') ++b;
    while (e > b && v[e - 1] == ' ') --e;
    v = v.mid(b, e - b);

    QByteArray data;
    {
        QFile in(path);
        if (in.exists()) {
            if (!in.open(QIODevice::ReadOnly)) return false;
            data = in.readAll();
        }
    }
    std::vector<Line> lines = SplitLines(data);
    QByteArray eol = "\n";
    if (!lines.empty() && lines.front().end == "\r\n") eol = "\r\n";
    const QByteArray keyLine = key.trimmed().toUtf8() + '=' + v.toUtf8();
    const Location loc = Find(lines, section, key);
    if (loc.keyLine >= 0) {
        lines[static_cast<size_t>(loc.keyLine)].text = keyLine;
    } else {
        if (!lines.empty() && lines.back().end.isEmpty()) lines.back().end = eol;
        if (loc.sectionLine >= 0) {
            lines.insert(lines.begin() + loc.lastContent + 1, Line{keyLine, eol});
        } else {
            lines.push_back({'[' + section.trimmed().toUtf8() + ']', eol});
            lines.push_back({keyLine, eol});
        }
    }
    QByteArray out;
    out.reserve(data.size() + keyLine.size() + 64);
    for (const Line& line : lines) out += line.text + line.end;

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (g_writeHook) {
        const qint64 half = out.size() / 2;
        if (file.write(out.constData(), half) != half) return false;
        file.flush();
        g_writeHook();
        if (file.write(out.constData() + half, out.size() - half) != out.size() - half) return false;
    } else if (file.write(out) != out.size()) {
        return false;
    }
    return file.commit();
}

}  // namespace quorvex::platform
