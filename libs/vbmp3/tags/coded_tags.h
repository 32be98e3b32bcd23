// Tags of the formats the engine decodes through FFmpeg, through TagLib:
// Vorbis comments (FLAC, Ogg Vorbis, Opus, Ogg FLAC), MP4 atoms, APE tags
// (APE, WavPack, Musepack, TAK), ID3v2 (AIFF, TTA; DSF read only). The TagLib file type is
// chosen from the file's first bytes, never from its name.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "tags/id3.h"
#include "tags/pictures.h"

namespace TagLib {
class File;
class IOStream;
}  // namespace TagLib

namespace vbmp3::engine {
enum class CodedFormat;
}

namespace vbmp3::tags {

// The TagLib file of such a format over `stream` (not reading its audio
// properties); nullptr for a format without a tag TagLib writes.
std::unique_ptr<TagLib::File> OpenCodedTagFile(engine::CodedFormat format, TagLib::IOStream* stream);

// Opens the file's image in memory, lets `edit` change its tag (false: no
// write) and replaces the file with the saved image. False (the file
// untouched) when it is not such a file, is damaged or cannot be written.
bool RewriteCodedTag(const std::string& path,
                     const std::function<bool(TagLib::File&, engine::CodedFormat)>& edit);

// The fields of the file's tag; false when it has none with a field set
// (or is not such a file).
bool ReadCodedTag(const std::string& path, TagFields* out);

// VBMP3_FT_TAG when the file has a tag with a field set, VBMP3_FT_LYRICS3
// when the tag holds lyrics.
int ReadCodedTagFlags(const std::string& path);

// The lyrics of the tag (Vorbis LYRICS, MP4 ©lyr, ID3v2 USLT, APE Lyrics).
std::optional<std::string> ReadCodedLyrics(const std::string& path);

// Sets title, artist, album, year (date), comment and genre (an empty field
// removes it; every other field, pictures included, is kept) into a new
// image of the file that replaces it. False (the file untouched) when it is
// not such a file or cannot be written.
bool WriteCodedTag(const std::string& path, const TagFields& fields);

// The picture of the tag (FLAC picture blocks, Vorbis
// METADATA_BLOCK_PICTURE, MP4 covr, APE "Cover Art (Front)", ID3v2 APIC).
bool ReadCodedPicture(const std::string& path, Picture* out);
// The tag's pictures replaced by data as the front cover (removed when
// empty), through TagLib; every other field is kept. False (the file
// untouched) when it is not such a file or cannot be written.
bool WriteCodedPicture(const std::string& path, std::string_view data);

}  // namespace vbmp3::tags
