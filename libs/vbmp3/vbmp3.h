/* libvbmp3 — the decoder library: MPEG audio and PCM WAVE playback through
 * ALSA, tags, stream information, lyrics timing, conversion.
 *
 * Conventions for every call:
 *  - C linkage, plain C types; all integers are int32_t; strings are
 *    NUL-terminated UTF-8; paths are UTF-8 file-system paths.
 *  - Records are packed, fixed-layout structs (sizes checked below). Text
 *    fields are fixed-width byte runs; a record passed in for filling should
 *    be zero-filled by the caller, fields the library leaves alone read empty.
 *  - Calls may come in any order and state (open without init, play without
 *    open, double close); a call that cannot act fails with its documented
 *    result and never crashes.
 *  - Calls are meant for one controlling thread (the program's UI thread).
 *    They never block on audio: playback, decoding to WAVE and encoding run
 *    on the library's own threads.
 */
#ifndef QUORVEX_VBMP3_H
#define QUORVEX_VBMP3_H

#include <stdint.h>

#if defined(__GNUC__)
#define VBMP3_API __attribute__((visibility("default")))
#else
#define VBMP3_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#pragma pack(push, 1)

/* Open record, filled by vbmp3_open. 272 bytes. */
typedef struct InputInfo {
    char title[128];   /* NUL-padded; "WAVE_FORMAT_PCM" for PCM WAVE */
    char artist[128];  /* NUL-padded; empty when the file has no tag */
    int32_t reserved;  /* not used by the program */
    int32_t bitRate;   /* kbit/s; 0 for variable bit rate */
    int32_t sampleRate;/* Hz as played (after down-sampling) */
    int32_t totalSec;  /* length in whole seconds */
} InputInfo;

/* Tag record. 652 bytes. Text fields blank-padded by the program. */
typedef struct TagInfo {
    char title[128];
    char artist[128];
    char album[128];
    char year[5];
    char comment[128];
    char gap[3];       /* zero */
    int32_t genre;     /* index into vbmp3_getGenre's names; -1 none */
    char extra[128];   /* filled: the genre as the tag words it; ignored
                          when handed in; unused by the program */
} TagInfo;

/* Information-field ("SI") record of an RMP file: 17 fields of 512 bytes.
 * 0 INAM title, 1 IART artist, 2 IPRD album, 3 ICMT comment, 4 ICRD date,
 * 5 IGNR genre, 6 ICOP copyright, 7 IENG creator, 8 ISRC source,
 * 9 ISFT software, 10 IKEY keywords, 11 ISBJ subject, 12 ITCH technician,
 * 13 IMED medium, 14 ISRF source form, 15 ICMS commissioned,
 * 16 IARL archival location. */
typedef struct SiInfo {
    char field[17][512];
} SiInfo;

/* MPEG information record: fourteen int32_t, 56 bytes.
 * [0] version 1, 2 or 3 (=2.5); [1] layer 1-3; [2] CRC (0 none);
 * [3] private bit; [4] mode 0 stereo 1 joint 2 dual 3 mono; [5] copyright;
 * [6] original; [7] emphasis (all from the first audio frame's header: after
 * a Xing/Info/VBRI frame, the frame that follows it, since encoders write
 * that frame with their own mode and flags);
 * [8] average bit rate kbit/s; [9] sampling rate Hz; [10] bit 0: the
 * stream declares variable bit rate (Xing/VBRI), bit 1: [12] and [13] are
 * estimated; [11] file size in bytes; [12] audio frames (a Xing/VBRI frame
 * not counted); [13] length in whole seconds (the fraction dropped, as in
 * the open record). */
typedef struct MpegInfo {
    int32_t value[14];
} MpegInfo;

/* Audio format record of a file without an MPEG stream (PCM WAVE and the
 * formats decoded through FFmpeg), filled by vbmp3_getAudioFormat. 48 bytes. */
typedef struct AudioFormat {
    char name[16];         /* the coding, NUL-padded: "PCM", "PCM float",
                              "FLAC", "Vorbis", "Opus", "AAC", "ALAC", "APE",
                              "WavPack", "Musepack", "TTA", "AIFF", "TAK",
                              "DSD", ... */
    int32_t sampleRate;    /* Hz */
    int32_t channels;      /* 0 when not known */
    int32_t bitsPerSample; /* 0 for a lossy coding (no sample depth) */
    int32_t lengthSec;     /* whole seconds (the fraction dropped) */
    int32_t bitRate;       /* average kbit/s */
    int32_t fileSize;      /* bytes */
    int32_t reserved[2];   /* zero */
} AudioFormat;

/* Lyrics3 information record. 1002 bytes. */
typedef struct Lyrics3Info {
    char ind1[1];
    char ind2[1];
    char inf[250];
    char aut[250];
    char eal[250];
    char ear[250];
} Lyrics3Info;

/* Lyrics lines record, filled by vbmp3_getLyrics2. 1040 bytes.
 * line[5] the line sung now, line[4] the part of it already sung,
 * line[6], line[7] the one and two lines before, line[1], line[0] the one
 * and two lines after; line[2], line[3] unused. */
typedef struct LyricsLines {
    int32_t reserved[4];
    char line[8][128];
} LyricsLines;

/* Encoding record, filled by vbmp3_encodeOpen. value[3] is the source
 * length in whole seconds. */
typedef struct EncodeInfo {
    int32_t value[4];
} EncodeInfo;

/* ReplayGain values of a file, read by vbmp3_getReplayGain, measured by
 * vbmp3_analyzeLoudness, written by vbmp3_setReplayGain. 32 bytes. */
