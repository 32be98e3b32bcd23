// MPEG audio frame headers and stream measurement (frame count, length).
#pragma once

#include <cstdint>
#include <string_view>

namespace vbmp3::tags {

class InputFile;

struct FrameHeader {
    int version = 0;  // 1, 2, or 3 for 2.5
    int layer = 0;    // 1-3
    int crc = 0;      // 1 when the frame carries a CRC
    int priv = 0, mode = 0, modeExt = 0, copyright = 0, original = 0, emphasis = 0;
    int bitrate = 0;     // kbit/s
    int sampleRate = 0;  // Hz
    int length = 0;      // bytes, header included
    int samples = 0;     // samples per channel in the frame
};

// Parses the 4 header bytes at p; false for anything not a valid header
// (free-format bit rate and reserved values included).
bool ParseFrameHeader(const unsigned char* p, FrameHeader* h);

enum class Measure {
    kFast,   // exact from a Xing/Info/VBRI header; a frame scan only for small
             // streams; otherwise estimated from the first frame's bit rate
    kExact,  // exact: Xing/Info/VBRI header, else a scan of every frame
};

struct StreamInfo {
    bool found = false;
    FrameHeader first;        // with a Xing/Info/VBRI frame, its channel mode and
                              // flags are those of the first audio frame after it
    int64_t firstOffset = 0;  // file offset of the first frame
    int64_t frames = 0;       // audio frames (a Xing/VBRI frame not counted)
    int64_t lengthMs = 0;
    int averageKbps = 0;
    bool vbr = false;        // the stream declares itself variable bit rate
    bool estimated = false;  // length and frames estimated from the bit rate
};

// Measures the MPEG stream held in [begin, end) of the file. ID3v2 tags at
// the start and ID3v1, Lyrics3 and APE tags at the end are skipped, as is
// junk before the first frame. `head` optionally holds the file bytes from
// `begin` on (saves a read).
StreamInfo MeasureStream(const InputFile& file, int64_t begin, int64_t end, Measure measure,
                         std::string_view head = {});

// Streams up to this size are scanned frame by frame even by kFast.
inline constexpr int64_t kFastScanLimit = 1 << 20;

}  // namespace vbmp3::tags
