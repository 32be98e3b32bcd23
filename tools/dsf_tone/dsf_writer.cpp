#include "dsf_writer.h"

#include <cmath>
#include <cstdint>
#include <fstream>
#include <vector>

namespace quorvex::tools {
namespace {

constexpr int kChannels = 2;
constexpr int kBlock = 4096;  // bytes per channel and block

void Put(std::string& out, uint64_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

// An ID3v2.4 text frame in UTF-8.
std::string TextFrame(const char* id, const std::string& text) {
    const std::string body = std::string(1, '\x03') + text;
    std::string f = id;
    const uint32_t n = static_cast<uint32_t>(body.size());
    for (int s : {21, 14, 7, 0}) f += static_cast<char>((n >> s) & 0x7F);  // synchsafe
    f += std::string(2, '\0');
    return f + body;
}

std::string Id3(const DsfTone& t) {
    std::string frames;
    if (!t.title.empty()) frames += TextFrame("TIT2", t.title);
    if (!t.artist.empty()) frames += TextFrame("TPE1", t.artist);
    if (frames.empty()) return {};
    std::string tag = "ID3";
    tag += '\x04';
    tag += '\0';
    tag += '\0';
    const uint32_t n = static_cast<uint32_t>(frames.size());
    for (int s : {21, 14, 7, 0}) tag += static_cast<char>((n >> s) & 0x7F);
    return tag + frames;
}

// The modulator's bits of one channel: second order, two integrators of
// the error and a one-bit quantiser.
std::vector<bool> Modulate(const DsfTone& t, int c, uint64_t samples) {
    constexpr double kPi = 3.14159265358979323846;
    std::vector<bool> bits(samples);
    double i1 = 0, i2 = 0, y = 0;
    for (uint64_t n = 0; n < samples; ++n) {
        const double x = t.amplitude * std::sin(2 * kPi * t.hz * static_cast<double>(n) / kDsdRate + c);
        i1 += x - y;
        i2 += i1 - y;
        y = i2 >= 0 ? 1.0 : -1.0;
        bits[n] = y > 0;
    }
    return bits;
}

void PutBig(std::string& out, uint64_t v, int bytes) {
    for (int i = bytes - 1; i >= 0; --i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint64_t Samples(const DsfTone& t) { return static_cast<uint64_t>(std::llround(t.seconds * kDsdRate)); }

}  // namespace

std::string MakeDsf(const DsfTone& t) {
    const uint64_t samples = Samples(t);
    const uint64_t bytesPerChannel = (samples + 7) / 8;
    const uint64_t blocks = (bytesPerChannel + kBlock - 1) / kBlock;
    std::string data(blocks * kBlock * kChannels, '\0');
    for (int c = 0; c < kChannels; ++c) {
        const std::vector<bool> bits = Modulate(t, c, samples);
        for (uint64_t n = 0; n < samples; ++n) {
            if (!bits[n]) continue;
            const uint64_t byte = n / 8;
            const uint64_t at = (byte / kBlock) * kBlock * kChannels + c * kBlock + byte % kBlock;
            data[at] = static_cast<char>(data[at] | (1 << (n % 8)));  // first bit lowest
        }
    }
    const std::string tag = Id3(t);
    const uint64_t dataChunk = 12 + data.size();
    const uint64_t total = 28 + 52 + dataChunk + tag.size();
    std::string out = "DSD ";
    Put(out, 28, 8);
    Put(out, total, 8);
    Put(out, tag.empty() ? 0 : 28 + 52 + dataChunk, 8);
    out += "fmt ";
    Put(out, 52, 8);
    Put(out, 1, 4);  // version
    Put(out, 0, 4);  // DSD raw
    Put(out, 2, 4);  // stereo
    Put(out, kChannels, 4);
    Put(out, kDsdRate, 4);
    Put(out, 1, 4);  // bits per sample: first bit lowest
    Put(out, samples, 8);
    Put(out, kBlock, 4);
    Put(out, 0, 4);
    out += "data";
    Put(out, dataChunk, 8);
    return out + data + tag;
}

std::string MakeDff(const DsfTone& t) {
    const uint64_t samples = Samples(t) / 8 * 8;
    std::string data(samples / 8 * kChannels, '\0');
    for (int c = 0; c < kChannels; ++c) {
        const std::vector<bool> bits = Modulate(t, c, samples);
        for (uint64_t n = 0; n < samples; ++n)
            if (bits[n]) data[(n / 8) * kChannels + c] |= static_cast<char>(0x80 >> (n % 8));  // first bit highest
    }
    std::string prop = "SND ";
    prop += "FS  ";
    PutBig(prop, 4, 8);
    PutBig(prop, kDsdRate, 4);
    prop += "CHNL";
    PutBig(prop, 2 + 4 * kChannels, 8);
    PutBig(prop, kChannels, 2);
    prop += "SLFTSRGT";
    const std::string name = "not compressed";
    prop += "CMPR";
    PutBig(prop, 4 + 1 + name.size() + 1, 8);  // padded to an even size
    prop += "DSD ";
    prop += static_cast<char>(name.size());
    prop += name + '\0';
    std::string body = "DSD ";
    body += "FVER";
    PutBig(body, 4, 8);
    PutBig(body, 0x01050000, 4);
    body += "PROP";
    PutBig(body, prop.size(), 8);
    body += prop;
    body += "DSD ";
    PutBig(body, data.size(), 8);
    body += data;
    std::string out = "FRM8";
    PutBig(out, body.size(), 8);
    return out + body;
}

bool WriteDsf(const std::string& path, const DsfTone& tone) {
    const std::string bytes = MakeDsf(tone);
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(f);
}

}  // namespace quorvex::tools
