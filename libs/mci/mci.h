/* libmci: the media control interface of Quorvex.
 *
 * One call, mciSendString, takes a command text and answers with a result
 * number and, for status queries, a reply text. It plays MIDI files
 * (FluidSynth), WMA and any other audio file FFmpeg reads (WAVE in any
 * coding, Ogg, FLAC, ...), and CD audio (libcdio: drives and .cue/.bin
 * images). Sound goes to the device chosen with mciSetOutputDevice, else
 * to the desktop's sound server when one answers, else to ALSA "default";
 * QUORVEX_ALSA_DEVICE, when set, forces ALSA and names the device.
 *
 * Commands (words are case-insensitive, separated by blanks; <n> is a
 * decimal number that may carry leading blanks, e.g. "from  1000"):
 *
 *   open "<path>" [type sequencer] alias <name>
 *       Opens a device under <name>. The path is everything between the
 *       first and the last double quote of the command, so no character of
 *       the path (quotes and blanks included) can change the command; only
 *       the text after the last quote holds keywords.
 *       "type sequencer" requires a MIDI file (SMF or RIFF RMID). Without a
 *       type, the device is chosen from the path:
 *         <drive>/TrackNN.cda  CD audio track NN of <drive>, where <drive> is
 *                              a CD device path (/dev/sr0) or a .cue image;
 *         a MIDI file          the sequencer (by content);
 *         anything else        the FFmpeg player (WMA, WAVE, ...).
 *       The device starts stopped at position 0 with time format ms.
 *   set <name> time format ms         (also "milliseconds"; the only time
 *                                     format, in force from the open)
 *   status <name> length              total length in ms; for CD audio the
 *                                     length of the disc's audio
 *   status <name> length track <n>    CD: length of track n in ms
 *   status <name> position            current position in ms; for CD audio
 *                                     from the start of the disc
 *   status <name> position track <n>  CD: start of track n in ms from the
 *                                     start of the disc
 *   status <name> mode                "playing", "paused", "stopped", or
 *                                     "not ready" after playback failed
 *                                     (output lost, unreadable disc)
 *   play <name> [from <n>]            plays from the current position or
 *                                     from n ms (a seek; also from pause);
 *                                     CD audio plays on to the end of the
 *                                     disc's audio
 *   pause <name>                      pauses, keeping the output device
 *   stop <name>                       stops and releases the output device;
 *                                     the position stays where it was
 *   close <name>                      stops and closes the device
 *
 * CD positions are in ms from the first sector of the disc (LSN 0):
 * ms = sector * 1000 / 75, rounded down. "play from <n>" on CD audio starts
 * at the first sector whose position is not below n - 13 ms, i.e. at the
 * sector a "status ... position track" reply names.
 *
 * At the end of the media the mode turns "stopped", the position stays at
 * the end and the output device is released. After a failure during play
 * ("not ready") "play" tries again and "stop" returns to "stopped".
 *
 * Playback runs on a thread of its own: no command waits for audio beyond
 * stopping that thread, which finishes the block it is writing (about
 * 25 ms; a CD drive retrying a bad sector can take longer). "play" opens
 * the output device itself, so a busy device is answered at once (337).
 *
 * Replies: status queries write decimal numbers or the mode word; every
 * other command writes an empty text. The reply is NUL-terminated and cut
 * to replySize - 1 bytes; with reply NULL or replySize <= 0 nothing is
 * written. On an error the reply is left empty.
 *
 * Threads: mciSendString may be called from any thread; calls are
 * serialised.
 */
#ifndef QUORVEX_MCI_H
#define QUORVEX_MCI_H

#include <stdint.h>

