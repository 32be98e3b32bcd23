// C entry points of the playback engine.
#include "engine.h"

using vbmp3::engine::Engine;

extern "C" {

int32_t vbmp3_init(void) { return Engine::instance().init(); }
int32_t vbmp3_free(void) { return Engine::instance().freeAll(); }
int32_t vbmp3_close(void) { return Engine::instance().close(); }
int32_t vbmp3_getLastErrorNo(void) { return Engine::instance().lastError(); }
int32_t vbmp3_getFileType(const char* path) { return Engine::instance().fileType(path); }
int32_t vbmp3_open(const char* path, InputInfo* info) { return Engine::instance().open(path, info); }
int32_t vbmp3_play(void) { return Engine::instance().play(); }
int32_t vbmp3_stop(void) { return Engine::instance().stop(); }
int32_t vbmp3_pause(void) { return Engine::instance().pause(); }
int32_t vbmp3_restart(void) { return Engine::instance().restart(); }
int32_t vbmp3_seek(int32_t sec) { return Engine::instance().seek(sec); }
int32_t vbmp3_getState(int32_t* sec) { return Engine::instance().state(sec); }
int32_t vbmp3_setPitch(int32_t percent) { return Engine::instance().setPitch(percent); }
int32_t vbmp3_setStepPitch(int32_t step, int32_t base) { return Engine::instance().setStepPitch(step, base); }
int32_t vbmp3_setVbmp3Option(const int32_t opt[4]) { return Engine::instance().setVbmp3Option(opt); }
int32_t vbmp3_setDecodeOption(const int32_t opt[3]) { return Engine::instance().setDecodeOption(opt); }
int32_t vbmp3_setEqualizer(const int32_t* bands) { return Engine::instance().setEqualizer(bands); }
int32_t vbmp3_reload(void) { return Engine::instance().reload(); }
int32_t vbmp3_getWave(int32_t* left, int32_t* right) { return Engine::instance().wave(left, right); }
int32_t vbmp3_getSpectrum(int32_t* left, int32_t* right) { return Engine::instance().spectrum(left, right); }
int32_t vbmp3_setFftWindow(int32_t index) { return Engine::instance().setFftWindow(index); }
int32_t vbmp3_decodeWave(const char* dst) { return Engine::instance().decodeWave(dst, false); }
int32_t vbmp3_playDecodeWave(const char* dst) { return Engine::instance().decodeWave(dst, true); }

}  // extern "C"