typedef struct ReplayGainInfo {
    int32_t flags;      /* VBMP3_RG_* bits: which values are set */
    int32_t trackGain;  /* hundredths of dB */
    int32_t trackPeak;  /* millionths of full scale (1000000 = 1.0) */
    int32_t albumGain;  /* hundredths of dB */
    int32_t albumPeak;  /* millionths of full scale */
    int32_t loudness;   /* measured integrated loudness, hundredths of LUFS */
    int32_t reserved[2];
} ReplayGainInfo;

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(InputInfo) == 272, "open record");
static_assert(sizeof(TagInfo) == 652, "tag record");
static_assert(sizeof(AudioFormat) == 48, "audio format record");
static_assert(sizeof(SiInfo) == 8704, "SI record");
static_assert(sizeof(MpegInfo) == 56, "MPEG information record");
static_assert(sizeof(Lyrics3Info) == 1002, "Lyrics3 record");
static_assert(sizeof(LyricsLines) == 1040, "lyrics lines record");
static_assert(sizeof(EncodeInfo) == 16, "encoding record");
static_assert(sizeof(ReplayGainInfo) == 32, "ReplayGain record");
#endif

/* vbmp3_getFileType flag bits. Plain MPEG audio carries none of
 * RMP/PCM/MPEG-in-WAVE. */
#define VBMP3_FT_WAVE_MPEG 0x01 /* RIFF WAVE carrying MPEG audio (format 0x55) */
#define VBMP3_FT_RMP       0x02 /* RIFF form "RMP3" */
#define VBMP3_FT_ID3V1     0x04 /* an ID3v1 tag at the end */
#define VBMP3_FT_RIFFINFO  0x08 /* a RIFF LIST/INFO chunk */
#define VBMP3_FT_ID3V2     0x10 /* an ID3v2 tag */
#define VBMP3_FT_LYRICS3   0x20 /* a Lyrics3 tag */
#define VBMP3_FT_PCM       0x40 /* PCM WAVE */
#define VBMP3_FT_CODED     0x80 /* another compressed format (FLAC, Ogg, Opus, MP4, ...);
                                   then of the tag bits only these two: */
#define VBMP3_FT_TAG       0x100 /* the format's own tag with a field set (Vorbis
                                    comment, MP4 atoms, APE tag, ID3v2 in AIFF);
                                    VBMP3_FT_LYRICS3 then means lyrics in that tag */

/* Error numbers of vbmp3_getLastErrorNo. */
#define VBMP3_ERR_NONE        0
#define VBMP3_ERR_NOT_INIT    1  /* vbmp3_init not called */
#define VBMP3_ERR_NOT_OPEN    2  /* no file open */
#define VBMP3_ERR_OPEN_FILE   3  /* file missing or unreadable */
#define VBMP3_ERR_FORMAT      4  /* not a decodable stream */
#define VBMP3_ERR_DEVICE      5  /* output device failed to open (or failed while playing) */
#define VBMP3_ERR_ARGUMENT    6  /* a value out of range */
#define VBMP3_ERR_WRITE       7  /* the WAVE file of a conversion could not be written */
#define VBMP3_ERR_DEVICE_BUSY 25 /* output device in use: retry later */

/* ---- life ----
 * vbmp3_init: readies the library (1). vbmp3_open and vbmp3_play fail with
 * VBMP3_ERR_NOT_INIT before it. vbmp3_free: stops, closes, back to not
 * initialised (1). vbmp3_close: stops and closes the open file (1; also with
 * nothing open). vbmp3_getLastErrorNo: the error number of the last failed
 * call (VBMP3_ERR_*); calls that succeed set 0 only where they say so
 * (init, open, play). */
VBMP3_API int32_t vbmp3_init(void);
VBMP3_API int32_t vbmp3_free(void);
VBMP3_API int32_t vbmp3_close(void);
VBMP3_API int32_t vbmp3_getLastErrorNo(void);

/* ---- files and transport ----
 * Decodable: MPEG-1, 2 and 2.5 layers I-III (CBR, VBR; ID3v2 in front,
 * ID3v1/Lyrics3/APE at the end; exact length from a LAME/Xing/VBRI header,
 * else from a scan of all frames; gapless: the LAME encoder delay and
 * padding are removed), the same inside RIFF (form "RMP3", or WAVE format
 * 0x55/0x50), PCM WAVE (8, 16, 24, 32-bit, mono or stereo, 1-384 kHz), and
 * through FFmpeg (libvbmp3_coded.so beside the library, loaded on the first
 * such file) FLAC, Ogg Vorbis, Ogg Opus, Ogg FLAC, AAC (ADTS) and AAC or
 * ALAC in MP4 (.m4a), APE, WavPack, TTA, Musepack, CAF, AIFF, TAK ("tBaK")
 * and DSD (DSF "DSD ", DSDIFF "FRM8"..."DSD "), recognised by their first
 * bytes whatever their name (VBMP3_FT_CODED): never down-sampled (DSD is
 * decoded to 24-bit PCM at 88.2 kHz), more than two channels are mixed down
 * to stereo, the bit
 * rate of the open record is the file's average.
 * Everything plays as stereo (mono on both channels) on the library's own
 * thread: 16-bit, except that sources of 24 or 32 bits (PCM WAVE, FLAC,
 * WavPack, ALAC, ...) open the device for 32-bit samples (ALSA: S32_LE, else
 * S24_3LE, else 16-bit) and reach it bit for bit while the equaliser, pitch
 * and step pitch are off (with any of them on, as 16-bit samples; decoding
 * to WAVE always gives 16 bits), to the desktop's sound
 * server (PulseAudio, or PipeWire through pipewire-pulse) when one answers,
 * else to ALSA "default" (or to the device chosen with
 * vbmp3_setOutputDevice, below); the environment variable
 * QUORVEX_ALSA_DEVICE forces ALSA and names the device.
 *
 * vbmp3_getFileType: negative when the file cannot be decoded, else
 * VBMP3_FT_* bits (the container, ORed with the tag bits).
 * vbmp3_open: closes what was open, then opens. 1: the record (may be NULL)
 * is filled: title and artist from the tag (NUL-padded, cut on a UTF-8
 * character boundary; empty without a tag; title "WAVE_FORMAT_PCM" for PCM
 * WAVE), bit rate in kbit/s (0 for variable bit rate; for PCM WAVE the data
 * rate), sampling rate as played (after down-sampling), length in whole
 * seconds (truncated). 0: error VBMP3_ERR_NOT_INIT, _OPEN_FILE (missing,
 * unreadable) or _FORMAT (not decodable).
 * vbmp3_play: plays the open file from its start (stopping a running play
 * first). 1: playing. 0: error _NOT_INIT, _NOT_OPEN, _DEVICE_BUSY (the device
 * is in use: nothing is held, retry later) or _DEVICE (any other device
 * failure).
 * vbmp3_stop: stops at once (1, also when nothing plays).
 * vbmp3_pause / vbmp3_restart: hold and resume exactly where the listener
 * was (1); 0 with _NOT_OPEN when nothing plays. Pausing twice is harmless.
 * vbmp3_seek: jumps to whole second `sec` of the playing or paused file
 * (a paused file stays paused); lands on that sample. A second at or past
 * the end ends the track. 0 with _NOT_OPEN when nothing plays (and while
 * decoding to WAVE).
 * vbmp3_getState: 1 while playing and while paused (then the paused
 * position), and while decoding to WAVE; 0 when stopped, at the end, or
 * never started. When the output failed while playing (the sound server
 * went away, also while the end was playing out) playback ends there, and
 * vbmp3_getLastErrorNo then answers VBMP3_ERR_DEVICE: not an end of the
 * track. *sec (may be NULL) gets the position in whole seconds of
 * what the listener hears now (the device's buffer is accounted for), in
 * track time (at pitch or step pitch too); after the end: where the track
 * ended; otherwise 0. */
