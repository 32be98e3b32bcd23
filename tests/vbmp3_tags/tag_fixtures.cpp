#include "tag_fixtures.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string RunCommand(const std::string& cmd, int* status) {
    std::string out;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) {
        if (status) *status = -1;
        return out;
    }
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
    const int rc = pclose(p);
    if (status) *status = rc;
    return out;
}

TempDir::TempDir() {
    char tmpl[] = "/tmp/vbmp3_tags_XXXXXX";
    dir_ = mkdtemp(tmpl);
}

TempDir::~TempDir() {
    if (!dir_.empty()) RunCommand("rm -rf '" + dir_ + "'");
}

std::vector<std::string> TempDir::Names() const {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir_.c_str())) {
        while (dirent* e = readdir(d)) {
            const std::string n = e->d_name;
            if (n != "." && n != "..") names.push_back(n);
        }
        closedir(d);
    }
    return names;
}

namespace {
std::string Le(uint32_t v, int bytes) {
    std::string s;
    for (int k = 0; k < bytes; ++k) s.push_back(static_cast<char>((v >> (8 * k)) & 0xFF));
    return s;
}
}  // namespace

std::string PcmWave(double seconds, int rate, int channels) {
    const uint32_t frames = static_cast<uint32_t>(seconds * rate);
    std::string data;
    data.reserve(frames * channels * 2);
    for (uint32_t i = 0; i < frames; ++i) {
        const int16_t v = static_cast<int16_t>(8000 * std::sin(2 * M_PI * 440.0 * i / rate));
        for (int c = 0; c < channels; ++c) data += Le(static_cast<uint16_t>(v), 2);
    }
    std::string w = "RIFF" + Le(36 + data.size(), 4) + "WAVEfmt " + Le(16, 4) + Le(1, 2) +
                    Le(channels, 2) + Le(rate, 4) + Le(rate * channels * 2, 4) +
                    Le(channels * 2, 2) + Le(16, 2) + "data" + Le(data.size(), 4) + data;
    return w;
}

std::string Lame(const TempDir& dir, const std::string& name, const std::string& args,
                 double seconds, int rate, int channels) {
    const std::string wav = dir.Path(name + ".wav");
    const std::string mp3 = dir.Path(name);
    struct stat st;
    if (stat(mp3.c_str(), &st) == 0) return mp3;
    WriteBytes(wav, PcmWave(seconds, rate, channels));
    RunCommand("lame --quiet " + args + " '" + wav + "' '" + mp3 + "' 2>&1");
    unlink(wav.c_str());
    return mp3;
}

std::string SyncSafe(uint32_t n) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[3 - k] = static_cast<char>((n >> (7 * k)) & 0x7F);
    return s;
}

std::string Be32(uint32_t n) {
    std::string s(4, '\0');
    for (int k = 0; k < 4; ++k) s[3 - k] = static_cast<char>((n >> (8 * k)) & 0xFF);
    return s;
}

std::string Id3Frame(int version, const std::string& id, const std::string& body, int flags) {
    if (version == 2) {
        const uint32_t n = static_cast<uint32_t>(body.size());
        return id +
               std::string{static_cast<char>(n >> 16), static_cast<char>(n >> 8),
                           static_cast<char>(n)} +
               body;
    }
    const std::string size = version == 4 ? SyncSafe(static_cast<uint32_t>(body.size()))
                                          : Be32(static_cast<uint32_t>(body.size()));
    return id + size + std::string{static_cast<char>(flags >> 8), static_cast<char>(flags & 0xFF)} +
           body;
}

std::string Id3Tag(int version, const std::string& frames, int flags, const std::string& extended) {
    const std::string body = extended + frames + std::string(16, '\0');
    return std::string("ID3") + static_cast<char>(version) + '\0' + static_cast<char>(flags) +
           SyncSafe(static_cast<uint32_t>(body.size())) + body;
}

std::string Id3v1(const std::string& title, const std::string& artist, const std::string& album,
                  const std::string& year, const std::string& comment, int genre, int track) {
    std::string t = "TAG";
    const auto put = [&](const std::string& s, size_t w) {
        std::string f = s.substr(0, w);
        f.resize(w, '\0');
        t += f;
    };
    put(title, 30);
    put(artist, 30);
    put(album, 30);
    put(year, 4);
    if (track > 0) {
        put(comment, 28);
        t.push_back('\0');
        t.push_back(static_cast<char>(track));
    } else {
        put(comment, 30);
    }
    t.push_back(static_cast<char>(genre));
    return t;
}

std::string Unsynchronise(const std::string& s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        out.push_back(s[i]);
        const auto c = static_cast<unsigned char>(s[i]);
        const bool last = i + 1 == s.size();
        if (c == 0xFF &&
            (last || (static_cast<unsigned char>(s[i + 1]) & 0xE0) == 0xE0 || s[i + 1] == 0))
            out.push_back('\0');
    }
    return out;
}

namespace {
std::string ToolPath() { return VBMP3_TAGS_TEST_DIR "/mutagen_tool.py"; }
}  // namespace

QJsonObject MutagenRead(const std::string& path) {
    int status = 0;
    const std::string out =
        RunCommand("/usr/bin/python3 '" + ToolPath() + "' read '" + path + "'", &status);
    if (status != 0) return {};
    return QJsonDocument::fromJson(QByteArray::fromStdString(out)).object();
}

bool MutagenWrite(const std::string& path, const QJsonObject& wanted) {
    const std::string tagPath = path + ".tag.json";
    WriteBytes(tagPath, QJsonDocument(wanted).toJson().toStdString());
    int status = 0;
    RunCommand("/usr/bin/python3 '" + ToolPath() + "' write '" + path + "' '" + tagPath + "' 2>&1",
               &status);
    unlink(tagPath.c_str());
    return status == 0;
}

std::string MutagenText(const QJsonObject& read, const char* id) {
    const QJsonArray a = read["text"].toObject()[id].toArray();
    return a.isEmpty() ? std::string() : a.first().toString().toStdString();
}
