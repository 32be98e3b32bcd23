// C entry points of the playback engine.
#include "c_guard.h"
#include "engine.h"
#include "output.h"

using vbmp3::engine::Engine;
using vbmp3::Guard;

extern "C" {

int32_t vbmp3_init(void) { return Guard(0, [&] { return Engine::instance().init(); }); }
int32_t vbmp3_free(void) { return Guard(0, [&] { return Engine::instance().freeAll(); }); }
int32_t vbmp3_close(void) { return Guard(0, [&] { return Engine::instance().close(); }); }
int32_t vbmp3_getLastErrorNo(void) { return Guard(0, [&] { return Engine::instance().lastError(); }); }
int32_t vbmp3_getFileType(const char* path) { return Guard(-1, [&] { return Engine::instance().fileType(path); }); }
int32_t vbmp3_open(const char* path, InputInfo* info) { return Guard(0, [&] { return Engine::instance().open(path, info); }); }
int32_t vbmp3_queueNext(const char* path, InputInfo* info) { return Guard(0, [&] { return Engine::instance().queueNext(path, info); }); }
int32_t vbmp3_openSpan(const char* path, int32_t start, int32_t end, InputInfo* info) { return Guard(0, [&] { return Engine::instance().open(path, info, vbmp3::engine::Span{start, end}); }); }
int32_t vbmp3_queueNextSpan(const char* path, int32_t start, int32_t end, InputInfo* info) { return Guard(0, [&] { return Engine::instance().queueNext(path, info, vbmp3::engine::Span{start, end}); }); }
int32_t vbmp3_getTrackNumber(void) { return Guard(0, [&] { return Engine::instance().trackNumber(); }); }
int32_t vbmp3_play(void) { return Guard(0, [&] { return Engine::instance().play(); }); }
int32_t vbmp3_stop(void) { return Guard(0, [&] { return Engine::instance().stop(); }); }
int32_t vbmp3_pause(void) { return Guard(0, [&] { return Engine::instance().pause(); }); }
int32_t vbmp3_restart(void) { return Guard(0, [&] { return Engine::instance().restart(); }); }
int32_t vbmp3_seek(int32_t sec) { return Guard(0, [&] { return Engine::instance().seek(sec); }); }
int32_t vbmp3_getState(int32_t* sec) { return Guard(0, [&] { return Engine::instance().state(sec); }); }
int32_t vbmp3_setPitch(int32_t percent) { return Guard(0, [&] { return Engine::instance().setPitch(percent); }); }
int32_t vbmp3_setStepPitch(int32_t step, int32_t base) { return Guard(0, [&] { return Engine::instance().setStepPitch(step, base); }); }
int32_t vbmp3_setVbmp3Option(const int32_t opt[4]) { return Guard(0, [&] { return Engine::instance().setVbmp3Option(opt); }); }
int32_t vbmp3_setDecodeOption(const int32_t opt[3]) { return Guard(0, [&] { return Engine::instance().setDecodeOption(opt); }); }
int32_t vbmp3_setEqualizer(const int32_t* bands) { return Guard(0, [&] { return Engine::instance().setEqualizer(bands); }); }
int32_t vbmp3_reload(void) { return Guard(0, [&] { return Engine::instance().reload(); }); }
int32_t vbmp3_getWave(int32_t* left, int32_t* right) { return Guard(0, [&] { return Engine::instance().wave(left, right); }); }
int32_t vbmp3_getSpectrum(int32_t* left, int32_t* right) { return Guard(0, [&] { return Engine::instance().spectrum(left, right); }); }
int32_t vbmp3_setFftWindow(int32_t index) { return Guard(0, [&] { return Engine::instance().setFftWindow(index); }); }
int32_t vbmp3_setOutputDevice(const char* id) {
    return Guard(0, [&] { return quorvex::audio::SetChosenDevice(id ? id : "") ? 1 : 0; });
}
int32_t vbmp3_getOutputFallbacks(void) {
    return Guard(0, [&] { return static_cast<int32_t>(quorvex::audio::ChosenDeviceFallbacks()); });
}
int32_t vbmp3_setReplayGainMode(int32_t mode, int32_t preamp, int32_t fallback) { return Guard(0, [&] { return Engine::instance().setReplayGainMode(mode, preamp, fallback); }); }
int32_t vbmp3_decodeWave(const char* dst) { return Guard(0, [&] { return Engine::instance().decodeWave(dst, false); }); }
int32_t vbmp3_playDecodeWave(const char* dst) { return Guard(0, [&] { return Engine::instance().decodeWave(dst, true); }); }

}  // extern "C"
