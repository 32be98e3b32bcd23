// RIFF containers: the chunk layout of RMP ("RMP3") and WAVE files and their
// LIST/INFO fields.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace vbmp3::tags {

class InputFile;

struct RiffChunk {
    std::string id;          // four characters
    int64_t offset = 0;      // of the chunk header
    int64_t dataOffset = 0;  // of the chunk's data
    int64_t size = 0;        // data bytes present in the file (a declared size
                             // beyond the end of the file is cut there)
    std::string listType;    // for LIST chunks
};

struct RiffLayout {
    bool riff = false;
    std::string form;  // "RMP3", "WAVE", ...
    std::vector<RiffChunk> chunks;
    int waveFormat = 0;  // format tag of a WAVE file's "fmt " chunk
    const RiffChunk* Find(const std::string& id, const std::string& listType = {}) const;
    // A WAVE file's ID3v2 chunk: "id3 ", else "ID3 ".
    const RiffChunk* Id3Chunk() const;
};

RiffLayout ReadRiff(const InputFile& file);

// The INFO ids of the information-field record's 17 fields.
inline constexpr std::array<const char*, 17> kInfoIds = {
    "INAM", "IART", "IPRD", "ICMT", "ICRD", "IGNR", "ICOP", "IENG", "ISRC",
    "ISFT", "IKEY", "ISBJ", "ITCH", "IMED", "ISRF", "ICMS", "IARL"};

struct InfoItem {
    std::string id;
    std::string raw;  // as stored (without the terminating NUL)
};
// The sub-chunks of a LIST/INFO chunk's data, in file order.
std::vector<InfoItem> ParseInfo(const std::string& data);
// Text of an INFO item: up to the first NUL, legacy bytes decoded, trimmed.
std::string InfoText(const InfoItem& item);
// A LIST/INFO chunk (header included) holding the items; empty texts are
// left out. Empty result when no item remains.
std::string RenderInfo(const std::vector<InfoItem>& items);
// An 8-byte chunk header.
std::string ChunkHeader(const char* id, uint32_t size);

}  // namespace vbmp3::tags
