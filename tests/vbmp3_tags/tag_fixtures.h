// Fixtures for the tag tests: temporary folders, generated audio (our WAVE
// writer, the lame command), hand-built tags, and the independent reader.
#pragma once

#include <QJsonObject>
#include <cstdint>
#include <string>
#include <vector>

void SetOpenPath(const std::string& path);

std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);
// Output of a shell command; exit status in *status.
std::string RunCommand(const std::string& cmd, int* status = nullptr);

// A fresh folder below the system's temporary folder, removed at exit.
class TempDir {
  public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    std::vector<std::string> Names() const;

  private:
    std::string dir_;
};

// 16-bit PCM WAVE with a sine tone.
std::string PcmWave(double seconds, int rate, int channels);
// An MP3 file encoded by lame from a sine tone; `args` go to lame.
// Cached per argument set in the folder given.
std::string Lame(const TempDir& dir, const std::string& name, const std::string& args,
                 double seconds = 3.0, int rate = 44100, int channels = 2);

// ID3v2 building blocks.
std::string SyncSafe(uint32_t n);
std::string Be32(uint32_t n);
std::string Id3Frame(int version, const std::string& id, const std::string& body, int flags = 0);
std::string Id3Tag(int version, const std::string& frames, int flags = 0,
                   const std::string& extended = {});
std::string Id3v1(const std::string& title, const std::string& artist, const std::string& album,
                  const std::string& year, const std::string& comment, int genre, int track = 0);
std::string Unsynchronise(const std::string& s);

// mutagen's view of a file (see mutagen_tool.py); empty object on failure.
QJsonObject MutagenRead(const std::string& path);
// Writes an ID3v2 tag with mutagen; the tag description as mutagen_tool.py documents it.
bool MutagenWrite(const std::string& path, const QJsonObject& wanted);
// First text of a frame as mutagen reads it ("" when absent).
std::string MutagenText(const QJsonObject& read, const char* id);
