// Tags of the formats the engine decodes through FFmpeg, through TagLib:
// Vorbis comments (FLAC, Ogg Vorbis, Opus, Ogg FLAC), MP4 atoms, APE tags
// (APE, WavPack, Musepack, TAK), ID3v2 (AIFF, TTA; DSF read only). The TagLib file type is
// chosen from the file's first bytes, never from its name.
#pragma once

#include <optional>
#include <string>

#include "tags/id3.h"

namespace vbmp3::tags {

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

}  // namespace vbmp3::tags
