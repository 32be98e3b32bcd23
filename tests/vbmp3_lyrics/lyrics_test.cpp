// Lyrics files through the C API, checked line by line at chosen positions.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "alloc_failure.h"
#include "bounded_child.h"
#include "lyrics/lyrics_parser.h"
#include "test_seams.h"
#include "vbmp3.h"

namespace {

class LyricsFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        char tmpl[] = "/tmp/lyrics_test_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir_ = tmpl;
        vbmp3_setKaraokeUse(1);
        vbmp3_setNotTagLyricsLine(0);
        vbmp3_useAtMarkTag(1);
        vbmp3_clearLyrics();
        lyrics_test::SetAudibleMs(0);
    }
    void TearDown() override {
        std::string cmd = "rm -rf '" + dir_ + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        lyrics_test::SetAudibleMs(-1);
    }
    std::string Write(const std::string& name, const std::string& bytes) {
        std::string path = dir_ + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
        return path;
    }
    bool Load(const std::string& name, const std::string& bytes) {
        return vbmp3_setLyricsFile(Write(name, bytes).c_str()) != 0;
    }
    std::string dir_;
};

// Fields in display order: 7, 6, 5 (current), 4 (sung), 1, 0.
struct Shown {
    std::string before2, before1, current, sung, after1, after2;
};
Shown At(int64_t ms) {
    lyrics_test::SetAudibleMs(ms);
    LyricsLines l;
    std::memset(&l, 0x55, sizeof l);
    vbmp3_getLyrics2(&l);
    auto f = [&](int i) { return std::string(l.line[i], strnlen(l.line[i], 128)); };
    return {f(7), f(6), f(5), f(4), f(1), f(0)};
}
std::string Current(int64_t ms) { return At(ms).current; }

TEST_F(LyricsFiles, LrcLinesSortedWithRepeatsAndNeighbours) {
    ASSERT_TRUE(Load("a.lrc",
                     "[ti:Song]\n[ar:Someone]\n"
                     "[00:20.50]third\r\n"
                     "[00:05.00]first\r\n"
                     "[00:10][01:00.5]chorus\r\n"  // two tags: two lines
                     "[00:15:25]second half\n"
                     "[02:00.123]last\n"));
    EXPECT_NE(vbmp3_checkTimeTag(), 0);
    // Order: 5.00 first, 10.00 chorus, 15.25 second half, 20.50 third,
    // 60.50 chorus, 120.123 last.
    Shown s = At(0);
    EXPECT_EQ(s.current, "");
    EXPECT_EQ(s.before1, "");
    EXPECT_EQ(s.after1, "first");  // the coming lines are shown before the first
    EXPECT_EQ(s.after2, "chorus");
    EXPECT_EQ(Current(4999), "");
    EXPECT_EQ(Current(5000), "first");
    s = At(15250);
    EXPECT_EQ(s.before2, "first");
    EXPECT_EQ(s.before1, "chorus");
    EXPECT_EQ(s.current, "second half");
    EXPECT_EQ(s.sung, "");
    EXPECT_EQ(s.after1, "third");
    EXPECT_EQ(s.after2, "chorus");
    EXPECT_EQ(Current(15249), "chorus");
    EXPECT_EQ(Current(60499), "third");
    EXPECT_EQ(Current(60500), "chorus");
    EXPECT_EQ(Current(120122), "chorus");
    s = At(120123);
    EXPECT_EQ(s.current, "last");
    EXPECT_EQ(s.after1, "");
    EXPECT_EQ(s.after2, "");
    EXPECT_EQ(At(3600000).current, "last");  // the last line stays to the end
}

TEST_F(LyricsFiles, OffsetTagMovesEveryLine) {
    ASSERT_TRUE(Load("o.lrc", "[offset:+500]\n[00:10.00]a\n[00:12.00]b\n"));
    EXPECT_EQ(Current(9499), "");
    EXPECT_EQ(Current(9500), "a");
    EXPECT_EQ(Current(11500), "b");
    ASSERT_TRUE(Load("o2.lrc", "[offset:-250]\n[00:10.00]a\n"));
    EXPECT_EQ(Current(10249), "");
    EXPECT_EQ(Current(10250), "a");
}

