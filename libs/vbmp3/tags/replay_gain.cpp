#include "tags/replay_gain.h"

#include <mp4file.h>
#include <mpegfile.h>
#include <relativevolumeframe.h>
#include <tbytevectorstream.h>
#include <textidentificationframe.h>
#include <tfilestream.h>
#include <tpropertymap.h>
#include <wavfile.h>

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstring>
#include <vector>

#include "engine/coded_source.h"
#include "tags/bytes.h"
#include "tags/coded_tags.h"
#include "tags/file_io.h"
#include "tags/id3.h"
#include "tags/probe.h"

namespace vbmp3::tags {
namespace {

using engine::CodedFormat;

constexpr double kMaxGainDb = 64;
constexpr double kMaxPeak = 100;
constexpr double kR128Offset = 5;  // -18 LUFS reference minus R128's -23 LUFS

// The keys, in the order of the values of a ReplayGain.
constexpr const char* kKeys[4] = {"REPLAYGAIN_TRACK_GAIN", "REPLAYGAIN_TRACK_PEAK",
                                  "REPLAYGAIN_ALBUM_GAIN", "REPLAYGAIN_ALBUM_PEAK"};
constexpr const char* kMp4Prefix = "----:com.apple.iTunes:";

std::optional<double>* Slot(ReplayGain* rg, int k) {
    std::optional<double>* slots[4] = {&rg->trackGain, &rg->trackPeak, &rg->albumGain, &rg->albumPeak};
    return slots[k];
}
const std::optional<double>& Slot(const ReplayGain& rg, int k) {
    const std::optional<double>* slots[4] = {&rg.trackGain, &rg.trackPeak, &rg.albumGain, &rg.albumPeak};
    return *slots[k];
}
bool IsGain(int k) { return k % 2 == 0; }

std::string_view Trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\0')) s.remove_suffix(1);
    return s;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const auto low = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (low(a[i]) != low(b[i])) return false;
    }
    return true;
}

// A plain decimal number filling the whole text (one leading sign allowed).
std::optional<double> Number(std::string_view s) {
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::fixed);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
    return negative ? -v : v;
}

std::string Utf8(const TagLib::String& s) { return s.to8Bit(true); }

// The values from a name -> text lookup over the four keys.
template <typename Lookup>
void Fill(ReplayGain* rg, Lookup&& text) {
    for (int k = 0; k < 4; ++k) {
        if (*Slot(rg, k)) continue;
        const std::optional<std::string> t = text(kKeys[k]);
        if (!t) continue;
        *Slot(rg, k) = IsGain(k) ? ParseGainDb(*t) : ParsePeak(*t);
    }
}

void FromProperties(const TagLib::PropertyMap& m, ReplayGain* rg) {
    Fill(rg, [&m](const char* key) -> std::optional<std::string> {
        for (const auto& [name, values] : m)
            if (EqualsNoCase(Utf8(name), key) && !values.isEmpty()) return Utf8(values.front());
        return std::nullopt;
    });
}

void FromId3v2(TagLib::ID3v2::Tag* tag, ReplayGain* rg) {
    if (!tag) return;
    Fill(rg, [tag](const char* key) -> std::optional<std::string> {
        for (TagLib::ID3v2::Frame* f : tag->frameList("TXXX")) {
            auto* t = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(f);
            if (!t || !EqualsNoCase(Utf8(t->description()), key)) continue;
            const TagLib::StringList fields = t->fieldList();
            if (fields.size() >= 2) return Utf8(fields[1]);
        }
        return std::nullopt;
    });
    // RVA2 where no TXXX frame gave the value.
    for (TagLib::ID3v2::Frame* f : tag->frameList("RVA2")) {
        auto* r = dynamic_cast<TagLib::ID3v2::RelativeVolumeFrame*>(f);
        if (!r) continue;
        const std::string id = Utf8(r->identification());
        const bool album = EqualsNoCase(id, "album");
        if (!album && !EqualsNoCase(id, "track")) continue;
        const auto channels = r->channels();
        if (!channels.contains(TagLib::ID3v2::RelativeVolumeFrame::MasterVolume)) continue;
        std::optional<double>& gain = album ? rg->albumGain : rg->trackGain;
        std::optional<double>& peak = album ? rg->albumPeak : rg->trackPeak;
        if (!gain) gain = r->volumeAdjustment(TagLib::ID3v2::RelativeVolumeFrame::MasterVolume);
        const auto pv = r->peakVolume(TagLib::ID3v2::RelativeVolumeFrame::MasterVolume);
        const int bits = pv.bitsRepresentingPeak;
        if (!peak && bits >= 8 && bits <= 32 && pv.peakVolume.size() * 8 >= static_cast<unsigned>(bits)) {
            const double v = static_cast<double>(pv.peakVolume.toLongLong(true) & ((1LL << bits) - 1)) /
                             std::ldexp(1.0, bits - 1);
            if (v > 0 && v <= kMaxPeak) peak = v;
        }
    }
}

