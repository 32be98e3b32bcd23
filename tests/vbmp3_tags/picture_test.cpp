// The cover picture calls of libvbmp3 over files made by ffmpeg, lame and
// hand-built tags, checked with mutagen as the independent reader.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <string>
#include <vector>

#include "tag_fixtures.h"
#include "vbmp3.h"

namespace {

struct Stored {
    int type;
    std::string mime;
    std::string data;
};

// mutagen's list of the file's pictures, in tag order.
std::vector<Stored> MutagenPictures(const std::string& path) {
    int status = 0;
    const std::string out = RunCommand(
        "/usr/bin/python3 '" VBMP3_TAGS_TEST_DIR "/picture_tool.py' '" + path + "'", &status);
    std::vector<Stored> list;
    if (status != 0) {
        ADD_FAILURE() << "picture_tool failed on " << path << ": " << out;
        return list;
    }
    for (const QJsonValue& v : QJsonDocument::fromJson(QByteArray::fromStdString(out)).array()) {
        const QJsonObject o = v.toObject();
        list.push_back({o["type"].toInt(), o["mime"].toString().toStdString(),
                        QByteArray::fromHex(o["hex"].toString().toLatin1()).toStdString()});
    }
    return list;
}

std::string GetPicture(const std::string& path, std::string* mime = nullptr) {
    char type[64];
    const int32_t n = vbmp3_getPicture(path.c_str(), nullptr, 0, type, sizeof type);
    if (n <= 0) return {};
    std::string data(static_cast<size_t>(n), '\0');
    EXPECT_EQ(vbmp3_getPicture(path.c_str(), data.data(), n, nullptr, 0), n);
    if (mime) *mime = type;
    return data;
}

bool SetPicture(const std::string& path, const std::string& data) {
    return vbmp3_setPicture(path.c_str(), data.data(), static_cast<int32_t>(data.size())) == 1;
}

class Pictures : public ::testing::Test {
  protected:
    void SetUp() override {
        if (RunCommand("command -v ffmpeg").empty()) GTEST_SKIP() << "ffmpeg missing";
        jpeg = Image("red.jpg", "red", "-c:v mjpeg");
        png = Image("blue.png", "blue", "-c:v png");
        ASSERT_EQ(jpeg.substr(0, 3), "\xFF\xD8\xFF");
        ASSERT_EQ(png.substr(1, 3), "PNG");
        WriteBytes(dir.Path("tone.wav"), PcmWave(1.0, 44100, 2));
    }
    std::string Image(const std::string& name, const std::string& colour, const std::string& codec) {
        RunCommand("ffmpeg -v error -y -f lavfi -i color=c=" + colour + ":s=24x16 -frames:v 1 " +
                   codec + " '" + dir.Path(name) + "' 2>&1");
        return ReadBytes(dir.Path(name));
    }
    // ffmpeg's encoding of the tone; with `cover` attached as its picture.
    std::string Encode(const std::string& name, const std::string& args,
                       const std::string& cover = {}) {
        const std::string out = dir.Path(name);
        std::string cmd = "ffmpeg -v error -y -i '" + dir.Path("tone.wav") + "' ";
        if (!cover.empty()) {
            cmd += "-i '" + dir.Path(cover) + "' -map 0 -map 1 -c:v copy -disposition:v attached_pic ";
        }
        RunCommand(cmd + args + " '" + out + "' 2>&1");
        return out;
    }

