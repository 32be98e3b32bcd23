#include "lyrics/lyrics_parser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace vbmp3::lyrics {
namespace {

constexpr int64_t kLastGroupLineMs = 5000;

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\v'; }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

std::string Trim(const std::string& s) {
    size_t b = 0, e = s.size();
    while (b < e && IsBlank(s[b])) ++b;
    while (e > b && IsBlank(s[e - 1])) --e;
    return s.substr(b, e - b);
}

std::string Lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// Parses a time "mm:ss", "mm:ss.f..", "mm:ss:ff" between s[b] and the closing
// character at s[e] (exclusive). Returns -1 when it is not a time.
int64_t ParseTime(const std::string& s, size_t b, size_t e) {
    size_t i = b;
    int64_t minutes = 0;
    size_t digits = 0;
    while (i < e && IsDigit(s[i])) {
        if (digits++ > 6) return -1;
        minutes = minutes * 10 + (s[i++] - '0');
    }
    if (digits == 0 || i >= e || s[i] != ':') return -1;
    ++i;
    if (i + 2 > e || !IsDigit(s[i]) || !IsDigit(s[i + 1])) return -1;
    int64_t seconds = (s[i] - '0') * 10 + (s[i + 1] - '0');
    if (seconds > 59) return -1;
    i += 2;
    int64_t ms = 0;
    if (i < e) {
        if (s[i] != '.' && s[i] != ':') return -1;
        ++i;
        size_t fb = i;
        while (i < e && IsDigit(s[i])) ++i;
        size_t n = i - fb;
        if (n == 0 || n > 3 || i != e) return -1;
        int64_t f = 0;
        for (size_t k = fb; k < i; ++k) f = f * 10 + (s[k] - '0');
        ms = n == 1 ? f * 100 : n == 2 ? f * 10 : f;
    }
    return (minutes * 60 + seconds) * 1000 + ms;
}

// A tag opening at s[i] with `open`/`close`; on success sets end to the index
// after the closing character and returns its time, else -1.
int64_t TimeTagAt(const std::string& s, size_t i, char open, char close, size_t* end) {
    if (i >= s.size() || s[i] != open) return -1;
    size_t c = s.find(close, i + 1);
    if (c == std::string::npos) return -1;
    int64_t t = ParseTime(s, i + 1, c);
    if (t >= 0) *end = c + 1;
    return t;
}

// An ID tag "[key:value]" with an alphabetic key at s[i].
bool IdTagAt(const std::string& s, size_t i, std::string* key, std::string* value, size_t* end) {
    if (i >= s.size() || s[i] != '[') return false;
    size_t k = i + 1;
    while (k < s.size() && std::isalpha(static_cast<unsigned char>(s[k]))) ++k;
    if (k == i + 1 || k >= s.size() || s[k] != ':') return false;
    size_t c = s.find(']', k);
    if (c == std::string::npos) return false;
    *key = Lower(s.substr(i + 1, k - i - 1));
    *value = Trim(s.substr(k + 1, c - k - 1));
    *end = c + 1;
    return true;
}

struct RawLine {
    std::vector<int64_t> times;  // line tags, file order
    Line line;                   // text and absolute word times
    size_t order;                // file order
};

}  // namespace

