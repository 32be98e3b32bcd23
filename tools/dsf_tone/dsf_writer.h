// A DSF file (DSD64: 1 bit at 2.8224 MHz, stereo) made from a tone through a
// second-order sigma-delta modulator, with an ID3v2.4 tag at its end, for
// the tests of the decoder library's DSD formats; a DSDIFF file of it too.
#pragma once

#include <string>

namespace quorvex::tools {

struct DsfTone {
    double hz = 1000;
    double amplitude = 0.5;  // of full scale; the modulator is stable to about 0.6
    double seconds = 2;
    std::string title;   // UTF-8; no tag when title and artist are empty
    std::string artist;
};

inline constexpr int kDsdRate = 2822400;

// The file's bytes.
std::string MakeDsf(const DsfTone& tone);
// The same tone as a DSDIFF file (.dff: big-endian chunks, the channels'
// bytes interleaved, first bit highest), without a tag.
std::string MakeDff(const DsfTone& tone);
// Writes them to path; false when it cannot be written.
bool WriteDsf(const std::string& path, const DsfTone& tone);

}  // namespace quorvex::tools
