// What opening a file through libvbmp3 may take: a file carrying a huge
// ID3v2 tag opens with memory far below the tag's size, and its title is
// still read.
#include <gtest/gtest.h>

#include <filesystem>

#include "bounded_child.h"
#include "fixtures.h"
#include "vbmp3.h"

namespace {

using namespace fixtures;
namespace fs = std::filesystem;

std::string Syncsafe(uint32_t n) {
    std::string s;
    for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>((n >> (7 * k)) & 0x7F));
    return s;
}
std::string Be32(uint32_t n) {
    std::string s;
    for (int k = 3; k >= 0; --k) s.push_back(static_cast<char>(n >> (8 * k)));
    return s;
}
// An ID3v2.3 frame.
std::string Frame(const std::string& id, const std::string& body) {
    return id + Be32(static_cast<uint32_t>(body.size())) + std::string(2, '\0') + body;
}

TEST(OpenBounds, HugeId3v2TagIsNotHeldWhole) {
    const std::string dir = [] {
        char tmpl[] = "/tmp/open_bounds_XXXXXX";
        return std::string(mkdtemp(tmpl));
    }();
    WriteAll(dir + "/tone.wav", Wave(Tone(440, 0.5, 44100), 44100 * 2, 44100, 2, 16));
    ASSERT_TRUE(Lame(dir + "/tone.wav", dir + "/tone.mp3", "-b 128"));
    const std::string mp3 = ReadAll(dir + "/tone.mp3");
    constexpr size_t kBig = size_t(200) << 20;
    std::string big(kBig, '\0');
    for (size_t i = 0; i < big.size(); i += 4096) big[i] = static_cast<char>(i >> 12);
    const std::string title = Frame("TIT2", std::string("\0Big Tag", 8));
    struct Case {
        const char* name;
        std::string frames;
    } cases[] = {
        {"a picture", Frame("APIC", std::string("\0image/png\0\3\0", 13) + big) + title},
        {"a long comment", title + Frame("COMM", std::string("\0eng\0", 5) + big)},
        {"a long title", Frame("TIT2", std::string(1, '\0') + big) + title},
        {"padding", title + big},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir + "/big.mp3";
        WriteAll(path, std::string("ID3\3\0\0", 6) + Syncsafe(static_cast<uint32_t>(c.frames.size())) + c.frames + mp3);
        auto run = bounded_child::Run(
            [&] {
                if (!vbmp3_init()) return false;
                InputInfo info;
                if (vbmp3_open(path.c_str(), &info) != 1 || info.totalSec != 2) return false;
                TagInfo tag;
                return vbmp3_getTagInfo(&tag) == 1 && std::string(tag.title, 7) == "Big Tag";
            },
            size_t(4) << 30, 60);
        EXPECT_TRUE(run.ok) << run.what;
        EXPECT_LT(run.maxRssKb, 64L << 10) << "KiB";
    }
    fs::remove_all(dir);
}

}  // namespace
