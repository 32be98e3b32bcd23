// The Lyrics3 reader (v1 and v2 at the end of an MPEG file): the tag's
// fields through the C API and its lyrics held as the open file's.
#include <string>
#include <vector>

#include "fuzz_support.h"
#include "lyrics/lyrics3_reader.h"
#include "lyrics_seams.h"
#include "vbmp3.h"

using namespace quorvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static std::vector<char> text(60000), ett(60000), img(60000);
    const std::string path = fuzz::WriteInput("song.mp3", data, size);
    Lyrics3Info info;
    const int32_t version =
        vbmp3_getFileLyrics3InfoVB(path.c_str(), &info, text.data(), ett.data(), img.data());
    if (version < 0 || version > 2) fuzz::Fail("Lyrics3 version out of range");
    for (const std::vector<char>* b : {&text, &ett, &img}) {
        if (version != 0 && b->back() != '\0') fuzz::Fail("buffer without its terminator");
    }
    fuzz::SetOpenPath(path);
    fuzz::SetAudibleMs(2000);
    if (vbmp3_readLyrics3Data()) {
        LyricsLines lines;
        vbmp3_getLyrics2(&lines);
    }
    vbmp3_clearLyrics();
    return 0;
}