#if defined(__GNUC__)
#define QUORVEX_MCI_API __attribute__((visibility("default")))
#else
#define QUORVEX_MCI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Result numbers. 0 is success. */
enum {
    MCI_OK = 0,
    /* An unknown keyword, an unknown device type, or text after the end. */
    MCI_ERR_UNRECOGNIZED_KEYWORD = 259,
    /* The first word is not a command we know. */
    MCI_ERR_UNRECOGNIZED_COMMAND = 261,
    /* play: the output device failed to open (other than busy), or the
     * medium could not be positioned. */
    MCI_ERR_HARDWARE = 262,
    /* The alias names no open device. */
    MCI_ERR_INVALID_DEVICE_NAME = 263,
    /* Out of memory or no synthesizer could be created. */
    MCI_ERR_OUT_OF_MEMORY = 264,
    /* No General MIDI soundfont was found (see soundfont search below). */
    MCI_ERR_CANNOT_LOAD_DRIVER = 266,
    /* The command text is NULL or blank. */
    MCI_ERR_MISSING_COMMAND_STRING = 267,
    /* A number is not a decimal number or does not fit in 32 bits. */
    MCI_ERR_BAD_INTEGER = 270,
    /* A keyword needs a value that is missing ("from", "track", "alias",
     * "type", "time format"). */
    MCI_ERR_MISSING_PARAMETER = 273,
    /* The query does not apply to this device ("track" on a file). */
    MCI_ERR_UNSUPPORTED_FUNCTION = 274,
    /* The file does not exist, or the CD track is not on the disc. */
    MCI_ERR_FILE_NOT_FOUND = 275,
    /* The CD drive holds no readable disc. */
    MCI_ERR_DEVICE_NOT_READY = 276,
    /* A position beyond the end, or a track number not on the disc. */
    MCI_ERR_OUTOFRANGE = 282,
    /* The alias is already open. */
    MCI_ERR_DUPLICATE_ALIAS = 289,
    /* open without an alias; any other command without a device name. */
    MCI_ERR_MISSING_DEVICE_NAME = 292,
    /* A time format other than milliseconds. */
    MCI_ERR_BAD_TIME_FORMAT = 293,
    /* open: the path has no closing double quote. */
    MCI_ERR_NO_CLOSING_QUOTE = 294,
    /* The file exists but cannot be played (not MIDI for type sequencer,
     * no audio stream, undecodable). */
    MCI_ERR_INVALID_FILE = 296,
    /* open: the path is not given in double quotes, or it is empty. */
    MCI_ERR_FILENAME_REQUIRED = 304,
    /* play: the output device is busy (another program holds it). */
    MCI_ERR_DEVICE_BUSY = 337
};

/* Sends one command; see above. Returns 0 or a result number. */
QUORVEX_MCI_API int32_t mciSendString(const char* command, char* reply, int32_t replySize);

/* The open command with its path and alias passed as data, not as command
 * text: any path a file may have (quotes, blanks, keywords) names that file.
 * Opens path under alias as 'open "<path>" [type sequencer] alias <alias>'
 * would (sequencer non-zero: "type sequencer"). The alias is one word
 * (no blanks, not empty). Returns 0 or a result number. */
QUORVEX_MCI_API int32_t mciOpenFile(const char* path, int32_t sequencer, const char* alias);

/* The output device later plays open ("play" of a stopped device; one that
 * plays or is paused keeps its output): NULL or "" the automatic rule;
 * "pulse:<sink name>" a sink of the sound server; "alsa:<device>" the ALSA
 * device "default", "hw:CARD=<id>,DEV=<n>", "plughw:CARD=<id>,DEV=<n>",
 * "hw:<n>,<n>" or "plughw:<n>,<n>". A chosen device that does not open
 * (other than busy: 337 as ever) gives way to the automatic rule; one lost
 * while playing is replaced by the automatic output while the media plays
 * on. Returns 0; MCI_ERR_UNRECOGNIZED_KEYWORD for an id of another form,
 * which is kept all the same and counts as a missing device. */
QUORVEX_MCI_API int32_t mciSetOutputDevice(const char* id);

/* How many times the chosen device was found missing after it had last been
 * found or chosen (each time the automatic output took its place; further
 * plays while it stays missing do not count again). */
QUORVEX_MCI_API int32_t mciGetOutputFallbacks(void);

#ifdef __cplusplus
}
#endif

/* Soundfont search for MIDI, first found wins:
 *   1. "Quorvex.sf2" in the program folder, then the first other *.sf2 there
 *      (by name); the program folder is $QUORVEX_HOME when set, else the
 *      folder holding libmci.so (the build links Quorvex.sf2 there to
 *      Debian's default-GM.sf2);
 *   2. /usr/share/sounds/sf2/default-GM.sf2 (Debian's default GM link);
 *   3. /usr/share/sounds/sf2/TimGM6mb.sf2 (timgm6mb-soundfont). */

#endif