/* ---- gapless: the file that follows ----
 * vbmp3_queueNext: opens `path` ahead as the file that follows the playing
 * (or paused) one and fills the record (may be NULL) as vbmp3_open does.
 * When the audio thread has written the current file's last sample, the
 * queued file's samples follow in the same output stream: of the same
 * sampling rate and sample class (16-bit, or deeper than 16 bits) the two
 * join sample-exact (no drain, no silence); otherwise the output is drained
 * to the end of the current file and reopened for the queued one (nothing
 * lost, a short silence between). MPEG files keep their LAME delay and
 * padding trim across the join. Pitch, step pitch, equaliser and limiter
 * carry on across it as set. The same path as the playing file may be
 * queued (it plays again from its start). The call also works once the
 * queued file's first samples are already written but not yet heard: the
 * audio thread then goes back to what is heard of the current file and
 * decodes on from there (where the device keeps no frames back, a few ms
 * around that point may be heard twice or left out), so the change still
 * acts at its end.
 * A later call replaces what was queued; path NULL drops it (1, also with
 * nothing queued). 1: queued. 0 with VBMP3_ERR_NOT_OPEN when nothing plays,
 * while decoding to WAVE, and when it comes too late (the current file's end
 * is written with nothing queued: it ends as without a queue); 0 with
 * _OPEN_FILE (missing, unreadable) or _FORMAT (not decodable). On every
 * failure nothing is queued any more (the old queue is dropped too).
 * vbmp3_seek, vbmp3_stop, vbmp3_play, vbmp3_open and vbmp3_close drop the
 * queue: a seek before the join is heard seeks within the current file
 * (so the caller may queue again). If the queued file fails to decode at
 * the boundary, the current file ends as without a queue (vbmp3_getState 0,
 * the position at its end) and the queue is dropped.
 * vbmp3_getTrackNumber: how many joins the listener has heard since the
 * last vbmp3_play (0 after play, open and close; kept by stop): +1 when the
 * first sample of the queued file is audible, by the heard position of
 * vbmp3_getState. When it rises, the queued file has become the open one
 * for every later call: vbmp3_getState's position is in its time (from 0),
 * seek, the tag and MPEG information of the open file, the lyrics calls
 * (Lyrics3 of the open file, lyrics timing), wave and spectrum refer to it;
 * nothing is queued any more. */
VBMP3_API int32_t vbmp3_queueNext(const char* path, InputInfo* info);
VBMP3_API int32_t vbmp3_getTrackNumber(void);

/* ---- spans: one track of a file that holds several (a cue sheet's) ----
 * vbmp3_openSpan and vbmp3_queueNextSpan act as vbmp3_open and
 * vbmp3_queueNext, on the part of the file from CD frame `start` (1/75 s;
 * at 44.1 kHz 588 samples) up to CD frame `end` (0 or less: to the file's
 * end). The span is the track for every later call: the record's length,
 * positions (from 0 at the span's start), seeks (a second at or past the
 * span's end ends the track) and the end; the next span of the same file
 * queued after it joins sample-exact. 0 with VBMP3_ERR_ARGUMENT when the
 * span starts before 0 or at or past the file's end, or ends before it
 * starts; otherwise the errors of vbmp3_open. */
VBMP3_API int32_t vbmp3_openSpan(const char* path, int32_t start, int32_t end, InputInfo* info);
VBMP3_API int32_t vbmp3_queueNextSpan(const char* path, int32_t start, int32_t end, InputInfo* info);

VBMP3_API int32_t vbmp3_getFileType(const char* path);
VBMP3_API int32_t vbmp3_open(const char* path, InputInfo* info);
VBMP3_API int32_t vbmp3_play(void);
VBMP3_API int32_t vbmp3_stop(void);
VBMP3_API int32_t vbmp3_pause(void);
VBMP3_API int32_t vbmp3_restart(void);
VBMP3_API int32_t vbmp3_seek(int32_t sec);
VBMP3_API int32_t vbmp3_getState(int32_t* sec);

/* ---- the output device ----
 * vbmp3_setOutputDevice: the device later plays open (the one playing stays
 * where it is; a file queued to follow without a gap starts on the new
 * device after the current one ends): NULL or "" the automatic rule above;
 * "pulse:<sink name>" a sink of the sound server; "alsa:<device>" the ALSA
 * device "default", "hw:CARD=<id>,DEV=<n>", "plughw:CARD=<id>,DEV=<n>",
 * "hw:<n>,<n>" or "plughw:<n>,<n>". QUORVEX_ALSA_DEVICE, when set, wins over
 * it. A chosen device that does not open (other than busy: then
 * _DEVICE_BUSY as ever) gives way to the automatic rule, and one lost while
 * playing (a sink removed, a card unplugged) is replaced by the automatic
 * output while the track plays on. Returns 1; 0 for an id of another form,
 * which is kept all the same and counts as a missing device.
 * vbmp3_getOutputFallbacks: how many times the chosen device was found
 * missing after it had last been found or chosen (each time the automatic
 * output took its place; further plays while it stays missing do not count
 * again). Both may be called from any thread, before vbmp3_init too. */
