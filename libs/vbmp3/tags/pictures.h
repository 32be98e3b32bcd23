// The cover picture of a file's tag: read from ID3v2 APIC frames (MPEG
// files, the stream inside an RMP file, a WAVE file's "id3 " chunk, AIFF and
// TTA), FLAC picture blocks and Vorbis METADATA_BLOCK_PICTURE comments, MP4
// "covr" atoms and APE "Cover Art (Front)" items; written the same ways.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace TagLib::ID3v2 {
class Tag;
}

namespace vbmp3::tags {

// Pictures above this size are not read and not written.
inline constexpr int64_t kMaxPictureBytes = 16 << 20;

struct Picture {
    std::string data;
    std::string mime;  // as the tag names it; from the bytes where it names none
};

// "image/jpeg" or "image/png" from the first bytes; "" for anything else.
std::string PictureMime(std::string_view data);

// Width and height of a JPEG or PNG picture from its header; false when
// the header cannot be read.
bool PictureSize(std::string_view data, uint32_t* width, uint32_t* height);

// Which picture a tag shows: its front cover (picture type 3), else its
// first.
inline bool PreferPicture(bool haveOne, bool haveFront, int type) {
    return !haveOne || (!haveFront && type == 3);
}

// The picture of an ID3v2 tag (APIC); false when it has none.
bool PictureOfId3v2(TagLib::ID3v2::Tag* tag, Picture* out);
// Replaces the tag's APIC frames by one front cover of data (none when
// empty).
void SetApic(TagLib::ID3v2::Tag* tag, std::string_view data);

// The file's picture; false when it has none (or only one above
// kMaxPictureBytes, or an empty one).
bool ReadPicture(const std::string& path, Picture* out);

// Replaces every picture of the file's tag by `data` as its front cover
// (JPEG or PNG, at most kMaxPictureBytes), or with empty data removes every
// picture. Every other frame, block or field and the audio bytes stay as
// they were; the file is replaced atomically. False (the file untouched)
// for other data, a file without a tag format we write, or a failed write.
bool WritePicture(const std::string& path, std::string_view data);

}  // namespace vbmp3::tags
