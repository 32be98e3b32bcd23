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
    char extra[128];   /* the library's own; unused by the program */
} TagInfo;

/* Information-field ("SI") record of an RMP file: 17 fields of 512 bytes.
 * 0 INAM title, 1 IART artist, 2 IPRD album, 3 ICMT comment, 4 ICRD date,
 * 5 IGNR genre, 6 ICOP copyright, 7 IENG creator, 8 ISRC source,
 * 9 ISFT software, 10 IKEY keywords, 11-16 see vbmp3_getListInfoExVB. */
typedef struct SiInfo {
    char field[17][512];
} SiInfo;

/* MPEG information record: fourteen int32_t, 56 bytes.
 * [0] version 1, 2 or 3 (=2.5); [1] layer 1-3; [2] CRC (0 none);
 * [3] private bit; [4] mode 0 stereo 1 joint 2 dual 3 mono; [5] copyright;
 * [6] original; [7] emphasis; [8]-[10] library's own; [11] file size in
 * bytes; [12] frame count; [13] length in whole seconds. */
typedef struct MpegInfo {
    int32_t value[14];
} MpegInfo;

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

#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(InputInfo) == 272, "open record");
static_assert(sizeof(TagInfo) == 652, "tag record");
static_assert(sizeof(SiInfo) == 8704, "SI record");
static_assert(sizeof(MpegInfo) == 56, "MPEG information record");
static_assert(sizeof(Lyrics3Info) == 1002, "Lyrics3 record");
static_assert(sizeof(LyricsLines) == 1040, "lyrics lines record");
static_assert(sizeof(EncodeInfo) == 16, "encoding record");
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

/* Error numbers of vbmp3_getLastErrorNo. */
#define VBMP3_ERR_NONE        0
#define VBMP3_ERR_NOT_INIT    1  /* vbmp3_init not called */
#define VBMP3_ERR_NOT_OPEN    2  /* no file open */
#define VBMP3_ERR_OPEN_FILE   3  /* file missing or unreadable */
#define VBMP3_ERR_FORMAT      4  /* not a decodable stream */
#define VBMP3_ERR_DEVICE      5  /* output device failed to open */
#define VBMP3_ERR_DEVICE_BUSY 25 /* output device in use: retry later */

/* ---- life ---- */
VBMP3_API int32_t vbmp3_init(void);
VBMP3_API int32_t vbmp3_free(void);
VBMP3_API int32_t vbmp3_close(void);
VBMP3_API int32_t vbmp3_getLastErrorNo(void);

/* ---- files and transport ---- */
VBMP3_API int32_t vbmp3_getFileType(const char* path);
VBMP3_API int32_t vbmp3_open(const char* path, InputInfo* info);
VBMP3_API int32_t vbmp3_play(void);
VBMP3_API int32_t vbmp3_stop(void);
VBMP3_API int32_t vbmp3_pause(void);
VBMP3_API int32_t vbmp3_restart(void);
VBMP3_API int32_t vbmp3_seek(int32_t sec);
VBMP3_API int32_t vbmp3_getState(int32_t* sec);

/* ---- sound shaping ---- */
VBMP3_API int32_t vbmp3_setPitch(int32_t percent);
VBMP3_API int32_t vbmp3_setStepPitch(int32_t step, int32_t base);
VBMP3_API int32_t vbmp3_setVbmp3Option(const int32_t opt[4]);
VBMP3_API int32_t vbmp3_setDecodeOption(const int32_t opt[3]);
VBMP3_API int32_t vbmp3_setEqualizer(const int32_t* bands);
VBMP3_API int32_t vbmp3_reload(void);

/* ---- analysis ---- */
VBMP3_API int32_t vbmp3_getWave(int32_t* left, int32_t* right);
VBMP3_API int32_t vbmp3_getSpectrum(int32_t* left, int32_t* right);
VBMP3_API int32_t vbmp3_setFftWindow(int32_t index);

/* ---- lyrics options (stored; used by the lyrics calls) ---- */
VBMP3_API int32_t vbmp3_setKaraokeUse(int32_t on);
VBMP3_API int32_t vbmp3_setNotTagLyricsLine(int32_t keep);
VBMP3_API int32_t vbmp3_useAtMarkTag(int32_t on);
VBMP3_API int32_t vbmp3_setSeekPlay(int32_t on);

/* ---- tags and stream information ---- */
VBMP3_API int32_t vbmp3_getTagInfo(TagInfo* tag);
VBMP3_API int32_t vbmp3_setTagInfo(const char* path, const TagInfo* tag, int32_t a, int32_t b);
VBMP3_API int32_t vbmp3_getFileInfo(const char* path, TagInfo* tag, MpegInfo* info);
VBMP3_API int32_t vbmp3_getMpegInfo(MpegInfo* info);
VBMP3_API int32_t vbmp3_getListInfoExVB(const char* path, SiInfo* si);
VBMP3_API int32_t vbmp3_setListInfoExVB(const char* path, const SiInfo* si);
VBMP3_API int32_t vbmp3_changeRmp(const char* path);
VBMP3_API int32_t vbmp3_changeMp3(const char* path);
VBMP3_API int32_t vbmp3_getGenre(int32_t number, char* name, int32_t size);

/* ---- lyrics ---- */
VBMP3_API int32_t vbmp3_clearLyrics(void);
VBMP3_API int32_t vbmp3_setLyricsFile(const char* path);
VBMP3_API int32_t vbmp3_checkTimeTag(void);
VBMP3_API int32_t vbmp3_readLyrics3Data(void);
VBMP3_API int32_t vbmp3_getFileLyrics3InfoVB(const char* path, Lyrics3Info* info, char* text,
                                             char* buf2, char* buf3);
VBMP3_API int32_t vbmp3_getLyrics2(LyricsLines* lines);

/* ---- conversion ---- */
VBMP3_API int32_t vbmp3_decodeWave(const char* dst);
VBMP3_API int32_t vbmp3_playDecodeWave(const char* dst);
VBMP3_API int32_t vbmp3_encodeOpen(const char* src, EncodeInfo* info);
VBMP3_API int32_t vbmp3_encodeStart(const char* dst);
VBMP3_API int32_t vbmp3_encodeStop(void);
VBMP3_API int32_t vbmp3_getEncodeState(int32_t* pos, int32_t* other);

#ifdef __cplusplus
}
#endif

#endif