void FromMp4(TagLib::MP4::Tag* tag, ReplayGain* rg) {
    if (!tag) return;
    Fill(rg, [tag](const char* key) -> std::optional<std::string> {
        const std::string want = std::string(kMp4Prefix) + key;
        for (const auto& [name, item] : tag->itemMap()) {
            if (!EqualsNoCase(Utf8(name), want)) continue;
            const TagLib::StringList list = item.toStringList();
            if (!list.isEmpty()) return Utf8(list.front());
        }
        return std::nullopt;
    });
}

void FromOpus(const TagLib::PropertyMap& m, ReplayGain* rg) {
    for (const auto& [name, values] : m) {
        if (values.isEmpty()) continue;
        const std::string key = Utf8(name);
        if (EqualsNoCase(key, "R128_TRACK_GAIN")) rg->trackGain = ParseR128Gain(Utf8(values.front()));
        if (EqualsNoCase(key, "R128_ALBUM_GAIN")) rg->albumGain = ParseR128Gain(Utf8(values.front()));
    }
    FromProperties(m, rg);  // taggers that wrote REPLAYGAIN_* in Opus too
}

ReplayGain ReadCoded(const std::string& path, CodedFormat format) {
    ReplayGain rg;
    TagLib::FileStream stream(path.c_str(), true);
    if (!stream.isOpen()) return rg;
    auto file = OpenCodedTagFile(format, &stream);
    if (!file || !file->isValid()) return rg;
    if (format == CodedFormat::Mp4) {
        FromMp4(dynamic_cast<TagLib::MP4::File&>(*file).tag(), &rg);
    } else if (format == CodedFormat::OggOpus) {
        FromOpus(file->properties(), &rg);
    } else {
        // Vorbis comments, APE items and ID3v2 TXXX frames all come through
        // as properties of their key.
        FromProperties(file->properties(), &rg);
    }
    return rg;
}

bool GainFrame(std::string_view id) { return id == "TXXX" || id == "RVA2"; }

// The values of the ID3v2 tag at `begin` (before `end`), its TXXX and RVA2
// frames read without holding a big tag whole.
void FromId3v2At(const InputFile& in, int64_t begin, int64_t end, ReplayGain* rg) {
    const std::string tag = ReadId3v2Bounded(in, begin, end, GainFrame);
    if (tag.empty()) return;
    TagLib::ByteVectorStream stream(TagLib::ByteVector(tag.data(), static_cast<unsigned>(tag.size())));
    TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
    FromId3v2(file.ID3v2Tag(), rg);
}

