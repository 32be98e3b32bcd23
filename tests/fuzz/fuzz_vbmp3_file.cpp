// The decoder library's file calls on a hostile file: typing, the file
// information a list row reads, the SI fields, the open at the quality the
// input's length picks (with the open file's tag, MPEG information and
// Lyrics3 lyrics), and a decode of the open file to a WAVE file.
#include <time.h>

#include <cstring>
#include <string>

#include "fuzz_support.h"
#include "vbmp3.h"

using namespace quorvex;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    vbmp3_init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::WriteInput("in.mp3", data, size);
    vbmp3_getFileType(path.c_str());

    TagInfo tag;
    MpegInfo mpeg;
    std::memset(&tag, 0, sizeof tag);
    std::memset(&mpeg, 0, sizeof mpeg);
    vbmp3_getFileInfo(path.c_str(), &tag, &mpeg);
    static SiInfo si;
    vbmp3_getListInfoExVB(path.c_str(), &si);

    const int32_t options[3] = {static_cast<int32_t>(size % 3), 0, 0};
    vbmp3_setDecodeOption(options);
    InputInfo info;
    if (vbmp3_open(path.c_str(), &info)) {
        std::memset(&tag, 0, sizeof tag);
        vbmp3_getTagInfo(&tag);
        vbmp3_getMpegInfo(&mpeg);
        vbmp3_readLyrics3Data();
        const std::string wave = fuzz::ScratchDir() + "out.wav";
        if (vbmp3_decodeWave(wave.c_str())) {
            const timespec pause{0, 200000};
            while (vbmp3_getState(nullptr)) nanosleep(&pause, nullptr);
        }
        vbmp3_close();
    }
    vbmp3_clearLyrics();
    return 0;
}