VBMP3_API int32_t vbmp3_setOutputDevice(const char* id);
VBMP3_API int32_t vbmp3_getOutputFallbacks(void);

/* ---- sound shaping ----
 * All return 1 when accepted and stay set for later plays. Pitch, step
 * pitch and equaliser changes during playback apply to what is rendered
 * next, without a click (a short cross-fade). Pitch and step pitch changes
 * are heard at once (as by vbmp3_reload); equaliser changes once the device
 * buffer has played, or at once after vbmp3_reload.
 * vbmp3_setPitch: speed and pitch together, 20-500 percent (100 normal),
 * by resampling. 0 with VBMP3_ERR_ARGUMENT outside the range.
 * vbmp3_setStepPitch: tempo `step` times (1 normal, 2-5 faster) with the
 * pitch kept (time stretching). `base` is not used (the program passes 5).
 * 0 with VBMP3_ERR_ARGUMENT for a step outside 1-5. Pitch and step pitch
 * combine when both are set.
 * vbmp3_setVbmp3Option: four buffer hints, stored (the program passes
 * 10,5,5,0 / 5,3,5,0 / 2,2,5,0); they do not change the sound. 0 for NULL.
 * vbmp3_setDecodeOption: opt[0] the decode quality of MPEG files opened
 * from now on: 0 full, 1 half, 2 quarter sampling rate, never below 8 kHz
 * (PCM WAVE is never down-sampled); opt[1], opt[2] stored. 0 for NULL or
 * opt[0] outside 0-2.
 * vbmp3_setEqualizer: ten gains in tenths of dB (-120..120, clamped) for
 * peaking filters at 60, 170, 310, 600, 1k, 3k, 6k, 12k, 14k, 16k Hz; the
 * filters are solved together so the response at each centre is the asked
 * gain (within a fraction of a dB); bands at or above 0.45 x the sampling
 * rate are left out. NULL switches it off. Off, or all gains 0, passes the
 * samples through bit for bit. It acts on files opened at full quality only
 * (as the program's "high quality, equaliser possible" says). There is no
 * fixed headroom: a peak limiter (ceiling -0.3 dBFS, instant attack, 80 ms
 * release) keeps boosted loud music from clipping.
 * vbmp3_reload: makes shaping changes audible at once: what the device has
 * queued beyond 40 ms is taken back and rendered again with the new
 * settings from the same track position, cross-faded (no click, nothing
 * skipped or repeated). Keeps the position and the playing or paused state.
 * Where the device cannot take frames back (ALSA I/O plugins such as
 * PulseAudio's or PipeWire's pass them on at once) the change is heard
 * after the device buffer (200 ms plus the server's latency), never twice.
 * 0 when nothing plays. */
VBMP3_API int32_t vbmp3_setPitch(int32_t percent);
VBMP3_API int32_t vbmp3_setStepPitch(int32_t step, int32_t base);
VBMP3_API int32_t vbmp3_setVbmp3Option(const int32_t opt[4]);
VBMP3_API int32_t vbmp3_setDecodeOption(const int32_t opt[3]);
VBMP3_API int32_t vbmp3_setEqualizer(const int32_t* bands);
VBMP3_API int32_t vbmp3_reload(void);

/* ---- ReplayGain ----
 * vbmp3_setReplayGainMode: the gain playback applies to each file from its
 * ReplayGain tags (vbmp3_getReplayGain), as one gain stage before the
 * equaliser: mode 0 off, 1 the track gain, 2 the album gain (the track's
 * where a file has no album gain); `preamp` (tenths of dB, -120..120) is
 * added to a file's gain, which is then lowered so that the file's peak
 * (album or track, as the gain) stays at full scale; a file without a gain
 * gets `fallback` (tenths of dB, -120..120). The peak limiter after the
 * shaping catches what a boost without a known peak would clip. Applies to
 * the playing and queued files at once (heard after the device buffer, or
 * at once after vbmp3_reload) and to every file opened later; a join
 * changes to the next file's gain. With a gain other than 0 dB a source of
 * more than 16 bits plays as 16-bit samples, as with the equaliser on.
 * Decoding to WAVE applies no gain. 1; 0 with VBMP3_ERR_ARGUMENT for a
 * value out of range (nothing changed). Default: off.
 * vbmp3_getReplayGain: the values of the file's tags: ID3v2 TXXX
 * REPLAYGAIN_* (any letter case) or RVA2 "track"/"album" frames and APE
 * items of an MPEG file (the ID3v2 tag of the stream in an RMP file, the
 * "id3 " chunk of a WAVE file), Vorbis comments, APE items, MP4 freeform
 * atoms ----:com.apple.iTunes:replaygain_*, and R128_TRACK_GAIN /
 * R128_ALBUM_GAIN of Opus (1/256 dB against -23 LUFS, read as ReplayGain's
 * -18 LUFS reference: +5 dB). Gains are read from "-6.50 dB", "+3.2 dB" or
 * "-6.5" (a decimal point only; within +-64 dB), peaks from plain numbers
 * (0..100); other texts count as missing. 1 when any value is set (record
 * filled, flags say which), else 0 (record flags 0).
 * vbmp3_setReplayGain: writes the values the record's flags name (the
 * others stay as they are) into the file's own tag kind: REPLAYGAIN_TRACK_GAIN
 * ("-6.50 dB"), _TRACK_PEAK ("0.988553"), _ALBUM_GAIN, _ALBUM_PEAK as ID3v2
 * TXXX frames (MPEG: the ID3v2 tag, version 2.4, RVA2 frames of a written
 * gain dropped; WAVE: its "id3 " chunk), Vorbis comments, APE items or MP4
 * freeform atoms; Opus gets R128_TRACK_GAIN / R128_ALBUM_GAIN and no peaks.
 * As every tag write: a new file replaces the old one, the audio bytes are
 * untouched. 1 written; 0 for no flags, an RMP file or a WAVE file carrying
 * MPEG audio, and every reason a tag write fails.
 * vbmp3_analyzeLoudness: measures `count` files (EBU R128 through
 * libebur128): integrated loudness and true peak (4x oversampled) of each;
 * trackGain = -18 LUFS - loudness. With `album` non-zero the files are one
 * album: albumGain from their loudness together, albumPeak the highest
 * track peak, set in every record. out[i] (count records) gets file i's
 * values (flags 0 for a file that does not decode, or is silent). Unlike
 * the other calls it may come from any thread and takes seconds: it opens
 * its own decoders and touches nothing the other calls use. *progress (may
 * be NULL) is kept at the part done, 0..1000 (by decoded length); a
 * non-zero *cancel (may be NULL; both read and written atomically) ends it
 * early. 1 when every file was measured, 0 when one did not decode (the
 * album values then come from the others), -1 when cancelled. */
