#include "tags/audio_format.h"

#include <aifffile.h>
#include <apefile.h>
#include <flacfile.h>
#include <mp4file.h>
#include <mpcfile.h>
#include <oggflacfile.h>
#include <opusfile.h>
#include <tfilestream.h>
#include <trueaudiofile.h>
#include <vorbisfile.h>
#include <wavfile.h>
#include <wavpackfile.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>

#include "engine/coded_source.h"
#include "internal.h"
#include "tags/file_io.h"
#include "tags/riff.h"
#include "text/text_codec.h"

namespace vbmp3::tags {
namespace {

using engine::CodedFormat;

struct Opened {
    std::unique_ptr<TagLib::File> file;
    std::string name;
    int bits = 0;
};

template <typename File>
Opened Open(TagLib::IOStream* s, const char* name) {
    Opened o;
    auto f = std::make_unique<File>(s, true);
    if (f->isValid() && f->audioProperties()) o.bits = f->audioProperties()->bitsPerSample();
    o.file = std::move(f);
    o.name = name;
    return o;
}

template <typename File>
Opened OpenWithoutDepth(TagLib::IOStream* s, const char* name) {
    Opened o;
    o.file = std::make_unique<File>(s, true);
    o.name = name;
    return o;
}

Opened OpenFlac(TagLib::IOStream* s) {
    Opened o;
    auto f = std::make_unique<TagLib::FLAC::File>(s, TagLib::ID3v2::FrameFactory::instance(), true);
    if (f->isValid() && f->audioProperties()) o.bits = f->audioProperties()->bitsPerSample();
    o.file = std::move(f);
    o.name = "FLAC";
    return o;
}

Opened OpenMp4(TagLib::IOStream* s) {
    Opened o = Open<TagLib::MP4::File>(s, "AAC");
    auto* mp4 = static_cast<TagLib::MP4::File*>(o.file.get());
    if (mp4->isValid() && mp4->audioProperties() &&
        mp4->audioProperties()->codec() == TagLib::MP4::Properties::ALAC)
        o.name = "ALAC";
    else
        o.bits = 0;  // a lossy coding has no sample depth
    return o;
}

Opened OpenCodedFile(CodedFormat format, TagLib::IOStream* s) {
    switch (format) {
        case CodedFormat::Flac:
            return OpenFlac(s);
        case CodedFormat::OggVorbis:
            return OpenWithoutDepth<TagLib::Ogg::Vorbis::File>(s, "Vorbis");
        case CodedFormat::OggOpus:
            return OpenWithoutDepth<TagLib::Ogg::Opus::File>(s, "Opus");
        case CodedFormat::OggFlac:
            return OpenWithoutDepth<TagLib::Ogg::FLAC::File>(s, "FLAC");
        case CodedFormat::Mp4:
            return OpenMp4(s);
        case CodedFormat::Ape:
            return Open<TagLib::APE::File>(s, "APE");
        case CodedFormat::WavPack:
            return Open<TagLib::WavPack::File>(s, "WavPack");
        case CodedFormat::Musepack:
            return OpenWithoutDepth<TagLib::MPC::File>(s, "Musepack");
        case CodedFormat::Tta:
            return Open<TagLib::TrueAudio::File>(s, "TTA");
        case CodedFormat::Aiff:
            return Open<TagLib::RIFF::AIFF::File>(s, "AIFF");
        default:
            return {};
    }
}

// The names of the formats TagLib does not read.
const char* CodedName(CodedFormat format) {
    switch (format) {
        case CodedFormat::OggOther:
            return "Ogg";
        case CodedFormat::Caf:
            return "CAF";
        case CodedFormat::Aac:
            return "AAC";
        case CodedFormat::Tak:
            return "TAK";
        case CodedFormat::Dsf:
        case CodedFormat::Dff:
            return "DSD";
        default:
            return "";
    }
}

int32_t Clamp32(int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, 0, INT32_MAX)); }

}  // namespace

bool ReadAudioFormat(const std::string& path, AudioFormat* out) {
    InputFile input(path);
    if (!input.ok()) return false;
    const int64_t size = input.size();
    const CodedFormat coded = engine::SniffCoded(path);
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return false;
    Opened o;
    if (coded != CodedFormat::None) {
        o = OpenCodedFile(coded, &stream);
    } else {
        const RiffLayout riff = ReadRiff(input);
        // PCM (integer or floating point, plain or extensible) only: a WAVE
        // file carrying MPEG audio has its MPEG information.
        const int f = riff.waveFormat;
        if (riff.form != "WAVE" || (f != 1 && f != 3 && f != 0xFFFE)) return false;
        o = Open<TagLib::RIFF::WAV::File>(&stream, f == 3 ? "PCM float" : "PCM");
    }
    AudioFormat a;
    std::memset(&a, 0, sizeof a);
    a.fileSize = Clamp32(size);
    if (o.file && o.file->isValid() && o.file->audioProperties()) {
        const TagLib::AudioProperties* p = o.file->audioProperties();
        a.sampleRate = Clamp32(p->sampleRate());
        a.channels = Clamp32(p->channels());
        a.bitsPerSample = Clamp32(o.bits);
        a.lengthSec = Clamp32(p->lengthInMilliseconds() / 1000);
        a.bitRate = Clamp32(p->bitrate());
    } else if (coded != CodedFormat::None) {
        // No audio properties from TagLib: the decoder's measure of the stream.
        MpegInfo m{};
        if (!internal::CodedStreamInfo(path, &m)) return false;
        a.bitRate = m.value[8];
        a.sampleRate = m.value[9];
        a.lengthSec = m.value[13];
        if (o.name.empty()) o.name = CodedName(coded);
    } else {
        return false;
    }
    text::FillField(a.name, sizeof a.name, o.name);
    *out = a;
    return true;
}

}  // namespace vbmp3::tags
