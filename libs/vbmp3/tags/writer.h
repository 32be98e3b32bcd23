// Writing tags, information fields and conversions. Every function builds
// the new file in memory and hands it to AtomicReplace; false leaves the
// original untouched.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "tags/id3.h"
#include "vbmp3.h"

namespace vbmp3::tags {

// Fields of a tag record handed in by the caller.
TagFields FieldsFromRecord(const TagInfo& tag);
void FieldsToRecord(const TagFields& fields, TagInfo* tag);

// An MPEG file image with its ID3v2 tag (writeV2) and/or ID3v1 tag (writeV1)
// set to the fields: the new file is head + body + tail, body being the
// image's bytes between its tags (a view into image). False when the ID3v2
// size points past the end of the image.
struct Id3Parts {
    std::string head;
    std::string_view body;
    std::string tail;
};
bool ApplyId3(const std::string& image, const TagFields& fields, bool writeV2, bool writeV1,
              Id3Parts* out);

bool WriteTag(const std::string& path, const TagInfo& tag, bool writeV2, bool writeV1);
// The same from whole texts (no record widths).
bool WriteTagFields(const std::string& path, const TagFields& fields, bool writeV2, bool writeV1);
bool ReadSiFields(const std::string& path, SiInfo* si);
bool WriteSiFields(const std::string& path, const SiInfo& si);
// The 17 INFO fields of SiInfo as whole UTF-8 texts.
using SiTexts = std::array<std::string, 17>;
bool ReadSiTexts(const std::string& path, SiTexts* texts);
bool WriteSiTexts(const std::string& path, const SiTexts& texts);
bool ConvertToRmp(const std::string& path);
bool ConvertToMp3(const std::string& path);

}  // namespace vbmp3::tags
