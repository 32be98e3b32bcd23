#include "platform/profile.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QSaveFile>

#include <vector>

#include "platform/profile_test_hooks.h"
#include "platform/text_codec.h"

namespace quorvex::platform {

namespace {

QByteArrayView TrimBlanks(QByteArrayView s) {
    qsizetype b = 0;
    qsizetype e = s.size();
    while (b < e && (s[b] == ' ' || s[b] == '\t')) ++b;
    while (e > b && (s[e - 1] == ' ' || s[e - 1] == '\t')) --e;
    return s.sliced(b, e - b);
}

// Names compare as their decoded text, without regard to case.
QString Fold(QByteArrayView raw) {
    bool ascii = true;
    for (char c : raw) ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) return QString::fromLatin1(raw).toCaseFolded();
    return DecodeText(raw.toByteArray()).toCaseFolded();
}

QString Fold(const QString& name) { return name.toCaseFolded(); }

// A section header "[name]"; a header without "]" names the rest of the line.
bool SectionName(QByteArrayView text, QByteArrayView* name) {
    const QByteArrayView t = TrimBlanks(text);
    if (!t.startsWith('[')) return false;
    const qsizetype close = t.indexOf(']');
    *name = TrimBlanks(close < 0 ? t.sliced(1) : t.sliced(1, close - 1));
    return true;
}

// A key line "key=value" (comments start with ';').
bool KeyValue(QByteArrayView text, QByteArrayView* key, QByteArrayView* value) {
    const QByteArrayView t = TrimBlanks(text);
    if (t.isEmpty() || t.startsWith(';')) return false;
    const qsizetype eq = t.indexOf('=');
    if (eq <= 0) return false;
    *key = TrimBlanks(t.first(eq));
    *value = TrimBlanks(t.sliced(eq + 1));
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

// The file as lines (offsets into its bytes), the first occurrence of each
// section with the first occurrence of each of its keys, and the changes.
struct IniFile::Impl {
    // One physical line: text in [begin, textEnd), its line end ("\n",
    // "\r\n" or "" for a last line without one) in [textEnd, end).
    struct Line {
        qsizetype begin;
        qsizetype textEnd;
        qsizetype end;
    };
    // A key slot: >= 0 a line of the file, < 0 the line ~slot of `added`.
    struct Section {
        QByteArray header;          // set for a section new to the file
        int lastContent = -1;       // last non-blank line, for a section of the file
        QHash<QString, int> keys;   // folded key name -> slot
        std::vector<QByteArray> added;  // key lines appended to the section
    };

    QByteArray data;
    std::vector<Line> lines;
    QHash<int, QByteArray> replaced;  // line -> new text
    std::vector<Section> sections;
    QHash<QString, int> sectionIndex;  // folded name -> index into sections
    bool grown = false;                // a line was added

    QByteArrayView text(int line) const {
        const auto r = replaced.constFind(line);
        if (r != replaced.constEnd()) return *r;
        const Line& l = lines[static_cast<size_t>(line)];
        return QByteArrayView(data).sliced(l.begin, l.textEnd - l.begin);
    }
    QByteArrayView slotText(const Section& s, int slot) const {
        return slot >= 0 ? text(slot) : QByteArrayView(s.added[static_cast<size_t>(~slot)]);
    }

    void parse() {
        qsizetype start = 0;
        while (start < data.size()) {
            const qsizetype nl = data.indexOf('\n', start);
            if (nl < 0) {
                lines.push_back({start, data.size(), data.size()});
                break;
            }
            qsizetype textEnd = nl;
            if (textEnd > start && data[textEnd - 1] == '\r') --textEnd;
            lines.push_back({start, textEnd, nl + 1});
            start = nl + 1;
        }
        int current = -1;  // section being read; -1 before the first or in a repeated one
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const QByteArrayView t = text(i);
            QByteArrayView name;
            if (SectionName(t, &name)) {
                const QString folded = Fold(name);
                if (sectionIndex.contains(folded)) {
                    current = -1;
                } else {
                    current = static_cast<int>(sections.size());
                    sections.emplace_back();
                    sections.back().lastContent = i;
                    sectionIndex.insert(folded, current);
                }
                continue;
            }
            if (current < 0) continue;
            Section& s = sections[static_cast<size_t>(current)];
            if (!TrimBlanks(t).isEmpty()) s.lastContent = i;
            QByteArrayView k, v;
            if (KeyValue(t, &k, &v)) {
                const QString folded = Fold(k);
                if (!s.keys.contains(folded)) s.keys.insert(folded, i);
            }
        }
    }

    bool value(const QString& section, const QString& key, QByteArray* out) const {
        const auto s = sectionIndex.constFind(Fold(section));
        if (s == sectionIndex.constEnd()) return false;
        const Section& sec = sections[static_cast<size_t>(*s)];
        const auto k = sec.keys.constFind(Fold(key));
        if (k == sec.keys.constEnd()) return false;
        QByteArrayView name, v;
        KeyValue(slotText(sec, *k), &name, &v);
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.sliced(1, v.size() - 2);
        *out = v.toByteArray();
        return true;
    }
};

IniFile::IniFile() : d_(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;

bool IniFile::load(const QString& path) {
    d_ = std::make_unique<Impl>();
    QFile file(path);
    if (!file.exists()) return true;
    if (!file.open(QIODevice::ReadOnly)) return false;
    d_->data = file.readAll();
    if (file.error() != QFileDevice::NoError) {
        d_->data.clear();
        return false;
    }
    d_->parse();
    return true;
}

int32_t IniFile::readInt(const QString& section, const QString& key, int32_t def) const {
    QByteArray value;
    if (!d_->value(section, key, &value)) return def;
    qsizetype i = 0;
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

QString IniFile::readString(const QString& section, const QString& key, const QString& def,
                            int maxBytes) const {
    QByteArray value;
    if (!d_->value(section, key, &value)) value = def.toUtf8();
    const qsizetype nul = value.indexOf('\0');
    if (nul >= 0) value.truncate(nul);
    if (IsValidUtf8(value)) return QString::fromUtf8(CutUtf8(value, maxBytes));
    // Legacy bytes: cut by bytes of the original text, then decode.
    return DecodeText(value.left(maxBytes));
}

bool IniFile::setString(const QString& section, const QString& key, const QString& value) {
    if (!WritableName(section, false) || !WritableName(key, true)) return false;
    QString v = value;
    const qsizetype nul = v.indexOf(QChar(0));
    if (nul >= 0) v.truncate(nul);
    // A line break inside a value would start a new line of the file.
    v.replace('\r', ' ').replace('\n', ' ');
    qsizetype b = 0;
    qsizetype e = v.size();
    while (b < e && v[b] == ' ') ++b;
    while (e > b && v[e - 1] == ' ') --e;
    const QByteArray keyLine = key.trimmed().toUtf8() + '=' + v.mid(b, e - b).toUtf8();

    Impl& d = *d_;
    auto s = d.sectionIndex.constFind(Fold(section));
    int index = 0;
    if (s != d.sectionIndex.constEnd()) {
        index = *s;
    } else {
        // Found again by the name as written, blanks trimmed.
        index = static_cast<int>(d.sections.size());
        d.sections.emplace_back();
        d.sections.back().header = '[' + section.trimmed().toUtf8() + ']';
        const QString folded = Fold(section.trimmed());
        if (!d.sectionIndex.contains(folded)) d.sectionIndex.insert(folded, index);
        d.grown = true;
    }
    Impl::Section& sec = d.sections[static_cast<size_t>(index)];
    const auto k = sec.keys.constFind(Fold(key));
    if (k != sec.keys.constEnd()) {
        if (*k >= 0) {
            d.replaced.insert(*k, keyLine);
        } else {
            sec.added[static_cast<size_t>(~*k)] = keyLine;
        }
        return true;
    }
    sec.added.push_back(keyLine);
    const QString folded = Fold(key.trimmed());
    if (!sec.keys.contains(folded)) sec.keys.insert(folded, ~static_cast<int>(sec.added.size() - 1));
    d.grown = true;
    return true;
}

bool IniFile::save(const QString& path) const {
    const Impl& d = *d_;
    const int count = static_cast<int>(d.lines.size());
    QByteArray eol = "\n";
    if (count > 0) {
        const Impl::Line& first = d.lines.front();
        if (QByteArrayView(d.data).sliced(first.textEnd, first.end - first.textEnd) == "\r\n") {
            eol = "\r\n";
        }
    }
    // Sections of the file that gained keys, by the line the keys follow.
    QHash<int, int> insertAfter;
    for (int i = 0; i < static_cast<int>(d.sections.size()); ++i) {
        const Impl::Section& s = d.sections[static_cast<size_t>(i)];
        if (s.header.isEmpty() && !s.added.empty()) insertAfter.insert(s.lastContent, i);
    }
    QByteArray out;
    out.reserve(d.data.size() + 64 * static_cast<qsizetype>(d.sections.size() + 1));
    for (int i = 0; i < count; ++i) {
        const Impl::Line& l = d.lines[static_cast<size_t>(i)];
        out.append(d.text(i));
        if (l.end > l.textEnd) {
            out.append(QByteArrayView(d.data).sliced(l.textEnd, l.end - l.textEnd));
        } else if (d.grown) {
            out += eol;  // the last line, when something follows it now
        }
        const auto after = insertAfter.constFind(i);
        if (after == insertAfter.constEnd()) continue;
        for (const QByteArray& line : d.sections[static_cast<size_t>(*after)].added) {
            out += line + eol;
        }
    }
    for (const Impl::Section& s : d.sections) {
        if (s.header.isEmpty()) continue;
        out += s.header + eol;
        for (const QByteArray& line : s.added) out += line + eol;
    }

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
    // commit() misses a failure of the last buffered write (a full disk):
    // flush first so that a short file never replaces the old one.
    if (!file.flush()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

int32_t IniReadInt(const QString& path, const QString& section, const QString& key, int32_t def) {
    IniFile ini;
    ini.load(path);
    return ini.readInt(section, key, def);
}

QString IniReadString(const QString& path, const QString& section, const QString& key,
                      const QString& def, int maxBytes) {
    IniFile ini;
    ini.load(path);
    return ini.readString(section, key, def, maxBytes);
}

bool IniWriteString(const QString& path, const QString& section, const QString& key,
                    const QString& value) {
    IniFile ini;
    if (!ini.load(path)) return false;
    return ini.setString(section, key, value) && ini.save(path);
}

}  // namespace quorvex::platform