TEST_F(LyricsFiles, KaraokeWordTagsGiveTheSungPart) {
    // kra style: [mm:ss:xx] inside the line; enhanced LRC: <mm:ss.xx>.
    ASSERT_TRUE(Load("k.kra",
                     "[00:10:00]Twin[00:10:50]kle [00:11:00]little[00:12:00]\n"
                     "[00:20.00]<00:20.00>How <00:20.40>I <00:21.00>wonder\n"
                     "<00:30.00>no <00:30.50>line tag\n"));
    struct Case {
        int64_t ms;
        const char* current;
        const char* sung;
    } cases[] = {
        {10000, "Twinkle little", "Twin"},
        {10499, "Twinkle little", "Twin"},
        {10500, "Twinkle little", "Twinkle "},
        {11000, "Twinkle little", "Twinkle little"},
        {12500, "Twinkle little", "Twinkle little"},
        {19999, "Twinkle little", "Twinkle little"},
        {20000, "How I wonder", "How "},
        {20400, "How I wonder", "How I "},
        {21000, "How I wonder", "How I wonder"},
        {30000, "no line tag", "no "},
        {30600, "no line tag", "no line tag"},
    };
    for (const Case& c : cases) {
        Shown s = At(c.ms);
        EXPECT_EQ(s.current, c.current) << c.ms;
        EXPECT_EQ(s.sung, c.sung) << c.ms;
    }
    // Karaoke off: the same lines, no sung part, tags still out of the text;
    // on again, the held lyrics have their word times back.
    vbmp3_setKaraokeUse(0);
    Shown s = At(20400);
    EXPECT_EQ(s.current, "How I wonder");
    EXPECT_EQ(s.sung, "");
    ASSERT_TRUE(Load("k2.kra", "[00:10:00]Twin[00:10:50]kle\n"));
    EXPECT_EQ(At(10600).sung, "");
    vbmp3_setKaraokeUse(1);
    EXPECT_EQ(At(10600).sung, "Twinkle");
}

TEST_F(LyricsFiles, RepeatedLineMovesItsWordTimes) {
    ASSERT_TRUE(Load("r.lrc", "[00:10.00][00:40.00]<00:10.00>la <00:11.00>la\n"));
    EXPECT_EQ(At(10500).sung, "la ");
    EXPECT_EQ(At(11000).sung, "la la");
    EXPECT_EQ(At(40500).sung, "la ");
    EXPECT_EQ(At(41000).sung, "la la");
}

TEST_F(LyricsFiles, AtMarkAndUntaggedLineOptions) {
    const std::string text =
        "@title=My Song\n"
        "@artist=Me\n"
        "[00:01.00]one\n"
        "untagged\n"
        "[00:03.00]three\n";
    // Program defaults: at-mark lines are metadata, untagged lines dropped.
    ASSERT_TRUE(Load("m.kra", text));
    EXPECT_EQ(At(1000).after1, "three");
    // Untagged lines kept: "untagged" follows "one" and they share 1 s to 3 s.
    vbmp3_setNotTagLyricsLine(1);
    ASSERT_TRUE(Load("m.kra", text));
    EXPECT_EQ(Current(1999), "one");
    EXPECT_EQ(Current(2000), "untagged");
    EXPECT_EQ(Current(3000), "three");
    EXPECT_EQ(At(0).after1, "one");  // the at-mark lines are still not lyrics
    // At-mark use off: '@' lines are ordinary untimed lines, kept before the first.
    vbmp3_useAtMarkTag(0);
    ASSERT_TRUE(Load("m.kra", text));
    Shown s = At(1000);
    EXPECT_EQ(s.before2, "@title=My Song");
    EXPECT_EQ(s.before1, "@artist=Me");
}

TEST_F(LyricsFiles, EqualTimesShareTheSpan) {
    ASSERT_TRUE(Load("e.lrc", "[00:10.00]a\n[00:10.00]b\n[00:16.00]c\n[00:16.00]d\n"));
    EXPECT_EQ(Current(12999), "a");
    EXPECT_EQ(Current(13000), "b");
    EXPECT_EQ(Current(20999), "c");
    EXPECT_EQ(Current(21000), "d");
}

TEST_F(LyricsFiles, EncodingsAndUntimedText) {
    // CP932 "歌詞" (0x89CC 0x8E8C), UTF-8 with a byte-order mark, UTF-16LE.
    ASSERT_TRUE(Load("s.lrc", "[00:01.00]\x89\xCC\x8E\x8C\r\n"));
    EXPECT_EQ(Current(1000), "歌詞");
    ASSERT_TRUE(Load("u.lrc", "\xEF\xBB\xBF[00:01.00]歌詞\n"));
    EXPECT_EQ(Current(1000), "歌詞");
    ASSERT_TRUE(Load("w.lrc", std::string("\xFF\xFE[\0"
                                          "0\0"
                                          "0\0"
                                          ":\0"
                                          "0\0"
                                          "1\0"
                                          "]\0"
                                          "x\0",
                                          18)));
    EXPECT_EQ(Current(1000), "x");
    // A plain text file is lyrics without time tags.
    ASSERT_TRUE(Load("p.txt", "first line\nsecond line\n"));
    EXPECT_EQ(vbmp3_checkTimeTag(), 0);
    LyricsLines l{};
    EXPECT_EQ(vbmp3_getLyrics2(&l), 0);
    EXPECT_EQ(l.line[5][0], '\0');
    EXPECT_EQ(l.line[1][0], '\0');
}

