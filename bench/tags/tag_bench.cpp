// vbmp3_getFileInfo (the playlist row builder's call) against a small
// TagLib-based reader of the same fields (title, artist, album, length),
// over generated MP3 files with ID3v2 and ID3v1 tags, with a cold and a
// warm page cache. Usage: tag_bench [files=2000] [folder]
#include <attachedpictureframe.h>
#include <fcntl.h>
#include <id3v2tag.h>
#include <mpegfile.h>
#include <sys/stat.h>
#include <tag.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "vbmp3.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int k = 0; k < bytes; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return s;
}

std::string ToneWave(double seconds, int rate) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::string data;
    for (uint32_t i = 0; i < frames; ++i) {
        const auto v = static_cast<uint16_t>(
            static_cast<int16_t>(6000 * std::sin(2 * M_PI * 330.0 * i / rate)));
        data += Le(v, 2) + Le(v, 2);
    }
    return "RIFF" + Le(36 + data.size(), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) + Le(2, 2) +
           Le(rate, 4) + Le(rate * 4, 4) + Le(4, 2) + Le(16, 2) + "data" + Le(data.size(), 4) +
           data;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// Files with a LAME-encoded tone, an ID3v2.3 tag (with a small picture, as
// rows of real collections carry) and an ID3v1 tag, written by TagLib.
std::vector<std::string> MakeFiles(const std::string& dir, int count) {
    const std::string wav = dir + "/tone.wav", base = dir + "/tone.mp3";
    WriteBytes(wav, ToneWave(20.0, 44100));
    const std::string cmd = "lame --quiet -b 160 '" + wav + "' '" + base + "'";
    if (std::system(cmd.c_str()) != 0) {
        std::fprintf(stderr, "lame failed\n");
        std::exit(1);
    }
    std::ifstream in(base, std::ios::binary);
    const std::string audio((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::string> files;
    for (int i = 0; i < count; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "/track%04d.mp3", i);
        const std::string path = dir + name;
        files.push_back(path);
        struct stat st;
        if (stat(path.c_str(), &st) == 0) continue;
        WriteBytes(path, audio);
        TagLib::MPEG::File f(path.c_str(), false);
        TagLib::Tag* t = f.tag();
        t->setTitle(TagLib::String("曲名 " + std::to_string(i), TagLib::String::UTF8));
        t->setArtist("Artist " + std::to_string(i % 97));
        t->setAlbum("Album " + std::to_string(i % 31));
        t->setYear(1990 + i % 30);
        t->setComment("bench");
        t->setGenre("Rock");
        auto* pic = new TagLib::ID3v2::AttachedPictureFrame;
        pic->setMimeType("image/jpeg");
        pic->setPicture(TagLib::ByteVector(12 * 1024, static_cast<char>(i)));
        f.ID3v2Tag(true)->addFrame(pic);
        f.save(TagLib::MPEG::File::ID3v1 | TagLib::MPEG::File::ID3v2, TagLib::File::StripNone,
               TagLib::ID3v2::v3);
    }
    return files;
}

// The peer: title, artist, album and length through TagLib.
long TagLibRow(const std::string& path) {
    TagLib::MPEG::File f(path.c_str(), true, TagLib::AudioProperties::Average);
    long sum = 0;
    if (TagLib::Tag* t = f.tag()) {
        sum += t->title().to8Bit(true).size() + t->artist().to8Bit(true).size() +
               t->album().to8Bit(true).size();
    }
    if (f.audioProperties()) sum += f.audioProperties()->lengthInSeconds();
    return sum;
}

long Vbmp3Row(const std::string& path) {
    TagInfo tag;
    MpegInfo info;
    std::memset(&tag, 0, sizeof tag);
    std::memset(&info, 0, sizeof info);
    vbmp3_getFileInfo(path.c_str(), &tag, &info);
    return static_cast<long>(strnlen(tag.title, 128) + strnlen(tag.artist, 128) +
                             strnlen(tag.album, 128)) +
           info.value[13];
}

void DropCache(const std::vector<std::string>& files) {
    for (const std::string& p : files) {
        const int fd = open(p.c_str(), O_RDONLY);
        if (fd < 0) continue;
        fdatasync(fd);
        posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        close(fd);
    }
}

long long ReadBytesSoFar() {
    std::ifstream io("/proc/self/io");
    std::string key;
    long long v = 0;
    while (io >> key >> v) {
        if (key == "read_bytes:") return v;
    }
    return -1;
}

// Microseconds per file; *readKb the bytes fetched from storage per file.
double Run(const std::vector<std::string>& files,
           const std::function<long(const std::string&)>& row, long* check,
           long long* readKb = nullptr) {
    const long long r0 = ReadBytesSoFar();
    const auto t0 = Clock::now();
    long sum = 0;
    for (const std::string& p : files) sum += row(p);
    *check = sum;
    if (readKb) *readKb = (ReadBytesSoFar() - r0) / 1024 / static_cast<long long>(files.size());
    return std::chrono::duration<double, std::micro>(Clock::now() - t0).count() / files.size();
}

}  // namespace

int main(int argc, char** argv) {
    const int count = argc > 1 ? std::atoi(argv[1]) : 2000;
    std::string dir = argc > 2 ? argv[2] : "";
    if (dir.empty()) {
        char tmpl[] = "/tmp/vbmp3_tag_bench_XXXXXX";
        dir = mkdtemp(tmpl);
    }
    const std::vector<std::string> files = MakeFiles(dir, count);
    long a = 0, b = 0;
    std::printf("%d files in %s\n", count, dir.c_str());
    // Cold: page cache dropped for the files before each pass.
    long long oursKb = 0, peerKb = 0;
    double coldOurs = 1e300, coldPeer = 1e300, warmOurs = 1e300, warmPeer = 1e300;
    for (int pass = 0; pass < 3; ++pass) {
        DropCache(files);
        coldPeer = std::min(coldPeer, Run(files, TagLibRow, &b, &peerKb));
        DropCache(files);
        coldOurs = std::min(coldOurs, Run(files, Vbmp3Row, &a, &oursKb));
    }
    Run(files, Vbmp3Row, &a);
    Run(files, TagLibRow, &b);
    for (int pass = 0; pass < 5; ++pass) {
        warmOurs = std::min(warmOurs, Run(files, Vbmp3Row, &a));
        warmPeer = std::min(warmPeer, Run(files, TagLibRow, &b));
    }
    std::printf(
        "cold: vbmp3_getFileInfo %8.1f us/file, TagLib reader %8.1f us/file, ratio %.2f"
        " (storage reads %lld KB vs %lld KB per file)\n",
        coldOurs, coldPeer, coldPeer / coldOurs, oursKb, peerKb);
    std::printf("warm: vbmp3_getFileInfo %8.1f us/file, TagLib reader %8.1f us/file, ratio %.2f\n",
                warmOurs, warmPeer, warmPeer / warmOurs);
    std::printf("(ratio = TagLib time / vbmp3 time; goal >= 1.00)  checksums %ld %ld\n", a, b);
    if (argc <= 2) std::system(("rm -rf '" + dir + "'").c_str());
    return 0;
}
