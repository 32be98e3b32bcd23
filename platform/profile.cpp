#include "platform/profile.h"

#include <QByteArrayView>
#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <algorithm>
#include <map>
#include <vector>

#include "platform/profile_test_hooks.h"
#include "platform/regular_file.h"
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

// FNV-1a over the UTF-16 units of a folded name.
uint64_t HashFolded(const QString& folded) {
    uint64_t h = 14695981039346656037ull;
    for (QChar c : folded) h = (h ^ c.unicode()) * 1099511628211ull;
    return h;
}

// The hash of the folded name, without building it for ASCII names.
uint64_t HashRaw(QByteArrayView raw) {
    uint64_t h = 14695981039346656037ull;
    for (char c : raw) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x80) return HashFolded(Fold(raw));
        h = (h ^ (u >= 'A' && u <= 'Z' ? u + 32 : u)) * 1099511628211ull;
    }
    return h;
}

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

// The file as lines (offsets into its bytes) with the names of its
// sections and keys hashed for look-up, and the changes made since it was
// read. Every name is compared in full once its hash matches.
struct IniFile::Impl {
    // One physical line: text in [begin, textEnd), its line end ("\n",
    // "\r\n" or "" for a last line without one) in [textEnd, end).
    struct Line {
        qsizetype begin;
        qsizetype textEnd;
        qsizetype end;
    };
    // A section header or key line, ordered by the hash of its name, then
    // by line.
    struct Name {
        uint64_t hash;
        int line;
        bool operator<(const Name& o) const {
            return hash != o.hash ? hash < o.hash : line < o.line;
        }
    };
    // Key lines appended to a section, in order.
    struct Added {
        std::vector<QByteArray> lines;
        QHash<QString, int> keys;  // folded name -> index into lines
    };
    struct NewSection {
        QByteArray header;
        Added added;
    };

    QByteArray data;
    std::vector<Line> lines;
    std::vector<int> headers;             // header lines, in order
    std::vector<Name> headerNames;        // sorted
    std::vector<Name> keyNames;           // key lines inside sections, sorted
    QHash<int, QByteArray> replaced;      // key line -> new text
    std::map<int, Added> addedTo;         // header line of a section of the file -> its new keys
    std::vector<NewSection> newSections;  // in order of creation, written at the end
    QHash<QString, int> newSectionIndex;  // folded name -> index into newSections
    bool grown = false;                   // a line was added

    QByteArrayView text(int line) const {
        const auto r = replaced.constFind(line);
        if (r != replaced.constEnd()) return *r;
        const Line& l = lines[static_cast<size_t>(line)];
        return QByteArrayView(data).sliced(l.begin, l.textEnd - l.begin);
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
        for (int i = 0; i < static_cast<int>(lines.size()); ++i) {
            const QByteArrayView t = text(i);
            QByteArrayView name, value;
            if (SectionName(t, &name)) {
                headers.push_back(i);
                headerNames.push_back({HashRaw(name), i});
            } else if (!headers.empty() && KeyValue(t, &name, &value)) {
                keyNames.push_back({HashRaw(name), i});
            }
        }
        std::sort(headerNames.begin(), headerNames.end());
        std::sort(keyNames.begin(), keyNames.end());
    }

    // The header line of the first section of the file with that name, or -1.
    int findSection(const QString& name) const {
        const QString folded = Fold(name);
        const uint64_t hash = HashFolded(folded);
        for (auto it = std::lower_bound(headerNames.begin(), headerNames.end(), Name{hash, -1});
             it != headerNames.end() && it->hash == hash; ++it) {
            QByteArrayView raw;
            SectionName(text(it->line), &raw);
            if (Fold(raw) == folded) return it->line;
        }
        return -1;
    }
    // The line after the last line of the section.
    int sectionEnd(int header) const {
        const auto next = std::upper_bound(headers.begin(), headers.end(), header);
        return next == headers.end() ? static_cast<int>(lines.size()) : *next;
    }
    // The first key line of that name in the section, or -1.
    int findKey(int header, const QString& key) const {
        const QString folded = Fold(key);
        const uint64_t hash = HashFolded(folded);
        const int end = sectionEnd(header);
        for (auto it = std::lower_bound(keyNames.begin(), keyNames.end(), Name{hash, header});
             it != keyNames.end() && it->hash == hash && it->line < end; ++it) {
            QByteArrayView raw, value;
            KeyValue(text(it->line), &raw, &value);
            if (Fold(raw) == folded) return it->line;
        }
        return -1;
    }
    // The keys appended to the section, or null when it has none.
    const Added* findAdded(const QString& section) const {
        const int header = findSection(section);
        if (header >= 0) {
            const auto a = addedTo.find(header);
            return a == addedTo.end() ? nullptr : &a->second;
        }
        const auto n = newSectionIndex.constFind(Fold(section));
        return n == newSectionIndex.constEnd() ? nullptr
                                               : &newSections[static_cast<size_t>(*n)].added;
    }
    // The keys appended to the section, which is made at the end of the
    // file when it is new.
    Added& addedFor(const QString& section) {
        const int header = findSection(section);
        if (header >= 0) return addedTo[header];
        const auto n = newSectionIndex.constFind(Fold(section));
        if (n != newSectionIndex.constEnd()) return newSections[static_cast<size_t>(*n)].added;
        // Found again by the name as written, blanks trimmed.
        newSections.push_back({'[' + section.trimmed().toUtf8() + ']', {}});
        const QString folded = Fold(section.trimmed());
        if (!newSectionIndex.contains(folded)) {
            newSectionIndex.insert(folded, static_cast<int>(newSections.size() - 1));
        }
        grown = true;
        return newSections.back().added;
    }
    // The key line for section and key (as it stands now), if any.
    bool keyLine(const QString& section, const QString& key, QByteArrayView* line) const {
        const int header = findSection(section);
        if (header >= 0) {
            const int k = findKey(header, key);
            if (k >= 0) {
                *line = text(k);
                return true;
            }
        }
        const Added* added = findAdded(section);
        if (!added) return false;
        const auto i = added->keys.constFind(Fold(key));
        if (i == added->keys.constEnd()) return false;
        *line = added->lines[static_cast<size_t>(*i)];
        return true;
    }

