// Writes an ALSA configuration for tests and points ALSA_CONFIG_PATH at it.
// Link the CMake target `alsa_test_pcm_support` to get this header and the
// path of the qtest plugin module (QUORVEX_ALSA_TEST_PCM_PATH).
//
// Devices defined (dir = the folder passed in):
//   qtest_paced    real-time paced plugin, exclusive through dir/device.lock
//   qtest_capture  `file` PCM over qtest_paced writing dir/capture.raw
//   qtest_fast     `file` PCM over `null` writing dir/fast.raw (instant)
//   qtest_null     plain `null` (instant, nothing kept)
//   qtest_latency  paced, 1000 ms device latency, shares dir/device.lock
//   qtest_quick    paced at 4x real time, shares dir/device.lock
//   qtest_quick_capture  `file` over qtest_quick writing dir/quick.raw
//   qtest_nopause  4x real time, cannot pause, shares dir/device.lock
// Raw captures are interleaved in the format the application opened.
#pragma once

#include <cstdlib>
#include <fstream>
#include <string>

#ifndef QUORVEX_ALSA_TEST_PCM_PATH
#error "link alsa_test_pcm_support"
#endif

namespace quorvex::testing {

struct AlsaTestConfig {
    std::string dir;
    std::string confPath;
    std::string lockPath;
    std::string capturePath;       // qtest_capture
    std::string fastPath;          // qtest_fast
    std::string quickCapturePath;  // qtest_quick_capture
};

inline std::string AlsaTestPcmModule() { return QUORVEX_ALSA_TEST_PCM_PATH; }

// Writes dir/asound.conf (dir must exist) and sets ALSA_CONFIG_PATH so the
// next ALSA open in this process (and children) sees it. `extra` is appended
// verbatim for further devices.
inline AlsaTestConfig WriteAlsaTestConfig(const std::string& dir, const std::string& extra = {}) {
    AlsaTestConfig c;
    c.dir = dir;
    c.confPath = dir + "/asound.conf";
    c.lockPath = dir + "/device.lock";
    c.capturePath = dir + "/capture.raw";
    c.fastPath = dir + "/fast.raw";
    c.quickCapturePath = dir + "/quick.raw";
    std::ofstream f(c.confPath, std::ios::trunc);
    f << "pcm_type.qtest { lib \"" << AlsaTestPcmModule() << "\" }\n"
      << "pcm.qtest_paced { type qtest lock \"" << c.lockPath << "\" }\n"
      << "pcm.qtest_latency { type qtest lock \"" << c.lockPath << "\" latency_ms 1000 }\n"
      << "pcm.qtest_quick { type qtest lock \"" << c.lockPath << "\" speed 4 }\n"
      << "pcm.qtest_nopause { type qtest lock \"" << c.lockPath << "\" speed 4 pause false }\n"
      << "pcm.qtest_capture { type file slave.pcm \"qtest_paced\" file \"" << c.capturePath
      << "\" format \"raw\" }\n"
      << "pcm.qtest_quick_capture { type file slave.pcm \"qtest_quick\" file \""
      << c.quickCapturePath << "\" format \"raw\" }\n"
      << "pcm.qtest_fast { type file slave.pcm \"null\" file \"" << c.fastPath
      << "\" format \"raw\" }\n"
      << "pcm.qtest_null { type null }\n"
      << extra;
    f.close();
    std::string path = "/usr/share/alsa/alsa.conf:" + c.confPath;
    setenv("ALSA_CONFIG_PATH", path.c_str(), 1);
    return c;
}

}  // namespace quorvex::testing