    TempDir dir;
    std::string jpeg, png;
};

// What other tools embed is read: ffmpeg's APIC (ID3v2.3 and 2.4), FLAC
// picture block and MP4 covr, metaflac's block.
TEST_F(Pictures, ReadsThePicturesOtherToolsEmbed) {
    const std::string mp3v3 = Encode("v3.mp3", "-c:a libmp3lame -id3v2_version 3", "red.jpg");
    const std::string mp3v4 = Encode("v4.mp3", "-c:a libmp3lame -id3v2_version 4", "blue.png");
    const std::string flac = Encode("a.flac", "-c:a flac", "red.jpg");
    const std::string m4a = Encode("a.m4a", "-c:a aac -b:a 64k", "red.jpg");
    const std::string meta = Encode("b.flac", "-c:a flac");
    RunCommand("metaflac --import-picture-from='" + dir.Path("blue.png") + "' '" + meta + "'");
    const struct {
        std::string path, picture, mime;
    } cases[] = {{mp3v3, jpeg, "image/jpeg"}, {mp3v4, png, "image/png"}, {flac, jpeg, "image/jpeg"},
                 {m4a, jpeg, "image/jpeg"},   {meta, png, "image/png"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        ASSERT_EQ(MutagenPictures(c.path).size(), 1u) << "fixture without its picture";
        std::string mime;
        EXPECT_EQ(GetPicture(c.path, &mime), c.picture);
        EXPECT_EQ(mime, c.mime);
    }
    // Without a picture (and for no file): 0, nothing copied.
    char buf[8] = "x";
    EXPECT_EQ(vbmp3_getPicture(Encode("none.mp3", "-c:a libmp3lame").c_str(), buf, 8, nullptr, 0), 0);
    EXPECT_EQ(vbmp3_getPicture(dir.Path("missing.mp3").c_str(), buf, 8, nullptr, 0), 0);
    EXPECT_EQ(buf[0], 'x');
    // A buffer too small: the size, nothing copied.
    EXPECT_EQ(vbmp3_getPicture(flac.c_str(), buf, 8, nullptr, 0), static_cast<int32_t>(jpeg.size()));
    EXPECT_EQ(buf[0], 'x');
}

// Set and remove in every format written, read back by mutagen: one front
// cover with the new bytes, then none; the audio still decodes.
TEST_F(Pictures, SetAndRemoveInEveryFormat) {
    const std::string mp3 = Lame(dir, "a.mp3", "-b 128");
    const std::string rmp = dir.Path("a.rmp");
    WriteBytes(rmp, ReadBytes(mp3));
    ASSERT_EQ(vbmp3_changeRmp(rmp.c_str()), 1);
    const std::string wav = dir.Path("a.wav");
    WriteBytes(wav, PcmWave(1.0, 44100, 2));
    const std::string files[] = {mp3,
                                 rmp,
                                 wav,
                                 Encode("a.flac", "-c:a flac", "blue.png"),
                                 Encode("a.ogg", "-c:a libvorbis"),
                                 Encode("a.opus", "-c:a libopus"),
                                 Encode("a.m4a", "-c:a aac -b:a 64k", "blue.png"),
                                 Encode("a.wv", "-c:a wavpack")};
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        ASSERT_TRUE(SetPicture(file, jpeg));
        EXPECT_EQ(GetPicture(file), jpeg);
        if (file != rmp) {  // mutagen reads no RMP
            const auto stored = MutagenPictures(file);
            ASSERT_EQ(stored.size(), 1u);
            EXPECT_EQ(stored[0].data, jpeg);
            EXPECT_EQ(stored[0].type, 3);
        }
        ASSERT_TRUE(SetPicture(file, png));
        EXPECT_EQ(GetPicture(file), png);
        ASSERT_EQ(vbmp3_setPicture(file.c_str(), nullptr, 0), 1);
        EXPECT_EQ(GetPicture(file), "");
        if (file != rmp) {
            EXPECT_TRUE(MutagenPictures(file).empty());
        }
        int status = 1;
        RunCommand("ffmpeg -v error -i '" + file + "' -f null - 2>&1", &status);
        EXPECT_EQ(status, 0);
    }
}

// The frames of an ID3v2 tag split at their headers (padding left out).
std::vector<std::string> Frames(const std::string& file) {
    std::vector<std::string> frames;
    if (file.compare(0, 3, "ID3") != 0) return frames;
    const int version = file[3];
    const auto b = [&](size_t i) { return static_cast<uint32_t>(static_cast<unsigned char>(file[i])); };
    const size_t end = 10 + (b(6) << 21 | b(7) << 14 | b(8) << 7 | b(9));
    for (size_t pos = 10; pos + 10 <= end && file[pos] != 0;) {
        const uint32_t size = version == 4 ? (b(pos + 4) << 21 | b(pos + 5) << 14 | b(pos + 6) << 7 | b(pos + 7))
                                           : (b(pos + 4) << 24 | b(pos + 5) << 16 | b(pos + 6) << 8 | b(pos + 7));
        frames.push_back(file.substr(pos, 10 + size));
        pos += 10 + size;
    }
    return frames;
}

std::vector<std::string> Without(std::vector<std::string> frames, const std::string& id) {
    std::vector<std::string> kept;
    for (std::string& f : frames) {
        if (f.compare(0, 4, id) != 0) kept.push_back(std::move(f));
    }
    return kept;
}

// Setting and removing touch the pictures only: every other ID3v2 frame
// and the bytes after the tag (audio, ID3v1) stay byte for byte, in v2.3
// and v2.4 alike; of two pictures the front cover is the one read.
TEST_F(Pictures, Id3v2FramesAndAudioKeptByteForByte) {
    const std::string audio = ReadBytes(Lame(dir, "plain.mp3", "-b 128 --id3v2-only")) +
                              Id3v1("Old", "Artist", "", "1999", "", 17);
    for (int version : {3, 4}) {
        SCOPED_TRACE(version);
        const std::string back = std::string("\0image/png\0\x04", 12) + "back" + '\0' + png;
        const std::string front = std::string("\0image/jpeg\0\x03", 13) + '\0' + jpeg;
        const std::string frames =
            Id3Frame(version, "TIT2", std::string("\0Title\0", 7)) +  // a writer's trailing NUL
            Id3Frame(version, "APIC", back) +
            Id3Frame(version, "TXXX", std::string("\0REPLAYGAIN_TRACK_GAIN\0-6.0 dB", 30)) +
            Id3Frame(version, "APIC", front) +
            Id3Frame(version, "COMM", std::string("\0eng\0note", 9));
        const std::string file = dir.Path("v" + std::to_string(version) + ".mp3");
        WriteBytes(file, Id3Tag(version, frames) + audio);
        const std::vector<std::string> others = Without(Frames(ReadBytes(file)), "APIC");
        ASSERT_EQ(others.size(), 3u);
        EXPECT_EQ(GetPicture(file), jpeg) << "the front cover, not the first picture";

        ASSERT_TRUE(SetPicture(file, png));
        std::string now = ReadBytes(file);
        EXPECT_EQ(now[3], version);
        EXPECT_EQ(Without(Frames(now), "APIC"), others);
        EXPECT_EQ(Frames(now).size(), 4u);
        EXPECT_EQ(now.substr(now.size() - audio.size()), audio);
        const auto stored = MutagenPictures(file);
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(stored[0].data, png);
        EXPECT_EQ(stored[0].mime, "image/png");

        ASSERT_EQ(vbmp3_setPicture(file.c_str(), nullptr, 0), 1);
        now = ReadBytes(file);
        EXPECT_EQ(Frames(now), others);
        EXPECT_EQ(now.substr(now.size() - audio.size()), audio);
    }
    // A file without a tag gets one holding the picture only; removing it
    // again gives the file back as it was.
    const std::string bare = dir.Path("bare.mp3");
    WriteBytes(bare, audio);
    ASSERT_TRUE(SetPicture(bare, jpeg));
    EXPECT_EQ(GetPicture(bare), jpeg);
    ASSERT_EQ(vbmp3_setPicture(bare.c_str(), nullptr, 0), 1);
    EXPECT_EQ(ReadBytes(bare), audio);
}

// The FLAC metadata blocks of a file, header bytes included.
std::vector<std::string> FlacBlocks(const std::string& file, size_t* audioAt) {
    std::vector<std::string> blocks;
    size_t pos = 4;
    for (bool last = false; !last && pos + 4 <= file.size();) {
        const auto* p = reinterpret_cast<const unsigned char*>(file.data()) + pos;
        last = p[0] & 0x80;
        const size_t length = size_t(p[1]) << 16 | size_t(p[2]) << 8 | p[3];
        blocks.push_back(file.substr(pos, 4 + length));
        pos += 4 + length;
    }
    *audioAt = pos;
    return blocks;
}

TEST_F(Pictures, FlacBlocksAndAudioKeptByteForByte) {
    const std::string file = Encode("k.flac", "-c:a flac -metadata title=Kept -metadata artist=Me", "red.jpg");
    size_t audioAt = 0;
    const std::string before = ReadBytes(file);
    std::vector<std::string> others;
    for (const std::string& b : FlacBlocks(before, &audioAt)) {
        if ((b[0] & 0x7F) != 6) others.push_back(b.substr(1));  // without the flag byte
    }
    ASSERT_GE(others.size(), 2u);  // STREAMINFO, VORBIS_COMMENT (and padding)
    const std::string audio = before.substr(audioAt);
    for (const std::string& picture : {png, std::string()}) {
        ASSERT_EQ(vbmp3_setPicture(file.c_str(), picture.data(), static_cast<int32_t>(picture.size())), 1);
        const std::string now = ReadBytes(file);
        std::vector<std::string> kept;
        int pictures = 0;
        for (const std::string& b : FlacBlocks(now, &audioAt)) {
            if ((b[0] & 0x7F) == 6) {
                ++pictures;
            } else {
                kept.push_back(b.substr(1));
            }
        }
        EXPECT_EQ(kept, others);
        EXPECT_EQ(pictures, picture.empty() ? 0 : 1);
        EXPECT_EQ(now.substr(audioAt), audio);
    }
}

// Nothing but JPEG or PNG of at most the limit is written; a file that
// cannot take it stays as it was; a damaged tag never crashes a read.
TEST_F(Pictures, RefusesWhatItCannotWrite) {
    const std::string mp3 = Lame(dir, "r.mp3", "-b 128");
    const std::string before = ReadBytes(mp3);
    const std::string huge = jpeg + std::string(VBMP3_MAX_PICTURE, '\0');
    const std::string gif = "GIF89a" + std::string(20, '\0');
    EXPECT_EQ(vbmp3_setPicture(mp3.c_str(), huge.data(), static_cast<int32_t>(huge.size())), 0);
    EXPECT_EQ(vbmp3_setPicture(mp3.c_str(), gif.data(), static_cast<int32_t>(gif.size())), 0);
    EXPECT_EQ(vbmp3_setPicture(mp3.c_str(), nullptr, 5), 0);
    EXPECT_EQ(vbmp3_setPicture(nullptr, jpeg.data(), 3), 0);
    const std::string text = dir.Path("notes.txt");
    WriteBytes(text, "not audio at all, just words");
    EXPECT_EQ(vbmp3_setPicture(text.c_str(), jpeg.data(), static_cast<int32_t>(jpeg.size())), 0);
    EXPECT_EQ(ReadBytes(text), "not audio at all, just words");
    // A tag whose size runs past the end of the file is not rewritten.
    const std::string past = dir.Path("past.mp3");
    const std::string pastBytes = "ID3\x03" + std::string(2, '\0') + SyncSafe(1 << 26) + before;
    WriteBytes(past, pastBytes);
    EXPECT_EQ(vbmp3_setPicture(past.c_str(), jpeg.data(), static_cast<int32_t>(jpeg.size())), 0);
    EXPECT_EQ(ReadBytes(past), pastBytes);
    chmod(mp3.c_str(), 0444);
    EXPECT_EQ(vbmp3_setPicture(mp3.c_str(), jpeg.data(), static_cast<int32_t>(jpeg.size())), 0);
    chmod(mp3.c_str(), 0644);
    EXPECT_EQ(ReadBytes(mp3), before);

    // Truncated and lying tags: no picture, no crash.
    const std::string apic = Id3Frame(3, "APIC", std::string("\0image/jpeg\0\x03\0", 14) + jpeg);
    const std::string tag = Id3Tag(3, apic);
    for (size_t cut : {size_t{12}, size_t{30}, tag.size() - 20}) {
        const std::string broken = dir.Path("cut.mp3");
        WriteBytes(broken, tag.substr(0, cut));
        EXPECT_EQ(GetPicture(broken), "");
    }
    const std::string lying = dir.Path("lying.mp3");
    WriteBytes(lying, Id3Tag(3, Id3Frame(3, "APIC", "\0") ) + before);
    EXPECT_EQ(GetPicture(lying), "");
}

}  // namespace
