// dsf_tone OUT.dsf [HZ [SECONDS [TITLE [ARTIST]]]]: a DSD64 tone as a DSF
// file (a DSDIFF file, untagged, when OUT ends in .dff).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

#include "dsf_writer.h"

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: dsf_tone OUT.dsf [HZ [SECONDS [TITLE [ARTIST]]]]\n");
        return 2;
    }
    quorvex::tools::DsfTone t;
    if (argc > 2) t.hz = std::atof(argv[2]);
    if (argc > 3) t.seconds = std::atof(argv[3]);
    if (argc > 4) t.title = argv[4];
    if (argc > 5) t.artist = argv[5];
    if (!(t.hz > 0 && t.hz < 40000 && t.seconds > 0 && t.seconds <= 600)) {
        std::fprintf(stderr, "dsf_tone: the tone is 0-40000 Hz for 0-600 s\n");
        return 2;
    }
    const size_t len = std::strlen(argv[1]);
    if (len > 4 && std::strcmp(argv[1] + len - 4, ".dff") == 0) {
        const std::string bytes = quorvex::tools::MakeDff(t);
        std::ofstream f(argv[1], std::ios::binary | std::ios::trunc);
        f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        if (f) return 0;
        std::fprintf(stderr, "dsf_tone: cannot write %s\n", argv[1]);
        return 1;
    }
    if (!quorvex::tools::WriteDsf(argv[1], t)) {
        std::fprintf(stderr, "dsf_tone: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
