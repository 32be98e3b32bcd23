// The tag writers on a copy of a hostile file: ID3v2 and ID3v1 together and
// each alone, the SI fields, MP3 to RMP and back, each on the result of the
// one before, with the tag read back after every write; a cover picture set
// and removed, and read back. Input: a first line
// "title<TAB>artist<TAB>album<TAB>year<TAB>comment<TAB>genre", then the file.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "vbmp3.h"

using namespace quorvex;

namespace {

std::vector<std::string> Split(const std::string& line) {
    std::vector<std::string> out;
    size_t from = 0;
    while (true) {
        const size_t tab = line.find('\t', from);
        out.push_back(line.substr(from, tab == std::string::npos ? std::string::npos : tab - from));
        if (tab == std::string::npos) break;
        from = tab + 1;
    }
    out.resize(std::max<size_t>(out.size(), 6));
    return out;
}

void Put(char* field, size_t width, const std::string& s) {
    std::memcpy(field, s.data(), std::min(width, s.size()));
}

void ReadBack(const std::string& path) {
    TagInfo tag;
    MpegInfo mpeg;
    std::memset(&tag, 0, sizeof tag);
    vbmp3_getFileInfo(path.c_str(), &tag, &mpeg);
    vbmp3_getFileType(path.c_str());
    char mime[32];
    const int32_t size = vbmp3_getPicture(path.c_str(), nullptr, 0, mime, sizeof mime);
    if (size > 0 && size <= VBMP3_MAX_PICTURE) {
        std::vector<char> picture(static_cast<size_t>(size));
        vbmp3_getPicture(path.c_str(), picture.data(), size, nullptr, 0);
    }
}

// The start of a JPEG file: enough for the writers, which look at its first bytes.
const char kJpeg[] = "\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00\xFF\xD9";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t eol = input.find('\n');
    const std::vector<std::string> f = Split(input.substr(0, eol));
    const std::string body = eol == std::string::npos ? std::string() : input.substr(eol + 1);

    TagInfo tag;
    std::memset(&tag, 0, sizeof tag);
    Put(tag.title, sizeof tag.title, f[0]);
    Put(tag.artist, sizeof tag.artist, f[1]);
    Put(tag.album, sizeof tag.album, f[2]);
    Put(tag.year, sizeof tag.year, f[3]);
    Put(tag.comment, sizeof tag.comment, f[4]);
    tag.genre = std::atoi(f[5].c_str());
    static SiInfo si;
    std::memset(&si, 0, sizeof si);
    for (size_t k = 0; k < 17; ++k) Put(si.field[k], sizeof si.field[k], f[k % 6]);

    const std::string path = fuzz::WriteInput("in.mp3", body);
    vbmp3_setTagInfo(path.c_str(), &tag, 1, 1);
    ReadBack(path);
    vbmp3_setTagInfo(path.c_str(), &tag, 1, 0);
    vbmp3_setTagInfo(path.c_str(), &tag, 0, 1);
    ReadBack(path);
    vbmp3_setPicture(path.c_str(), kJpeg, sizeof kJpeg - 1);
    ReadBack(path);
    vbmp3_setPicture(path.c_str(), nullptr, 0);
    ReadBack(path);
    vbmp3_setListInfoExVB(path.c_str(), &si);
    if (vbmp3_changeRmp(path.c_str())) {
        ReadBack(path);
        vbmp3_setListInfoExVB(path.c_str(), &si);
        vbmp3_setTagInfo(path.c_str(), &tag, 1, 1);
        ReadBack(path);
        vbmp3_changeMp3(path.c_str());
        ReadBack(path);
    } else {
        // A RIFF file to start with: back to MP3, then wrapped again.
        if (vbmp3_changeMp3(path.c_str())) vbmp3_changeRmp(path.c_str());
        ReadBack(path);
    }
    return 0;
}