    bool value(const QString& section, const QString& key, QByteArray* out) const {
        QByteArrayView line;
        if (!keyLine(section, key, &line)) return false;
        QByteArrayView name, v;
        KeyValue(line, &name, &v);
        if (v.size() >= 2 && v.startsWith('"') && v.endsWith('"')) v = v.sliced(1, v.size() - 2);
        *out = v.toByteArray();
        return true;
    }
};

IniFile::IniFile() : d_(std::make_unique<Impl>()) {}
IniFile::~IniFile() = default;

bool IniFile::load(const QString& path) {
    d_ = std::make_unique<Impl>();
    if (!QFile::exists(path)) return true;
    std::optional<QByteArray> data = ReadRegularFile(path, kIniMaxFileBytes);
    if (!data) return false;
    d_->data = std::move(*data);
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
    // Legacy bytes: decoded, then cut like UTF-8 (what is written back reads
    // the same). No legacy byte gives less than one UTF-8 byte, so twice the
    // width is enough to decode, and a character cut there falls beyond it.
    const QString text = DecodeText(value.left(2 * qsizetype{maxBytes}));
    return QString::fromUtf8(CutUtf8(text.toUtf8(), maxBytes));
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
    // Blanks as the reader trims them: spaces and tabs.
    while (b < e && (v[b] == ' ' || v[b] == '\t')) ++b;
    while (e > b && (v[e - 1] == ' ' || v[e - 1] == '\t')) --e;
    const QByteArray keyLine = key.trimmed().toUtf8() + '=' + v.mid(b, e - b).toUtf8();

    Impl& d = *d_;
    const int header = d.findSection(section);
    if (header >= 0) {
        const int k = d.findKey(header, key);
        if (k >= 0) {
            d.replaced.insert(k, keyLine);
            return true;
        }
    }
    Impl::Added& added = d.addedFor(section);
    const auto i = added.keys.constFind(Fold(key));
    if (i != added.keys.constEnd()) {
        added.lines[static_cast<size_t>(*i)] = keyLine;
        return true;
    }
    added.lines.push_back(keyLine);
    const QString folded = Fold(key.trimmed());  // as it will be read
    if (!added.keys.contains(folded)) {
        added.keys.insert(folded, static_cast<int>(added.lines.size() - 1));
    }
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
    // Sections of the file that gained keys, by the line the keys follow:
    // the last non-blank line of the section (its header when it has none).
    std::map<int, const Impl::Added*> insertAfter;
    for (const auto& [header, added] : d.addedTo) {
        int last = d.sectionEnd(header) - 1;
        while (last > header && TrimBlanks(d.text(last)).isEmpty()) --last;
        insertAfter[last] = &added;
    }
    QByteArray out;
    out.reserve(d.data.size() + 64 * static_cast<qsizetype>(d.newSections.size() + 1));
    for (int i = 0; i < count; ++i) {
        const Impl::Line& l = d.lines[static_cast<size_t>(i)];
        out.append(d.text(i));
        if (l.end > l.textEnd) {
            out.append(QByteArrayView(d.data).sliced(l.textEnd, l.end - l.textEnd));
        } else if (d.grown) {
            out += eol;  // the last line, when something follows it now
        }
        const auto after = insertAfter.find(i);
        if (after == insertAfter.end()) continue;
        for (const QByteArray& line : after->second->lines) out += line + eol;
    }
    for (const Impl::NewSection& s : d.newSections) {
        out += s.header + eol;
        for (const QByteArray& line : s.added.lines) out += line + eol;
    }

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return false;
    if (g_writeHook) {
        const qint64 half = out.size() / 2;
        if (file.write(out.constData(), half) != half) return false;
        file.flush();
        g_writeHook();
        if (file.write(out.constData() + half, out.size() - half) != out.size() - half) {
            return false;
        }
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
