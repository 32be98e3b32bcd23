// dsf_tone OUT.dsf [HZ [SECONDS [TITLE [ARTIST]]]]: a DSD64 tone as a DSF file.
#include <cstdio>
#include <cstdlib>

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
    if (!quorvex::tools::WriteDsf(argv[1], t)) {
        std::fprintf(stderr, "dsf_tone: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
