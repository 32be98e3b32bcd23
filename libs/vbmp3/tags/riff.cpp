#include "tags/riff.h"

#include <algorithm>

#include "tags/bytes.h"
#include "tags/file_io.h"
#include "text/text_codec.h"

namespace vbmp3::tags {
namespace {

using text::LegacyToUtf8;
using text::Trim;

constexpr size_t kMaxChunks = 4096;

}  // namespace

const RiffChunk* RiffLayout::Find(const std::string& id, const std::string& listType) const {
    for (const RiffChunk& c : chunks) {
        if (c.id == id && (listType.empty() || c.listType == listType)) return &c;
    }
    return nullptr;
}

const RiffChunk* RiffLayout::Id3Chunk() const {
    const RiffChunk* c = Find("id3 ");
    return c ? c : Find("ID3 ");
}

RiffLayout ReadRiff(const InputFile& file) {
    RiffLayout r;
    const std::string head = file.Read(0, 12);
    if (head.size() < 12 || head.compare(0, 4, "RIFF") != 0) return r;
    r.riff = true;
    r.form = head.substr(8, 4);
    int64_t pos = 12;
    const int64_t end = file.size();
    while (pos + 8 <= end && r.chunks.size() < kMaxChunks) {
        const std::string h = file.Read(pos, 12);
        if (h.size() < 8) break;
        RiffChunk c;
        c.id = h.substr(0, 4);
        c.offset = pos;
        c.dataOffset = pos + 8;
        c.size = std::min<int64_t>(Le32(h, 4), end - c.dataOffset);
        if (c.id == "LIST" && h.size() >= 12 && c.size >= 4) c.listType = h.substr(8, 4);
        if (c.id == "fmt " && r.waveFormat == 0 && c.size >= 2) {
            const std::string f = file.Read(c.dataOffset, 2);
            if (f.size() == 2)
                r.waveFormat = static_cast<unsigned char>(f[0]) | static_cast<unsigned char>(f[1])
                                                                      << 8;
        }
        r.chunks.push_back(c);
        pos = c.dataOffset + c.size + (c.size & 1);
    }
    return r;
}

std::vector<InfoItem> ParseInfo(const std::string& data) {
    std::vector<InfoItem> items;
    size_t pos = data.compare(0, 4, "INFO") == 0 ? 4 : 0;
    while (pos + 8 <= data.size() && items.size() < kMaxChunks) {
        InfoItem item;
        item.id = data.substr(pos, 4);
        const size_t size = std::min<size_t>(Le32(data, pos + 4), data.size() - pos - 8);
        item.raw = data.substr(pos + 8, size);
        if (const size_t z = item.raw.find('\0'); z != std::string::npos) item.raw.resize(z);
        items.push_back(std::move(item));
        pos += 8 + size + (size & 1);
    }
    return items;
}

std::string InfoText(const InfoItem& item) { return Trim(LegacyToUtf8(item.raw)); }

std::string ChunkHeader(const char* id, uint32_t size) {
    std::string h(id, 4);
    for (int k = 0; k < 4; ++k) h.push_back(static_cast<char>((size >> (8 * k)) & 0xFF));
    return h;
}

std::string RenderInfo(const std::vector<InfoItem>& items) {
    std::string body = "INFO";
    for (const InfoItem& item : items) {
        if (item.raw.empty()) continue;
        const uint32_t size = static_cast<uint32_t>(item.raw.size() + 1);
        body += ChunkHeader(item.id.c_str(), size);
        body += item.raw;
        body.push_back('\0');
        if (size & 1) body.push_back('\0');
    }
    if (body.size() == 4) return {};
    return ChunkHeader("LIST", static_cast<uint32_t>(body.size())) + body;
}

}  // namespace vbmp3::tags
