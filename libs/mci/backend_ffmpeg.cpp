// libmci_ffmpeg.so: everything else FFmpeg reads, for libmci.so.
#include "backends.h"
#include "ffmpeg_source.h"
#include "mci.h"

extern "C" __attribute__((visibility("default"))) int quorvex_mci_ffmpeg_create(const char* path,
                                                                             quorvex::mci::Source** out) {
    try {
        std::unique_ptr<quorvex::mci::Source> s;
        const int r = quorvex::mci::FfmpegSource::create(path, s);
        *out = s.release();
        return r;
    } catch (const std::bad_alloc&) {
        return MCI_ERR_OUT_OF_MEMORY;
    }
}