// The REPLAYGAIN_* text items of the APE tag at the end of [begin, end),
// item by item (a big picture item is never read).
void FromApeAt(const InputFile& in, int64_t begin, int64_t end, ReplayGain* rg) {
    const TailLayout tail = ReadTail(in, begin, end);
    if (!tail.ape) return;
    std::vector<std::pair<std::string, std::string>> items;
    int64_t at = tail.apeItems;
    const int64_t stop = tail.apeItems + tail.apeItemsSize;
    for (int count = 0; at + 9 <= stop && count < 10000; ++count) {
        const std::string head = in.Read(at, 8 + 256);
        if (head.size() < 9) break;
        const uint32_t size = Le32(head, 0), flags = Le32(head, 4);
        const size_t nul = head.find('\0', 8);
        if (nul == std::string::npos) break;
        const std::string key = head.substr(8, nul - 8);
        const int64_t value = at + static_cast<int64_t>(nul) + 1;
        if (value + size > stop) break;
        // Text items (flag bits 1-2 clear) of a ReplayGain key, in any letter case.
        if ((flags & 0x06) == 0 && size <= 64 && EqualsNoCase(key.substr(0, 11), "replaygain_"))
            items.emplace_back(key, in.Read(value, size));
        at = value + size;
    }
    Fill(rg, [&items](const char* key) -> std::optional<std::string> {
        for (const auto& [name, text] : items)
            if (EqualsNoCase(name, key)) return text;
        return std::nullopt;
    });
}

TagLib::String Utf8Text(const std::string& s) { return TagLib::String(s, TagLib::String::UTF8); }

std::string ValueText(int k, double v) { return IsGain(k) ? GainText(v) : PeakText(v); }

// TXXX frames for the values set; RVA2 frames of a gain written are dropped
// (they would say something else).
void SetId3v2(TagLib::ID3v2::Tag* tag, const ReplayGain& v) {
    for (int k = 0; k < 4; ++k) {
        if (!Slot(v, k)) continue;
        for (TagLib::ID3v2::Frame* f : tag->frameList("TXXX")) {
            auto* t = dynamic_cast<TagLib::ID3v2::UserTextIdentificationFrame*>(f);
            if (t && EqualsNoCase(Utf8(t->description()), kKeys[k])) tag->removeFrame(t);
        }
        auto* frame = new TagLib::ID3v2::UserTextIdentificationFrame(TagLib::String::UTF8);
        frame->setDescription(kKeys[k]);
        frame->setText(Utf8Text(ValueText(k, *Slot(v, k))));
        tag->addFrame(frame);
    }
    for (TagLib::ID3v2::Frame* f : tag->frameList("RVA2")) {
        auto* r = dynamic_cast<TagLib::ID3v2::RelativeVolumeFrame*>(f);
        if (!r) continue;
        const std::string id = Utf8(r->identification());
        if ((EqualsNoCase(id, "track") && v.trackGain) || (EqualsNoCase(id, "album") && v.albumGain))
            tag->removeFrame(r);
    }
}

bool WriteMpegImage(const std::string& path, const ReplayGain& v) {
    std::string image;
    if (!ReadWholeFile(path, &image)) return false;
    const int64_t v2 = Id3v2TotalSize(std::string_view(image).substr(0, 10));
    if (v2 > static_cast<int64_t>(image.size())) return false;
    const std::string oldTag = image.substr(0, static_cast<size_t>(v2));
    TagLib::ByteVector rendered;
    if (oldTag.empty()) {
        TagLib::ID3v2::Tag t;
        SetId3v2(&t, v);
        rendered = t.render(TagLib::ID3v2::v4);
    } else {
        TagLib::ByteVectorStream stream(TagLib::ByteVector(oldTag.data(), static_cast<unsigned>(oldTag.size())));
        TagLib::MPEG::File file(&stream, TagLib::ID3v2::FrameFactory::instance(), false);
        TagLib::ID3v2::Tag* t = file.ID3v2Tag(true);
        SetId3v2(t, v);
        rendered = t->render(TagLib::ID3v2::v4);
    }
    return AtomicReplace(path, {std::string_view(rendered.data(), rendered.size()),
                                std::string_view(image).substr(static_cast<size_t>(v2))});
}

bool WriteWaveImage(const std::string& path, const ReplayGain& v) {
    std::string all;
    if (!ReadWholeFile(path, &all)) return false;
    TagLib::ByteVectorStream stream(TagLib::ByteVector(all.data(), static_cast<unsigned>(all.size())));
    TagLib::RIFF::WAV::File wav(&stream, false);
    if (!wav.isValid()) return false;
    SetId3v2(wav.ID3v2Tag(), v);
    if (!wav.save(TagLib::RIFF::WAV::File::ID3v2, TagLib::File::StripNone, TagLib::ID3v2::v4)) return false;
    const TagLib::ByteVector* out = stream.data();
    return AtomicReplace(path, {std::string_view(out->data(), out->size())});
}

