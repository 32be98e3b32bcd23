// One write of a media file through the decoder library or libgogo, to be
// killed while it runs (protocol in write_helper.h):
//   write_helper_media tag|si|rmp|mp3 <file>
//   write_helper_media wave|encode|gogo <destination> <source>
// tag: the ID3v2 and ID3v1 tags of an MP3; si: the INFO fields of an RMP;
// rmp / mp3: the conversions in place; wave: decoding an MP3 to WAVE;
// encode: WAVE to MP3 by the decoder library; gogo: the same by libgogo.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "gogo.h"
#include "tests/killsafety/write_helper.h"
#include "vbmp3.h"

namespace {

void Pause() { std::this_thread::sleep_for(std::chrono::microseconds(200)); }

int Run(const std::string& kind, const char* target, const char* source) {
    killsafety::WriteReport report;
    TagInfo tag{};
    SiInfo si{};
    if (kind == "tag") {
        std::strncpy(tag.title, "書き換えたタイトル", sizeof tag.title);
        std::strncpy(tag.artist, "Kill Safety", sizeof tag.artist);
        std::strncpy(tag.album, "Album", sizeof tag.album);
        std::memcpy(tag.year, "2024", 4);
        std::strncpy(tag.comment, "written while being killed", sizeof tag.comment);
        tag.genre = 17;
    } else if (kind == "si") {
        for (int i = 0; i < 17; ++i) std::snprintf(si.field[i], sizeof si.field[i], "情報 %d", i);
    } else if (kind == "wave") {
        if (!source || vbmp3_init() != 1 || vbmp3_open(source, nullptr) != 1) return 2;
    } else if (kind == "encode") {
        if (!source || vbmp3_encodeOpen(source, nullptr) != 1) return 2;
    } else if (kind == "gogo") {
        if (!source || MPGE_initializeWorkVB() != MPGE_OK ||
            MPGE_setConfigureVB(MPGE_ITEM_INPUT, 0, source) != MPGE_OK ||
            MPGE_setConfigureVB(MPGE_ITEM_OUTPUT, 0, target) != MPGE_OK)
            return 2;
    } else if (kind != "rmp" && kind != "mp3") {
        return 2;
    }

    report.Ready();
    bool ok = false;
    if (kind == "tag") {
        ok = vbmp3_setTagInfo(target, &tag, 1, 1) != 0;
    } else if (kind == "si") {
        ok = vbmp3_setListInfoExVB(target, &si) != 0;
    } else if (kind == "rmp") {
        ok = vbmp3_changeRmp(target) != 0;
    } else if (kind == "mp3") {
        ok = vbmp3_changeMp3(target) != 0;
    } else if (kind == "wave") {
        ok = vbmp3_decodeWave(target) == 1;
        while (ok && vbmp3_getState(nullptr) == 1) Pause();
    } else if (kind == "encode") {
        int32_t percent = 0;
        ok = vbmp3_encodeStart(target) == 1;
        while (ok && vbmp3_getEncodeState(nullptr, &percent) == 1) Pause();
        ok = ok && percent == 100;
    } else if (kind == "gogo") {
        ok = MPGE_detectConfigureVB() == MPGE_OK;
        int32_t r = MPGE_OK;
        while (ok && (r = MPGE_processFrameVB()) == MPGE_OK) {
        }
        ok = ok && r == MPGE_FINISHED && MPGE_closeCoderVB() == MPGE_OK;
        MPGE_endCoderVB();
    }
    return report.Done(ok);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) return 2;
    return Run(argv[1], argv[2], argc > 3 ? argv[3] : nullptr);
}