VBMP3_API int32_t vbmp3_setReplayGainMode(int32_t mode, int32_t preamp, int32_t fallback);
VBMP3_API int32_t vbmp3_getReplayGain(const char* path, ReplayGainInfo* info);
VBMP3_API int32_t vbmp3_setReplayGain(const char* path, const ReplayGainInfo* info);
VBMP3_API int32_t vbmp3_analyzeLoudness(const char* const* paths, int32_t count, int32_t album,
                                        ReplayGainInfo* out, int32_t* progress, const int32_t* cancel);
#define VBMP3_RG_TRACK_GAIN 0x01
#define VBMP3_RG_TRACK_PEAK 0x02
#define VBMP3_RG_ALBUM_GAIN 0x04
#define VBMP3_RG_ALBUM_PEAK 0x08

/* ---- analysis ----
 * Both describe what the listener hears now (the device's latency is
 * accounted for), fill 256 entries per channel, return 1 (0 only for a NULL
 * array), never wait for the audio thread and fill zeros when nothing plays
 * (paused: the paused moment).
 * vbmp3_getWave: the 256 most recent audible samples, oldest first, scaled
 * value = sample x 100 / 32768 (a full-scale sine swings +-100).
 * vbmp3_getSpectrum: 256 bands, band 0 lowest, from a 4096-point FFT of the
 * audible samples with the chosen window. Bands are equally wide on the mel
 * scale from 30 Hz to min(16 kHz, rate/2) (at 44.1 kHz about a sixth lie
 * below 500 Hz, so the whole width moves with music). Value = the band's
 * power in dB relative to a full-scale sine, mapped -72 dB -> 0 and
 * -12 dB -> 100, clamped to 0..100 (a -20 dBFS tone reads about 87 in its
 * band, pink noise at -20 dBFS about 35 in every band; ordinary music
 * about 20..90).
 * vbmp3_setFftWindow: 0 rectangle, 1 Hanning, 2 Hamming, 3 Blackman (1);
 * other values 0, unchanged. */
VBMP3_API int32_t vbmp3_getWave(int32_t* left, int32_t* right);
VBMP3_API int32_t vbmp3_getSpectrum(int32_t* left, int32_t* right);
VBMP3_API int32_t vbmp3_setFftWindow(int32_t index);

/* ---- lyrics options (stored; used by the lyrics calls) ----
 * Each returns 1. The line options apply to lyrics read afterwards
 * (vbmp3_setLyricsFile, vbmp3_readLyrics3Data); vbmp3_setKaraokeUse applies
 * at once to vbmp3_getLyrics2.
 * Defaults: karaoke on, untagged lines dropped, at-mark lines metadata,
 * seek play on. */
/* on != 0: karaoke word tags give the sung part (line[4]); 0: ignored. */
VBMP3_API int32_t vbmp3_setKaraokeUse(int32_t on);
/* keep != 0: lines without a time tag are kept (see the format rules at
 * vbmp3_setLyricsFile); 0: dropped. */
VBMP3_API int32_t vbmp3_setNotTagLyricsLine(int32_t keep);
/* on != 0: lines beginning with '@' ("@title=...") are metadata; 0: text. */
VBMP3_API int32_t vbmp3_useAtMarkTag(int32_t on);
/* Stored for the engine (play on while seeking). */
VBMP3_API int32_t vbmp3_setSeekPlay(int32_t on);

/* ---- tags and stream information ----
 * Files are read afresh by every call (nothing is cached), so a call after a
 * write sees the written fields.
 *
 * Record texts are UTF-8. Filled fields are cut at their width in bytes on a
 * character boundary and NUL-padded. Fields handed in are read up to their
 * first NUL (or the width) with trailing blanks removed; a character cut in
 * two at the end of a field is dropped.
 *
 * Reading: ID3v2.2/2.3/2.4 (every text encoding, unsynchronisation, extended
 * headers, TYER or TDRC, genre as "(17)", "17", "Rock" or a 2.4 list) and
 * ID3v1/1.1; where both exist ID3v2 wins field by field. Legacy 8-bit text
 * (ID3v1, ID3v2 frames marked ISO-8859-1, RIFF INFO) that is not valid UTF-8
 * is read as CP932, failing that as ISO-8859-1. The tag record's genre is the
 * genre number (-1 none, or a name not in the list) and `extra` holds the
 * genre as the tag words it. In an RMP file the tag is the INFO fields (INAM
 * title, IART artist, IPRD album, ICRD year, ICMT comment, IGNR genre),
 * completed by the ID3 tags of the wrapped stream; in a WAVE file its "id3 "
 * chunk, completed by its INFO fields.
 *
 * Writing (vbmp3_setTagInfo, vbmp3_setListInfoExVB, vbmp3_changeRmp,
 * vbmp3_changeMp3): the new file is written beside the original and renamed
 * over it, keeping its permission bits; audio bytes are never changed. The
 * result is 0 and the original untouched for a missing or unreadable file, a
 * file without any write permission bit (read-only, even for root), a folder
 * that does not let a file be created, or a full disk.
 */