bool EditCoded(TagLib::File& file, CodedFormat format, const ReplayGain& v) {
    if (format == CodedFormat::Mp4) {
        TagLib::MP4::Tag* tag = dynamic_cast<TagLib::MP4::File&>(file).tag();
        if (!tag) return false;
        for (int k = 0; k < 4; ++k) {
            if (!Slot(v, k)) continue;
            std::string key = kKeys[k];
            for (char& c : key) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
            const std::string want = std::string(kMp4Prefix) + key;
            // An atom of the same name in other letters goes.
            std::vector<TagLib::String> old;
            for (const auto& [name, item] : tag->itemMap())
                if (EqualsNoCase(Utf8(name), want)) old.push_back(name);
            for (const TagLib::String& name : old) tag->removeItem(name);
            tag->setItem(Utf8Text(want), TagLib::MP4::Item(TagLib::StringList(Utf8Text(ValueText(k, *Slot(v, k))))));
        }
        return true;
    }
    TagLib::PropertyMap m = file.properties();
    const auto put = [&m](const std::string& key, const std::string& text) {
        std::vector<TagLib::String> old;
        for (const auto& [name, values] : m)
            if (EqualsNoCase(Utf8(name), key)) old.push_back(name);
        for (const TagLib::String& name : old) m.erase(name);
        m.insert(Utf8Text(key), TagLib::StringList(Utf8Text(text)));
    };
    if (format == CodedFormat::OggOpus) {
        // Opus keeps its gains as R128 values in 1/256 dB against -23 LUFS
        // and no peaks.
        const auto q78 = [](double db) {
            const long q = std::lround((db - kR128Offset) * 256);
            return std::to_string(std::clamp(q, -32768L, 32767L));
        };
        if (v.trackGain) put("R128_TRACK_GAIN", q78(*v.trackGain));
        if (v.albumGain) put("R128_ALBUM_GAIN", q78(*v.albumGain));
    } else {
        for (int k = 0; k < 4; ++k)
            if (Slot(v, k)) put(kKeys[k], ValueText(k, *Slot(v, k)));
    }
    const TagLib::PropertyMap refused = file.setProperties(m);
    return refused.find(Utf8Text(kKeys[0])) == refused.end();
}

}  // namespace

std::optional<double> ParseGainDb(std::string_view text) {
    std::string_view s = Trim(text);
    if (s.size() >= 2 && EqualsNoCase(s.substr(s.size() - 2), "db")) s = Trim(s.substr(0, s.size() - 2));
    const std::optional<double> v = Number(s);
    if (!v || std::abs(*v) > kMaxGainDb) return std::nullopt;
    return v;
}

std::optional<double> ParsePeak(std::string_view text) {
    const std::optional<double> v = Number(Trim(text));
    if (!v || *v < 0 || *v > kMaxPeak) return std::nullopt;
    return v;
}

std::optional<double> ParseR128Gain(std::string_view text) {
    const std::string_view s = Trim(text);
    long q = 0;
    const char* begin = s.data() + (!s.empty() && s.front() == '+' ? 1 : 0);
    const auto [end, ec] = std::from_chars(begin, s.data() + s.size(), q);
    if (s.empty() || ec != std::errc() || end != s.data() + s.size() || q < -32768 || q > 32767)
        return std::nullopt;
    return static_cast<double>(q) / 256.0 + kR128Offset;
}

double PlaybackScale(const ReplayGain& rg, int mode, double preampDb, double fallbackDb) {
    if (mode != 1 && mode != 2) return 1.0;
    const bool album = mode == 2 && rg.albumGain;
    const std::optional<double> gain = album ? rg.albumGain : rg.trackGain;
    const std::optional<double> peak = album && rg.albumPeak ? rg.albumPeak : rg.trackPeak;
    if (!gain) return std::pow(10.0, fallbackDb / 20);
    double scale = std::pow(10.0, (*gain + preampDb) / 20);
    if (peak && *peak > 0) scale = std::min(scale, 1.0 / *peak);
    return scale;
}

