/* A stand-in decoder library for tests that exports only a few calls. */
#include <stdint.h>

__attribute__((visibility("default"))) int32_t vbmp3_init(void) { return 7; }
__attribute__((visibility("default"))) int32_t vbmp3_getFileType(const char* path) {
    return path && path[0] == '/' ? 0x40 : -1;
}
