// Engine call sequences the engine tests share.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "vbmp3.h"

namespace fixtures {

// Waits until the engine reports the end; false on timeout.
inline bool WaitEnd(double seconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < until) {
        if (vbmp3_getState(nullptr) == 0) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// Initialised, with pitch, step pitch, equaliser and quality at their defaults.
inline void ResetEngine() {
    vbmp3_init();
    vbmp3_setPitch(100);
    vbmp3_setStepPitch(1, 5);
    vbmp3_setEqualizer(nullptr);
    const int32_t full[3] = {0, 0, 24000};
    vbmp3_setDecodeOption(full);
}

// Plays a file to the end into the instant capture device "qtest_fast",
// whose capture file is `fastPath`; the frames it captured.
inline std::vector<int16_t> PlayFastInto(const std::string& file, const std::string& fastPath,
                                         InputInfo* info = nullptr) {
    InputInfo local;
    setenv("QUORVEX_ALSA_DEVICE", "qtest_fast", 1);
    EXPECT_EQ(vbmp3_open(file.c_str(), info ? info : &local), 1) << file;
    EXPECT_EQ(vbmp3_play(), 1);
    EXPECT_TRUE(WaitEnd(20));
    vbmp3_stop();
    return ReadRaw(fastPath);
}

}  // namespace fixtures