/* The tag of the file the engine has open (as vbmp3_getFileInfo reads it).
 * 1: filled; 0: no file open or the file has no tag (record untouched). */
VBMP3_API int32_t vbmp3_getTagInfo(TagInfo* tag);

/* Writes title, artist, album, year, comment and genre of the record into
 * the file. MPEG file: a != 0 writes the ID3v2 tag as version 2.4 (UTF-8
 * texts; every other frame of an existing tag, pictures, lyrics, replay gain,
 * is kept; an empty field removes its frame; genre -1 keeps a genre of the
 * tag's own wording and removes a numbered one); b != 0 writes the ID3v1 tag
 * (texts in CP932 where they can be, else UTF-8, each cut at its width on a
 * character boundary; genre byte 255 for -1; an ID3v1.1 track number kept).
 * A tag the call does not write stays as it was; a file without tags gets
 * them. The program passes 1, 1. RMP file: the INFO fields named above are
 * set (other INFO fields kept). WAVE file: its "id3 " chunk (ID3v2.4).
 * Non-zero on success; 0 also when a and b are both 0, for a file without
 * MPEG audio, and for an ID3v2 tag whose size points past the end of the
 * file (it is not rewritten). */
VBMP3_API int32_t vbmp3_setTagInfo(const char* path, const TagInfo* tag, int32_t a, int32_t b);

/* Tag and MPEG information of a file that need not be open (either record
 * may be NULL); made for building list rows: reads the tag and the start and
 * end of the file only. Lengths are exact from a Xing/Info/VBRI header (with
 * the LAME encoder delay and padding taken off) and from a scan of every
 * frame for streams up to 1 MiB; a longer stream without such a header is
 * estimated from its first frame's bit rate (info->value[10] bit 1 set).
 * A record is filled only when there is something for it: the tag record
 * when the file has a tag, the MPEG record when an MPEG stream is found. For
 * a file decoded through FFmpeg (VBMP3_FT_CODED) the MPEG record gets only
 * [8] average bit rate, [9] sampling rate, [10] 1, [11] file size and [13]
 * length (version and layer stay 0).
 * 1 when either was filled, else 0. */
VBMP3_API int32_t vbmp3_getFileInfo(const char* path, TagInfo* tag, MpegInfo* info);

/* MPEG information of the file the engine has open; always exact (every
 * frame is counted when there is no Xing/Info/VBRI header).
 * 1: filled; 0: no file open or no MPEG stream (PCM WAVE, other files). */
VBMP3_API int32_t vbmp3_getMpegInfo(MpegInfo* info);

/* The 17 INFO fields of a RIFF file (RMP or WAVE) into the record, ids as
 * listed at SiInfo; absent fields read empty. Non-zero for a RIFF file
 * (with or without INFO), 0 otherwise. */
VBMP3_API int32_t vbmp3_getListInfoExVB(const char* path, SiInfo* si);

/* Sets the 17 INFO fields of an RMP or WAVE file from the record: an empty
 * field removes its INFO item; INFO items with other ids are kept. Written
 * as UTF-8. Non-zero on success; 0 for other files. */
VBMP3_API int32_t vbmp3_setListInfoExVB(const char* path, const SiInfo* si);

/* MP3 to RMP in place (same name): RIFF form "RMP3" with a "data" chunk
 * holding the whole MP3 file unchanged (its ID3 tags and any Lyrics3 or APE
 * tag stay inside, the stream plays as before and nothing is lost) and a
 * LIST/INFO chunk made from the tag. Non-zero on success; 0 for a file that
 * is already RIFF or holds no MPEG stream. */
VBMP3_API int32_t vbmp3_changeRmp(const char* path);

/* RMP (or WAVE carrying MPEG audio) to MP3 in place: the "data" chunk
 * becomes the file. When the container's fields (INFO, "id3 " chunk) differ
 * from the wrapped stream's tag, they are written into its ID3v2 and ID3v1
 * tags as by vbmp3_setTagInfo(path, tag, 1, 1); otherwise the result is the
 * MP3 file that vbmp3_changeRmp wrapped, byte for byte. Non-zero on success;
 * 0 for other files. */
VBMP3_API int32_t vbmp3_changeMp3(const char* path);

/* Audio format of a file without an MPEG stream: PCM WAVE (integer or
 * floating point) and the formats decoded through FFmpeg, read from their
 * headers (TagLib's audio properties; for a format TagLib does not read, the
 * decoder's measure, channels 0). 1: filled; 0 for an MPEG stream (RMP and
 * WAVE carrying MPEG audio included: vbmp3_getMpegInfo describes them), a
 * missing or undecodable file. */
VBMP3_API int32_t vbmp3_getAudioFormat(const char* path, AudioFormat* format);

/* ---- whole texts beside the records ----
 * The records' text fields are fixed-width: the tag record's 128 bytes hold
 * 42 Japanese characters of UTF-8, the SI record's 512 bytes 170. These
 * calls carry the same fields as whole UTF-8 strings, so that an update
 * writes back every field the user did not edit exactly as it was read.
 * kind VBMP3_TEXT_TAG: field 0 title, 1 artist, 2 album, 3 year (as the tag
 * holds it, a whole date too), 4 comment; VBMP3_TEXT_SI: the 17 fields as
 * numbered at SiInfo. */
#define VBMP3_TEXT_TAG 0
#define VBMP3_TEXT_SI 1

/* One field of the file's tag (read as vbmp3_getTagInfo reads the open
 * file's, but of any file) or INFO field. text (size bytes, may be NULL
 * with size 0) gets at most size - 1 bytes of it, cut on a character
 * boundary, and a NUL. Result: the whole text's length in bytes (a result
 * of size or more says it was cut: call again with result + 1); -1 when the
 * file has no tag (TAG) or is no RIFF file (SI), or kind or field is out
 * of range (text then ""). */
