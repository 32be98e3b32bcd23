// Reader of Lyrics3 tags (v1 and v2), found at the end of an MPEG file before
// an ID3v1 tag (and an APEv2 tag between them, when there is one). In an RMP
// file the MPEG file is the RIFF "data" chunk: the tag ends where it ends.
//
// v2: "LYRICSBEGIN", fields of a 3-letter name, a 5-digit size and the data
// (IND indicators, LYR lyrics with [mm:ss] stamps, INF, AUT, EAL, EAR, ETT,
// IMG ...), a 6-digit size of all that, "LYRICS200".
// v1: "LYRICSBEGIN", the lyrics (at most 5100 bytes), "LYRICSEND".
// Field text is legacy text: UTF-8 when valid, else CP932.
#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace vbmp3::lyrics {

struct Lyrics3Tag {
    int version = 0;  // 1 or 2
    std::string ind;  // v2 indicators as stored ("11" ...); empty for v1
    std::string lyr, inf, aut, eal, ear, ett, img;  // UTF-8
};

std::optional<Lyrics3Tag> ReadLyrics3(const std::string& path);

// Opens a regular file for reading without ever blocking (a FIFO or device
// under a lyrics name is refused); nullptr when it cannot.
FILE* OpenRegularFile(const char* path);

}  // namespace vbmp3::lyrics
