// ID3v2 (2.2, 2.3, 2.4) and ID3v1/1.1 reading, and the layout of the tags at
// the end of an MPEG stream (ID3v1, Lyrics3 v1/v2, APE).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace vbmp3::tags {

class InputFile;

// The fields of a tag, UTF-8. genre is the genre number (-1 none or a name
// outside the list); genreText the tag's own wording of the genre.
struct TagFields {
    std::string title, artist, album, year, comment, genreText;
    std::string date;  // the date as the tag holds it, when more than the year
    int genre = -1;
    bool hasGenre = false;
};

// The year as a tag writes it: the whole date where it was read with one.
inline const std::string& WholeYear(const TagFields& f) {
    return !f.date.empty() && f.date.compare(0, f.year.size(), f.year) == 0 ? f.date : f.year;
}

// Field by field: where `primary` has a value it wins, else `secondary`'s.
TagFields MergeFields(const TagFields& primary, const TagFields& secondary);

// Total size (header, body, footer) of the ID3v2 tag whose 10-byte header
// starts `header`; 0 when it is no valid ID3v2 header.
int64_t Id3v2TotalSize(std::string_view header);

// Parses a whole ID3v2 tag (header included; a truncated tag parses as far
// as it goes). False when `tag` does not start with a valid header.
bool ParseId3v2(std::string_view tag, TagFields* out);

// Parses the 128 bytes of an ID3v1 tag; false unless they start with "TAG".
bool ParseId3v1(std::string_view tag, TagFields* out);

// Genre of a TCON text: "(17)", "(17)Rock", "17", "Rock", "17\0Rock".
void ParseGenre(std::string_view text, TagFields* out);

// The tags at the end of the byte range [begin, end) of a file.
struct TailLayout {
    bool id3v1 = false;
    bool lyrics3 = false;
    bool ape = false;
    int64_t audioEnd = 0;  // where the MPEG stream ends
    int64_t apeItems = 0, apeItemsSize = 0;  // the APE tag's items, when `ape`
    std::string id3v1Bytes;
};
TailLayout ReadTail(const InputFile& file, int64_t begin, int64_t end);

}  // namespace vbmp3::tags