ReplayGain FromRecord(const ReplayGainInfo& info) {
    ReplayGain rg;
    if (info.flags & VBMP3_RG_TRACK_GAIN) rg.trackGain = info.trackGain / 100.0;
    if (info.flags & VBMP3_RG_TRACK_PEAK) rg.trackPeak = info.trackPeak / 1e6;
    if (info.flags & VBMP3_RG_ALBUM_GAIN) rg.albumGain = info.albumGain / 100.0;
    if (info.flags & VBMP3_RG_ALBUM_PEAK) rg.albumPeak = info.albumPeak / 1e6;
    return rg;
}

void ToRecord(const ReplayGain& rg, ReplayGainInfo* info) {
    const int32_t loudness = info->loudness;
    std::memset(info, 0, sizeof *info);
    info->loudness = loudness;
    const auto put = [info](const std::optional<double>& v, int32_t flag, int32_t* field, double unit) {
        if (!v) return;
        info->flags |= flag;
        *field = static_cast<int32_t>(std::lround(*v * unit));
    };
    put(rg.trackGain, VBMP3_RG_TRACK_GAIN, &info->trackGain, 100);
    put(rg.trackPeak, VBMP3_RG_TRACK_PEAK, &info->trackPeak, 1e6);
    put(rg.albumGain, VBMP3_RG_ALBUM_GAIN, &info->albumGain, 100);
    put(rg.albumPeak, VBMP3_RG_ALBUM_PEAK, &info->albumPeak, 1e6);
}

std::string GainText(double db) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::round(db * 100) / 100 + 0.0,
                                 std::chars_format::fixed, 2);
    return std::string(buf, r.ptr) + " dB";
}

std::string PeakText(double peak) {
    char buf[32];
    const auto r = std::to_chars(buf, buf + sizeof buf, peak, std::chars_format::fixed, 6);
    return std::string(buf, r.ptr);
}

ReplayGain ReadReplayGain(const std::string& path) {
    const CodedFormat coded = engine::SniffCoded(path);
    if (coded != CodedFormat::None) return ReadCoded(path, coded);
    const Probe p = ProbeFile(path, kProbeFlags);
    ReplayGain rg;
    switch (p.container) {
        case Container::kMpeg: {
            InputFile in(path);
            if (!in.ok()) break;
            FromId3v2At(in, 0, in.size(), &rg);
            FromApeAt(in, 0, in.size(), &rg);  // mp3gain's place for them
            break;
        }
        case Container::kWave:
        case Container::kRmp: {
            // A WAVE file's "id3 " chunk; the ID3v2 tag of an RMP file's stream.
            const bool wave = p.container == Container::kWave;
            const RiffChunk* c = wave ? p.riff.Id3Chunk() : p.riff.Find("data");
            InputFile in(path);
            if (c && in.ok()) FromId3v2At(in, c->dataOffset, c->dataOffset + c->size, &rg);
            break;
        }
        case Container::kNone:
            break;
    }
    return rg;
}

bool WriteReplayGain(const std::string& path, const ReplayGain& v) {
    if (!v.any() || !IsWritableFile(path)) return false;
    if (engine::LooksCoded(path))
        return RewriteCodedTag(path, [&v](TagLib::File& f, CodedFormat format) { return EditCoded(f, format, v); });
    const Probe p = ProbeFile(path, kProbeStream);
    switch (p.container) {
        case Container::kMpeg:
            return p.stream.found && WriteMpegImage(path, v);
        case Container::kWave:
            // A WAVE file carrying MPEG audio keeps its tags inside the stream.
            return p.streamEnd <= p.streamBegin && WriteWaveImage(path, v);
        case Container::kRmp:
        case Container::kNone:
            break;
    }
    return false;
}

}  // namespace vbmp3::tags
