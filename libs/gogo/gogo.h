/* libgogo — the optional MP3 encoder: PCM WAVE to MP3 with LAME, one frame
 * per call, in the caller's thread.
 *
 * Conventions: C linkage; all integers int32_t; texts NUL-terminated UTF-8
 * paths. One encoding at a time; calls are for one thread and never block
 * for longer than it takes to encode one frame (plus finishing the file).
 * Every call in any state returns its documented result and never crashes.
 * A call that runs out of memory returns its error result: setConfigure
 * MPGE_ERR_ITEM (the item unchanged), detectConfigure MPGE_ERR_ENCODER
 * (nothing left open), processFrame MPGE_ERR_ENCODER and closeCoder
 * MPGE_ERR_WRITE (the encoding is over, the destination not replaced).
 *
 * Sequence: MPGE_initializeWorkVB, MPGE_setConfigureVB for each item,
 * MPGE_detectConfigureVB, MPGE_getConfigureVB(MPGE_ITEM_FRAMES), then
 * MPGE_processFrameVB until it returns 1, then MPGE_closeCoderVB and
 * MPGE_endCoderVB. Closing before the end leaves a playable file of what was
 * encoded so far. MPGE_initializeWorkVB also discards an unfinished earlier
 * encoding (its partial output is removed).
 *
 * Sources: RIFF WAVE, integer PCM of 8, 16, 24 or 32 bits or 32-bit float,
 * mono or stereo, 8000-48000 Hz, at least one sample. The output is written
 * to a new file in the destination's folder that replaces the destination
 * when the encoding ends (or is closed early); it starts with a LAME/Xing
 * frame carrying the exact length and has no ID3 tag.
 */
#ifndef QUORVEX_GOGO_H
#define QUORVEX_GOGO_H

#include <stdint.h>

#if defined(__GNUC__)
#define GOGO_API __attribute__((visibility("default")))
#else
#define GOGO_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Configuration items of MPGE_setConfigureVB / MPGE_getConfigureVB.
 *  1 input:    text, the source WAVE path (value unused).
 *  2 output:   text, the destination MP3 path (value unused).
 *  3 mode:     0 stereo, 1 dual channel, 2 joint stereo (default), 3 mono;
 *              a mono source is always encoded mono.
 *  4 bit rate: kbit/s, 8-320 (default 128): the constant bit rate, or the
 *              minimum bit rate once a VBR quality is set. LAME lowers it
 *              to what the output rate allows (at most 160 below 32 kHz).
 *  6 output sampling rate in Hz: 8000, 11025, 12000, 16000, 22050, 24000,
 *              32000, 44100 or 48000 (default: the source's rate, or the
 *              next of these above it); other rates are resampled first.
 * 15 frames:   read only, the audio frames of the encoding, which is
 *              exactly the number of MPGE_processFrameVB calls it takes.
 * 18 VBR:      variable bit rate quality 0 (best) to 9 (smallest); -1
 *              constant bit rate (default). */
#define MPGE_ITEM_INPUT 1
#define MPGE_ITEM_OUTPUT 2
#define MPGE_ITEM_MODE 3
#define MPGE_ITEM_BITRATE 4
#define MPGE_ITEM_OUTFREQ 6
#define MPGE_ITEM_FRAMES 15
#define MPGE_ITEM_VBR 18

/* Results. */
#define MPGE_OK 0
#define MPGE_FINISHED 1    /* MPGE_processFrameVB: the last frame was written */
#define MPGE_ERR_STATE 2   /* call out of sequence (nothing configured, not initialised) */
#define MPGE_ERR_ITEM 3    /* unknown item or a value out of range */
#define MPGE_ERR_SOURCE 4  /* source missing or not an accepted WAVE */
#define MPGE_ERR_DEST 5    /* destination cannot be created */
#define MPGE_ERR_ENCODER 6 /* LAME refused the settings, or failed */
#define MPGE_ERR_WRITE 7   /* writing the destination failed (it is not replaced) */

/* Unit-state flags of MPGE_getUnitStatesVB: processor features in use. */
#define MPGE_UNIT_MMX 0x01
#define MPGE_UNIT_SSE 0x02
#define MPGE_UNIT_SSE2 0x04

/* Resets the encoder for a new encoding (items back to their defaults).
 * Returns MPGE_OK. */
GOGO_API int32_t MPGE_initializeWorkVB(void);
/* Sets an item (see above) after MPGE_initializeWorkVB and before
 * MPGE_detectConfigureVB. MPGE_OK, MPGE_ERR_ITEM, or MPGE_ERR_STATE. */
GOGO_API int32_t MPGE_setConfigureVB(int32_t item, int32_t value, const char* text);
/* Checks the items, opens the source, sets LAME up and creates the output.
 * MPGE_OK when encoding can start; else MPGE_ERR_SOURCE, _DEST, _ENCODER or
 * _STATE (nothing is left open then). */
GOGO_API int32_t MPGE_detectConfigureVB(void);
/* Current value of an item into *value (after MPGE_detectConfigureVB the
 * values in effect; MPGE_ITEM_FRAMES only then). MPGE_OK, MPGE_ERR_ITEM or
 * MPGE_ERR_STATE. */
GOGO_API int32_t MPGE_getConfigureVB(int32_t item, int32_t* value);
/* Encodes and writes one audio frame. MPGE_OK: more to come; MPGE_FINISHED:
 * that was the last, the file is complete and in place (further calls give
 * MPGE_FINISHED again); MPGE_ERR_STATE, MPGE_ERR_ENCODER or MPGE_ERR_WRITE
 * on failure (the encoding is then over and the destination not replaced). */
GOGO_API int32_t MPGE_processFrameVB(void);
/* Ends the encoding: when it is not finished, what was encoded so far is
 * completed into a playable file with its exact length and put in place.
 * MPGE_OK (also when there was nothing to close), or MPGE_ERR_WRITE. */
GOGO_API int32_t MPGE_closeCoderVB(void);
/* Releases everything; the encoder is idle until MPGE_initializeWorkVB.
 * Returns MPGE_OK. */
GOGO_API int32_t MPGE_endCoderVB(void);
/* *states = the MPGE_UNIT_* flags of this processor. MPGE_OK, or
 * MPGE_ERR_ITEM for a null pointer. */
GOGO_API int32_t MPGE_getUnitStatesVB(int32_t* states);

#ifdef __cplusplus
}
#endif

#endif