VBMP3_API int32_t vbmp3_getTagText(const char* path, int32_t kind, int32_t field, char* text,
                                   int32_t size);

/* vbmp3_setTagInfo with texts[0..4] (whole NUL-terminated UTF-8 texts, as
 * numbered for VBMP3_TEXT_TAG; a NULL entry, or texts NULL, takes the
 * record's field) in place of the record's title, artist, album, year and
 * comment; the genre is the record's. ID3v2, the RMP INFO fields, a WAVE
 * file's "id3 " chunk and the tags of the FFmpeg formats get the whole
 * texts; ID3v1 is cut at its widths as by vbmp3_setTagInfo. Bytes that are
 * no UTF-8 are read as legacy text (CP932). Same results. */
VBMP3_API int32_t vbmp3_setTagText(const char* path, const TagInfo* tag, const char* const* texts,
                                   int32_t a, int32_t b);

/* vbmp3_setListInfoExVB with texts[0..16] (whole UTF-8 texts; a NULL entry,
 * or texts NULL, takes the record's field, and with si NULL too is empty).
 * Same results. */
VBMP3_API int32_t vbmp3_setListText(const char* path, const SiInfo* si, const char* const* texts);

/* ---- cover picture ----
 * The picture of the file's tag (any file, open or not): ID3v2 APIC (MPEG
 * files, the stream inside an RMP file, a WAVE file's "id3 " chunk, AIFF,
 * TTA), FLAC picture blocks and Vorbis METADATA_BLOCK_PICTURE comments (FLAC,
 * Ogg), MP4 "covr", APE "Cover Art (Front)" (APE, WavPack, Musepack). Of
 * several, the front cover (picture type 3), else the first. Pictures over
 * VBMP3_MAX_PICTURE bytes count as none.
 * vbmp3_getPicture: data (size bytes, may be NULL with size 0) gets the
 * picture's bytes when they fit; mime (mimeSize bytes, may be NULL) its type
 * as the tag names it ("image/jpeg", "image/png", ...; from the bytes when
 * the tag names none), NUL-terminated and cut to fit. Result: the picture's
 * size in bytes (a result above size: nothing was copied, call again with a
 * buffer that large); 0 when the file has no picture or cannot be read.
 * vbmp3_setPicture: every picture of the tag is replaced by data (size
 * bytes, JPEG or PNG by its first bytes, at most VBMP3_MAX_PICTURE) as the
 * front cover; data NULL or size 0 removes every picture. Every other frame,
 * block or field of the tag and the audio bytes stay as they were (MPEG and
 * RIFF files: the other ID3v2 frames byte for byte, a tag of version 2.2,
 * with unsynchronisation or an extended header is rewritten as 2.4; native
 * FLAC: the other metadata blocks byte for byte; the other formats through
 * TagLib, every other field kept). The file is replaced as by the other
 * writers. 1 on success; 0 (the file untouched) for other data, a file of no
 * tag format written here, or a failed write. */
#define VBMP3_MAX_PICTURE (16 << 20)
VBMP3_API int32_t vbmp3_getPicture(const char* path, char* data, int32_t size, char* mime,
                                   int32_t mimeSize);
VBMP3_API int32_t vbmp3_setPicture(const char* path, const char* data, int32_t size);

/* Name of genre `number` into name (NUL-terminated, cut at size - 1 bytes):
 * the ID3v1 list with the Winamp extensions (0-191), "" for 192-255.
 * 1 for 0-255; 0 (name "") for other numbers or no buffer. */
VBMP3_API int32_t vbmp3_getGenre(int32_t number, char* name, int32_t size);

/* ---- lyrics ----
 * The library holds one set of lyrics (none after vbmp3_clearLyrics) and
 * times it against the audible position of the open file.
 *
 * Text: UTF-8 (a byte-order mark is dropped), UTF-16 with a byte-order mark,
 * otherwise CP932 (Shift-JIS); the text ends at its first NUL. Lines end at
 * CR, LF or CR LF. Format rules, the same for kra, lrc and txt files and the
 * LYR field of Lyrics3:
 *  - Line time tags at the start of a line: [mm:ss], [mm:ss.x], [mm:ss.xx],
 *    [mm:ss.xxx], [mm:ss:xx] (centiseconds after ':'; minutes of any length,
 *    seconds 0-59; anything else in brackets is text). Several tags before
 *    one line give that line at each of the times.
 *  - ID tags at the start of a line, [ti:..], [ar:..], [al:..], [by:..],
 *    [length:..] or any [letters:..], are metadata; [offset:+N] shows every
 *    line N ms earlier (negative: later).
 *  - Karaoke word tags: <mm:ss.xx> anywhere in a line, and [mm:ss:xx] or
 *    [mm:ss.xx] after the line's text has begun. Each marks the time the
 *    following piece of the line begins to be sung; they are taken out of the
 *    text. A line with word tags but no line tag starts at its first word tag.
 *  - With at-mark tags on, a line whose first non-blank character is '@'
 *    ("@title=...") is metadata.
 *  - A line without a time tag is dropped, or with vbmp3_setNotTagLyricsLine
 *    on kept right after the timed line before it in the file. Blank untimed
 *    lines are always dropped; a timed empty line is kept and blanks the
 *    display at its time.
 *  - Lines are ordered by time (equal times keep file order). Lines sharing a
 *    time share the span to the next time evenly; lines sharing the last time
 *    5 s each. The last line stays current to the end of the track. */
/* Drops the held lyrics. Returns 1. */
VBMP3_API int32_t vbmp3_clearLyrics(void);
/* Reads a lyrics file (at most 4 MiB) and holds it. Non-zero when the file
 * was read and holds lyrics text, timed or not; 0 (the held lyrics
 * unchanged) when it is missing, unreadable, too big, or holds only blanks
 * and metadata. */
