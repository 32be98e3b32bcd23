#include "lyrics/lyrics_parser.h"

#include <algorithm>
#include <cctype>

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

// A time tag opening at s[i] with `open`/`close`: "mm:ss", "mm:ss.f..",
// "mm:ss:ff" and the closing character, read only as far as it matches. On
// success sets end to the index after the closing character and returns
// its time, else -1.
int64_t TimeTagAt(const std::string& s, size_t i, char open, char close, size_t* end) {
    const size_t e = s.size();
    if (i >= e || s[i] != open) return -1;
    ++i;
    constexpr int64_t kMaxMinutes = kMaxTimeMs / 60000 + 1;  // beyond: kMaxTimeMs
    int64_t minutes = 0;
    size_t b = i;
    for (; i < e && IsDigit(s[i]); ++i) minutes = std::min(kMaxMinutes, minutes * 10 + (s[i] - '0'));
    if (i == b || i >= e || s[i] != ':') return -1;
    ++i;
    if (i + 2 > e || !IsDigit(s[i]) || !IsDigit(s[i + 1])) return -1;
    int64_t seconds = (s[i] - '0') * 10 + (s[i + 1] - '0');
    if (seconds > 59) return -1;
    i += 2;
    int64_t ms = 0;
    if (i < e && (s[i] == '.' || s[i] == ':')) {
        ++i;
        size_t fb = i;
        int64_t f = 0;
        for (; i < e && IsDigit(s[i]) && i - fb < 4; ++i) f = f * 10 + (s[i] - '0');
        size_t n = i - fb;
        if (n == 0 || n > 3) return -1;
        ms = n == 1 ? f * 100 : n == 2 ? f * 10 : f;
    }
    if (i >= e || s[i] != close) return -1;
    *end = i + 1;
    return std::min(kMaxTimeMs, (minutes * 60 + seconds) * 1000 + ms);
}

// The value of [offset:...]: an optional sign and digits (anything after
// them ignored), saturating. False without digits.
bool ParseOffset(const std::string& v, int64_t* out) {
    size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    size_t b = i;
    int64_t n = 0;
    for (; i < v.size() && IsDigit(v[i]); ++i) n = std::min(kMaxOffsetMs, n * 10 + (v[i] - '0'));
    if (i == b) return false;
    *out = negative ? -n : n;
    return true;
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
    std::shared_ptr<const Text> text;
};

// start + span * k / count without overflow (0 <= k < count, span >= 0).
int64_t Share(int64_t start, int64_t span, size_t k, size_t count) {
    const int64_t n = static_cast<int64_t>(count), i = static_cast<int64_t>(k);
    return start + span / n * i + span % n * i / n;
}

}  // namespace

Lyrics Parse(const std::string& utf8, const ParseOptions& options) {
    Lyrics out;
    std::vector<RawLine> raw;
    int64_t offsetMs = 0;
    size_t pos = 0;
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
                if (key == "offset") ParseOffset(value, &offsetMs);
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
        if (r.times.empty() && !options.keepUntagged) continue;
        auto shared = std::make_shared<Text>();
        shared->text = std::move(text);
        shared->words = std::move(words);
        r.text = std::move(shared);
        raw.push_back(std::move(r));
    }

    // One line for each line tag, sharing the text; untimed lines follow the
    // timed line before them.
    size_t count = 0;
    for (const RawLine& r : raw) count += std::max<size_t>(1, r.times.size());
    out.lines.reserve(count);
    int64_t lastTime = 0;
    for (RawLine& r : raw) {
        if (r.times.empty()) {  // kept untimed
            out.lines.push_back({std::max<int64_t>(0, lastTime - offsetMs), -offsetMs, r.text});
            continue;
        }
        const int64_t first = r.times.front();
        lastTime = first;
        for (int64_t t : r.times)
            out.lines.push_back({std::max<int64_t>(0, t - offsetMs), t - first - offsetMs, r.text});
    }
    raw.clear();
    std::stable_sort(out.lines.begin(), out.lines.end(),
                     [](const Line& a, const Line& b) { return a.ms < b.ms; });

    // Lines sharing a time divide the span to the next time.
    auto& lines = out.lines;
    for (size_t g = 0; g < lines.size();) {
        size_t h = g;
        while (h < lines.size() && lines[h].ms == lines[g].ms) ++h;
        const size_t n = h - g;
        if (n > 1) {
            const int64_t start = lines[g].ms;
            const int64_t span = h < lines.size() ? lines[h].ms - start
                                                  : kLastGroupLineMs * static_cast<int64_t>(n);
            for (size_t k = 0; k < n; ++k) lines[g + k].ms = Share(start, span, k, n);
        }
        g = h;
    }
    return out;
}

int64_t Line::WordMs(size_t k) const { return std::max<int64_t>(0, shared->words[k].ms + wordShift); }

Moment At(const Lyrics& lyrics, int64_t ms, bool karaoke) {
    Moment m;
    const auto& lines = lyrics.lines;
    auto it = std::upper_bound(lines.begin(), lines.end(), ms,
                               [](int64_t t, const Line& l) { return t < l.ms; });
    if (it == lines.begin()) return m;
    m.current = static_cast<int>(it - lines.begin()) - 1;
    const Line& line = lines[static_cast<size_t>(m.current)];
    const std::vector<Word>& words = line.words();
    if (!karaoke || words.empty()) return m;
    // Sung: everything up to the end of the last piece whose time has come.
    size_t sungEnd = 0;
    bool any = false;
    for (size_t k = 0; k < words.size(); ++k) {
        if (line.WordMs(k) > ms) break;
        any = true;
        sungEnd = k + 1 < words.size() ? words[k + 1].offset : line.text().size();
    }
    if (!any) sungEnd = words.front().offset;  // text before the first word tag
    m.sung = line.text().substr(0, sungEnd);
    return m;
}

}  // namespace vbmp3::lyrics