TEST_F(LyricsFiles, RejectedFilesKeepTheHeldLyrics) {
    ASSERT_TRUE(Load("good.lrc", "[00:01.00]kept\n"));
    EXPECT_FALSE(Load("empty.lrc", ""));
    EXPECT_FALSE(Load("blank.txt", " \r\n\t\n"));
    EXPECT_FALSE(Load("meta.lrc", "[ti:only]\n@title=x\n"));
    EXPECT_EQ(vbmp3_setLyricsFile((dir_ + "/missing.lrc").c_str()), 0);
    EXPECT_EQ(vbmp3_setLyricsFile(dir_.c_str()), 0);  // a folder
    ASSERT_EQ(mkfifo((dir_ + "/fifo.lrc").c_str(), 0644), 0);
    EXPECT_EQ(vbmp3_setLyricsFile((dir_ + "/fifo.lrc").c_str()), 0);  // refused, not waited on
    EXPECT_EQ(vbmp3_getFileLyrics3InfoVB((dir_ + "/fifo.lrc").c_str(), nullptr, nullptr, nullptr,
                                         nullptr),
              0);
    EXPECT_EQ(vbmp3_setLyricsFile(nullptr), 0);
    EXPECT_EQ(Current(1000), "kept");
    vbmp3_clearLyrics();
    EXPECT_EQ(vbmp3_checkTimeTag(), 0);
    EXPECT_EQ(Current(1000), "");
}

TEST_F(LyricsFiles, NothingOpenShowsNothing) {
    ASSERT_TRUE(Load("n.lrc", "[00:00.00]a\n[00:01.00]b\n"));
    lyrics_test::SetAudibleMs(-1);
    LyricsLines l;
    std::memset(&l, 0x55, sizeof l);
    EXPECT_EQ(vbmp3_getLyrics2(&l), 0);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(l.line[i][0], '\0') << i;
    EXPECT_EQ(vbmp3_getLyrics2(nullptr), 0);
}

TEST_F(LyricsFiles, LongLinesAreCutOnACharacterBoundary) {
    std::string line;
    for (int i = 0; i < 60; ++i) line += "あ";  // 180 bytes
    ASSERT_TRUE(Load("l.lrc", "[00:00.00]<00:00.00>" + line + "\n"));
    Shown s = At(0);
    EXPECT_EQ(s.current.size(), 126u);  // 42 characters; a 43rd would need 129 bytes
    EXPECT_EQ(s.current, line.substr(0, 126));
    EXPECT_EQ(s.sung, s.current);
}

// The whole lines beside the record: eight NUL-ended texts, none cut while
// they fit, the record as vbmp3_getLyrics2 fills it.
TEST_F(LyricsFiles, WholeLinesBesideTheRecord) {
    std::string line, next;
    for (int i = 0; i < 60; ++i) line += "あ";  // 180 bytes
    for (int i = 0; i < 50; ++i) next += "い";
    ASSERT_TRUE(
        Load("w.lrc", "[00:00.00]<00:00.00>" + line + "<00:01.00>\n[00:05.00]" + next + "\n"));
    lyrics_test::SetAudibleMs(2000);
    LyricsLines record, plain;
    std::vector<char> texts(4096, 'x');
    ASSERT_EQ(vbmp3_getLyricsText(&record, texts.data(), static_cast<int32_t>(texts.size())), 1);
    ASSERT_EQ(vbmp3_getLyrics2(&plain), 1);
    EXPECT_EQ(std::memcmp(&record, &plain, sizeof record), 0);
    std::vector<std::string> lines;
    for (size_t at = 0; lines.size() < 8; at += lines.back().size() + 1)
        lines.emplace_back(texts.data() + at);
    EXPECT_EQ(lines[5], line);
    EXPECT_EQ(lines[4], line);  // the whole sung part
    EXPECT_EQ(lines[1], next);
    for (int k : {0, 2, 3, 6, 7}) EXPECT_EQ(lines[k], "") << k;
    // A short buffer: line 0 (empty), then line 1 cut on a character
    // boundary (29 whole characters of 88 bytes' room), the rest empty;
    // nothing is written past it.
    std::vector<char> small(100, 'x');
    ASSERT_EQ(vbmp3_getLyricsText(&record, small.data(), 90), 1);
    EXPECT_STREQ(small.data(), "");
    EXPECT_EQ(std::string(small.data() + 1), next.substr(0, 87));
    EXPECT_EQ(small[89], '\0');
    EXPECT_EQ(small[90], 'x');
    EXPECT_EQ(vbmp3_getLyricsText(nullptr, texts.data(), 10), 0);
    EXPECT_EQ(vbmp3_getLyricsText(&record, nullptr, 0), 1);
}

