// The preview tools' start over the real decoder: the output folder from
// the one argument, and libvbmp3.so from beside the executable, initialised.
#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QString>
#include <cstdio>
#include <memory>

#include "platform/vbmp3_decoder.h"

namespace quorvex::shots {

// The folder named by the only argument, made if missing; empty (after a
// usage line) when the arguments are wrong.
inline QString OutputFolder(int argc, char** argv, const char* tool) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUT_DIR\n", tool);
        return {};
    }
    const QString out = QString::fromLocal8Bit(argv[1]);
    QDir().mkpath(out);
    return out;
}

// The decoder beside the executable, initialised; null (after the reason)
// when it cannot be loaded.
inline std::unique_ptr<platform::Vbmp3Decoder> LoadDecoder(const char* tool) {
    QString why;
    auto decoder =
        platform::Vbmp3Decoder::Load(QCoreApplication::applicationDirPath() + "/libvbmp3.so", &why);
    if (!decoder) {
        std::fprintf(stderr, "%s: %s\n", tool, qPrintable(why));
        return nullptr;
    }
    decoder->init();
    return decoder;
}

}  // namespace quorvex::shots