Lyrics Parse(const std::string& utf8, const ParseOptions& options) {
    Lyrics out;
    std::vector<RawLine> raw;
    int64_t offsetMs = 0;
    size_t pos = 0;
    size_t order = 0;
    while (pos <= utf8.size()) {
        size_t nl = utf8.find_first_of("\r\n", pos);
        size_t lineEnd = nl == std::string::npos ? utf8.size() : nl;
        std::string s = utf8.substr(pos, lineEnd - pos);
        if (nl == std::string::npos) {
            pos = utf8.size() + 1;
        } else {
            pos = nl + 1;
            if (utf8[nl] == '\r' && pos < utf8.size() && utf8[pos] == '\n') ++pos;
        }

        size_t i = 0;
        while (i < s.size() && IsBlank(s[i])) ++i;
        if (options.atMark && i < s.size() && s[i] == '@') {
            std::string body = s.substr(i + 1);
            size_t eq = body.find('=');
            std::string key = Lower(Trim(eq == std::string::npos ? body : body.substr(0, eq)));
            out.meta[key] = eq == std::string::npos ? std::string() : Trim(body.substr(eq + 1));
            continue;
        }

        RawLine r;
        r.order = order++;
        bool hadIdTag = false;
        for (;;) {
            while (i < s.size() && IsBlank(s[i])) ++i;
            size_t end = 0;
            int64_t t = TimeTagAt(s, i, '[', ']', &end);
            if (t >= 0) {
                r.times.push_back(t);
                i = end;
                continue;
            }
            std::string key, value;
            if (IdTagAt(s, i, &key, &value, &end)) {
                out.meta[key] = value;
                if (key == "offset") {
                    char* stop = nullptr;
                    long long v = std::strtoll(value.c_str(), &stop, 10);
                    if (stop != value.c_str()) offsetMs = v;
                }
                hadIdTag = true;
                i = end;
                continue;
            }
            break;
        }

        // The text with word tags taken out.
        std::string text;
        std::vector<Word> words;
        while (i < s.size()) {
            size_t end = 0;
            int64_t t = TimeTagAt(s, i, '<', '>', &end);
            if (t < 0) t = TimeTagAt(s, i, '[', ']', &end);
            if (t >= 0) {
                words.push_back({t, text.size()});
                i = end;
                continue;
            }
            text.push_back(s[i++]);
        }
        // Trailing blanks go; a word tag pointing past the trimmed end stays
        // valid as an end mark.
        while (!text.empty() && IsBlank(text.back())) text.pop_back();
        for (Word& w : words) w.offset = std::min(w.offset, text.size());
        if (!words.empty()) out.timed = true;
        if (!r.times.empty()) out.timed = true;
        if (r.times.empty() && !words.empty()) r.times.push_back(words.front().ms);
        if (r.times.empty() && (text.empty() || hadIdTag)) continue;  // blank or metadata only
        out.hasText = true;
        r.line.text = std::move(text);
        r.line.words = std::move(words);
        raw.push_back(std::move(r));
    }

    // Expand several line tags into copies; untimed lines follow the timed
    // line before them (-1 marks "inherit").
    struct Entry {
        int64_t ms;
        size_t order;
        size_t sub;
        Line line;
    };
    std::vector<Entry> entries;
    int64_t lastTime = 0;
    for (RawLine& r : raw) {
        if (r.times.empty()) {
            if (!options.keepUntagged) continue;
            entries.push_back({lastTime, r.order, 0, r.line});
            continue;
        }
        int64_t first = r.times.front();
        lastTime = first;
        for (size_t k = 0; k < r.times.size(); ++k) {
            Entry e{r.times[k], r.order, k, r.line};
            for (Word& w : e.line.words) w.ms += r.times[k] - first;
            entries.push_back(std::move(e));
        }
    }
    for (Entry& e : entries) {
        e.ms = std::max<int64_t>(0, e.ms - offsetMs);
        for (Word& w : e.line.words) w.ms = std::max<int64_t>(0, w.ms - offsetMs);
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.ms < b.ms; });

    // Lines sharing a time divide the span to the next time.
    for (size_t g = 0; g < entries.size();) {
        size_t h = g;
        while (h < entries.size() && entries[h].ms == entries[g].ms) ++h;
        size_t count = h - g;
        if (count > 1) {
            int64_t start = entries[g].ms;
            int64_t span = h < entries.size() ? entries[h].ms - start
                                              : kLastGroupLineMs * static_cast<int64_t>(count);
            for (size_t k = 0; k < count; ++k)
                entries[g + k].ms =
                    start + span * static_cast<int64_t>(k) / static_cast<int64_t>(count);
        }
        g = h;
    }
    out.lines.reserve(entries.size());
    for (Entry& e : entries) {
        e.line.ms = e.ms;
        out.lines.push_back(std::move(e.line));
    }
    return out;
}

Moment At(const Lyrics& lyrics, int64_t ms, bool karaoke) {
    Moment m;
    const auto& lines = lyrics.lines;
    auto it = std::upper_bound(lines.begin(), lines.end(), ms,
                               [](int64_t t, const Line& l) { return t < l.ms; });
    if (it == lines.begin()) return m;
    m.current = static_cast<int>(it - lines.begin()) - 1;
    const Line& line = lines[static_cast<size_t>(m.current)];
    if (!karaoke || line.words.empty()) return m;
    // Sung: everything up to the end of the last piece whose time has come.
    size_t sungEnd = 0;
    bool any = false;
    for (size_t k = 0; k < line.words.size(); ++k) {
        if (line.words[k].ms > ms) break;
        any = true;
        sungEnd = k + 1 < line.words.size() ? line.words[k + 1].offset : line.text.size();
    }
    if (!any) sungEnd = line.words.front().offset;  // text before the first word tag
    m.sung = line.text.substr(0, sungEnd);
    return m;
}

}  // namespace vbmp3::lyrics