TEST_F(LyricsFiles, InvalidTagsAreText) {
    ASSERT_TRUE(Load("i.lrc", "[00:75.00]bad seconds\n[00:05.00][x]y [1:2]\n"));
    EXPECT_EQ(Current(5000), "[x]y [1:2]");
    EXPECT_EQ(At(5000).before1, "");  // "[00:75.00]" is no tag: the line is untimed
}

TEST(LyricsParser, GarbageNeverBreaksIt) {
    std::mt19937 rng(7);
    const char alphabet[] = "[]<>:.0123456789@=\r\n ab\xE3\x81\x82\x89";
    for (int round = 0; round < 2000; ++round) {
        std::string s;
        size_t n = rng() % 200;
        for (size_t i = 0; i < n; ++i) s.push_back(alphabet[rng() % (sizeof alphabet - 1)]);
        for (int opts = 0; opts < 8; ++opts) {
            vbmp3::lyrics::ParseOptions o{(opts & 1) != 0, (opts & 2) != 0, (opts & 4) != 0};
            auto parsed = vbmp3::lyrics::Parse(s, o);
            for (size_t i = 1; i < parsed.lines.size(); ++i)
                ASSERT_LE(parsed.lines[i - 1].ms, parsed.lines[i].ms);
            for (int64_t ms : {0, 500, 5000, 100000}) {
                auto m = vbmp3::lyrics::At(parsed, ms, o.karaoke);
                if (m.current >= 0) {
                    const std::string& t = parsed.lines[static_cast<size_t>(m.current)].text();
                    ASSERT_EQ(t.compare(0, m.sung.size(), m.sung), 0);
                }
            }
        }
    }
}

}  // namespace