VBMP3_API int32_t vbmp3_setLyricsFile(const char* path);
/* Non-zero when the held lyrics carry a line or word time tag. */
VBMP3_API int32_t vbmp3_checkTimeTag(void);
/* Non-zero when the open file (vbmp3_open) has a Lyrics3 tag; its LYR field
 * then replaces the held lyrics (even when it holds no line). 0 when no file
 * is open or it has no tag; the held lyrics stay. Lyrics3 v2 ("LYRICSBEGIN",
 * fields, 6-digit size, "LYRICS200") and v1 ("LYRICSBEGIN" ... "LYRICSEND")
 * are found at the end of the file, before an ID3v1 tag and an APEv2 tag. */
VBMP3_API int32_t vbmp3_readLyrics3Data(void);
/* The Lyrics3 tag of the file at path: 2 for a v2 tag, 1 for v1, 0 for none.
 * info (may be null) gets IND's two indicator characters and the INF, AUT,
 * EAL and EAR fields (UTF-8, cut on a character boundary, NUL-padded, no
 * terminator when full). text, buf2 and buf3 (60000 bytes each, any may be
 * null) get, NUL-terminated: the LYR lyrics as stored (time stamps kept),
 * the ETT title and the IMG field. Without a tag text is set to "". */
VBMP3_API int32_t vbmp3_getFileLyrics3InfoVB(const char* path, Lyrics3Info* info, char* text,
                                             char* buf2, char* buf3);
/* Fills the lines for the audible moment (the whole record is rewritten):
 * line[5] the current line (the last whose time has come), line[4] the part
 * of it already sung (karaoke on and the line has word tags: the text up to
 * the end of the last piece whose time has come; otherwise empty),
 * line[6], line[7] the one and two lines before, line[1], line[0] the one
 * and two lines after. Before the first line only line[1] and line[0] are
 * filled (the first two lines); lines that do not exist are empty. Texts are
 * UTF-8 cut to 128 bytes on a character boundary, NUL-padded (no terminator
 * when full). reserved[0] the current line's index (-1 none), [1] the number
 * of held lines, [2] the position in ms, [3] the current line's start in ms.
 * Returns 1 when timed lyrics are held and a file is open; otherwise 0 with
 * every line empty. */
VBMP3_API int32_t vbmp3_getLyrics2(LyricsLines* lines);

/* vbmp3_getLyrics2 with the eight lines whole as well (the record's 128
 * bytes hold 42 Japanese characters): texts (size bytes) receives line[0]
 * to line[7] one after another, each followed by a NUL; a line that does
 * not fit is cut on a character boundary and the lines after it are empty.
 * line[4] is the whole sung part of line[5]. Same result and record. */
VBMP3_API int32_t vbmp3_getLyricsText(LyricsLines* lines, char* texts, int32_t size);

/* ---- conversion ----
 * vbmp3_decodeWave: decodes the open file into the PCM WAVE file `dst`
 * (16-bit, the file's channel count, the decoded rate: the quality option
 * and the equaliser apply, pitch and step pitch do not) on the library's
 * thread as fast as possible, without sound. vbmp3_playDecodeWave: the same
 * while playing it aloud at normal speed. While it runs vbmp3_getState
 * returns 1 with the progress in seconds, then 0 at the end. The file is
 * written beside `dst` and renamed onto it when done; vbmp3_stop (or close)
 * ends it early and still leaves a valid, shorter WAVE file. A failed write
 * (a full disk) ends it: vbmp3_getState returns 0 with the second reached,
 * vbmp3_getLastErrorNo _WRITE, and no file is left under `dst` (a file
 * that was there stays as it was). 1: started.
 * 0: error _NOT_INIT, _NOT_OPEN, _OPEN_FILE (`dst` cannot be created),
 * _DEVICE_BUSY or _DEVICE (playDecodeWave only). */
VBMP3_API int32_t vbmp3_decodeWave(const char* dst);
VBMP3_API int32_t vbmp3_playDecodeWave(const char* dst);
/* Encoding WAVE to MP3 with LAME on threads of the library. Sources of more
 * than about 20 s are cut into segments encoded on several cores at once
 * and joined frame-exactly (as many frames and the same length as one run).
 * Sources: RIFF WAVE, integer PCM of 8, 16, 24 or 32 bits or 32-bit float
 * (format 1, 3 or extensible), mono or stereo, 8000-48000 Hz, at least one
 * sample. A data chunk size beyond the end of the file is cut to the file.
 * Output: MPEG audio at the source's rate (a rate MPEG audio lacks, such as
 * 37800 Hz, resampled to the next one above), constant 192 kbit/s (lowered by
 * LAME to what the rate allows: at most 160 kbit/s below 32 kHz),
 * joint stereo (mono sources mono), LAME's standard quality (3), with a
 * LAME/Xing header carrying the exact length. */
/* Opens src for encoding (a running encoding is stopped first). 0 when it
 * cannot be encoded; else 1 and info (may be null) gets: value[0] sample
 * rate Hz, [1] channels, [2] bits per sample, [3] length in whole seconds
 * (rounded to the nearest). */
VBMP3_API int32_t vbmp3_encodeOpen(const char* src, EncodeInfo* info);
/* Starts encoding the opened source into dst in the background. The output
 * is written to a new file in dst's folder that replaces dst when the
 * encoding ends (also when stopped). 0 when nothing is open, an encoding is
 * running, or dst cannot be created; else 1. One start per open. */
VBMP3_API int32_t vbmp3_encodeStart(const char* dst);
/* Stops a running encoding and waits for it (a few ms): what was encoded so
 * far is finished into a playable file at dst, with its exact length.
 * Returns 1 when an encoding was stopped, else 0. */
VBMP3_API int32_t vbmp3_encodeStop(void);
/* 1 while an encoding runs; 0 once it has ended (finished, stopped or
 * failed) or when none was started. pos (may be null): whole seconds of the
 * source encoded so far; after a stop, the length of what dst holds. other
 * (may be null): percent done 0-100, -1 when the encoding failed (a write
 * error; dst is then not replaced). */
VBMP3_API int32_t vbmp3_getEncodeState(int32_t* pos, int32_t* other);

#ifdef __cplusplus
}
#endif

#endif