namespace {

using vbmp3::lyrics::kMaxOffsetMs;
using vbmp3::lyrics::kMaxTimeMs;

TEST(LyricsParser, NumbersOfAnyLengthSaturate) {
    const std::string huge = "99999999999999999999999999";
    struct Case {
        std::string text;
        std::vector<int64_t> times;  // of the lines, sorted
    } cases[] = {
        {"[offset:-" + huge + "]\n[00:01.00]a\n", {1000 + kMaxOffsetMs}},
        {"[offset:+" + huge + "]\n[00:01.00]a\n", {0}},
        {"[offset:-5x]\n[00:01.00]a\n", {1005}},  // digits then anything, as before
        {"[123456789:00.00]late\n[00:01]early\n", {1000, int64_t(123456789) * 60000}},
        {"[" + huge + ":59.999]x\n", {kMaxTimeMs}},
        {"[offset:-" + huge + "]\n[00:00][" + huge + ":00]<" + huge + ":00>w<00:00.01>x\n",
         {kMaxOffsetMs, kMaxTimeMs + kMaxOffsetMs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto parsed = vbmp3::lyrics::Parse(c.text, {});
        std::vector<int64_t> times;
        for (const auto& l : parsed.lines) {
            times.push_back(l.ms);
            for (size_t k = 0; k < l.words().size(); ++k) EXPECT_GE(l.WordMs(k), 0);
        }
        EXPECT_EQ(times, c.times);
        for (int64_t t : times) EXPECT_GE(vbmp3::lyrics::At(parsed, t, true).current, 0);
    }
}

std::string Stamp(int64_t ms, char open, char close) {
    char b[32];
    std::snprintf(b, sizeof b, "%c%02d:%02d.%02d%c", open, int(ms / 60000), int(ms / 1000 % 60),
                  int(ms / 10 % 100), close);
    return b;
}

// 4 MiB files (the largest taken) of the shapes that were quadratic, parsed
// in a child limited to 1 GiB and 30 s; every one must also give the right
// lines.
TEST_F(LyricsFiles, LargeFilesParseInProportionToTheirSize) {
    constexpr size_t kSize = 4u << 20;
    struct Case {
        const char* name;
        std::string text;
        std::function<bool()> check;
    };
    std::string tags, words;
    int tagCount = 0;
    while (tags.size() < kSize / 2) tags += Stamp(int64_t(1000) * tagCount++, '[', ']');
    while (words.size() + 12 < kSize / 2) words += "<00:00.50>ab";
    std::string shortLines;
    int shortCount = 0;
    while (shortLines.size() + 16 < kSize) shortLines += Stamp(int64_t(10) * shortCount++, '[', ']') + "a\n";
    Case cases[] = {
        {"many line tags before many word tags", tags + words,
         [&] {
             LyricsLines l;
             lyrics_test::SetAudibleMs(777500);
             if (!vbmp3_getLyrics2(&l) || l.reserved[1] != tagCount || l.reserved[0] != 777)
                 return false;
             // The line shows from its time; its words are sung 0.5 s later.
             Shown s = At(777500);
             return s.current.rfind("abab", 0) == 0 && s.sung == s.current &&
                    Current(777000) == s.current && At(777499).sung.empty();
         }},
        {"a line of <", std::string(kSize, '<'), [] { return vbmp3_checkTimeTag() == 0; }},
        {"a line of [", std::string(kSize, '['), [] { return vbmp3_checkTimeTag() == 0; }},
        {"a line of [0", [&] { std::string s; while (s.size() < kSize) s += "[0"; return s; }(),
         [] { return vbmp3_checkTimeTag() == 0; }},
        {"short timed lines", shortLines,
         [&] {
             LyricsLines l;
             lyrics_test::SetAudibleMs(10 * (shortCount - 1));
             return vbmp3_getLyrics2(&l) && l.reserved[1] == shortCount &&
                    l.reserved[0] == shortCount - 1 && Current(10 * (shortCount - 1)) == "a";
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_LE(c.text.size(), kSize);
        const std::string path = Write("big.lrc", c.text);
        auto run = bounded_child::Run(
            [&] { return vbmp3_setLyricsFile(path.c_str()) == 1 && c.check(); }, size_t(1) << 30, 30);
        EXPECT_TRUE(run.ok) << run.what;
        EXPECT_LT(run.maxRssKb, 1L << 20) << "KiB";
    }
}

}  // namespace

namespace {

// Every allocation of every lyrics call failing in turn: no exception leaves
// the C interface, the result is one the call documents, and the call that
// no longer fails works.
TEST_F(LyricsFiles, AllocationFailureNeverEscapesACall) {
    const std::string lrc = Write("a.lrc", "[ti:x]\n[00:01.00][00:03.00]<00:01.00>one two three <00:01.50>four five six\n");
    const std::string mp3 = Write("a.mp3", std::string(64, '\xff') + "LYRICSBEGIN[00:01]three\nLYRICSEND");
    lyrics_test::SetOpenPath(mp3);
    LyricsLines lines;
    Lyrics3Info info;
    static char text[60000], buf2[60000], buf3[60000];
    struct Call {
        const char* name;
        std::function<int32_t()> call;
        std::vector<int32_t> results;  // documented; the last one when nothing fails
    } calls[] = {
        {"setLyricsFile", [&] { return vbmp3_setLyricsFile(lrc.c_str()); }, {0, 1}},
        {"getLyrics2", [&] { lyrics_test::SetAudibleMs(1600); return vbmp3_getLyrics2(&lines); }, {0, 1}},
        {"getFileLyrics3InfoVB",
         [&] { return vbmp3_getFileLyrics3InfoVB(mp3.c_str(), &info, text, buf2, buf3); }, {0, 1}},
        {"readLyrics3Data", [&] { return vbmp3_readLyrics3Data(); }, {0, 1}},
    };
    for (const Call& c : calls) {
        SCOPED_TRACE(c.name);
        int32_t last = -1;
        long n = alloc_failure::Sweep([&](long) {
            int32_t r = -1;
            EXPECT_NO_THROW(r = c.call());
            EXPECT_TRUE(std::count(c.results.begin(), c.results.end(), r)) << "result " << r;
            last = r;
        });
        EXPECT_GT(n, 1);  // some allocation was made and failed
        EXPECT_EQ(last, c.results.back());
        ASSERT_EQ(vbmp3_setLyricsFile(lrc.c_str()), 1);
    }
    lyrics_test::SetOpenPath("");
}

}  // namespace
