// The settings file: ReadSettings on the input as Quorvex.ini, over the
// program's own objects (the decoder library, the media control, the plain
// main window, the option handlers); then written, and that file read and
// written over a copy of itself, as the next starts and exits do. From the
// second exit on nothing changes (the first restart may still cut a value
// the first exit wrote longer than the reader's width: an equaliser entry
// with a long preset name).
#include <QApplication>
#include <QByteArray>
#include <QFile>
#include <memory>
#include <string>

#include "fuzz_support.h"
#include "mainwindow/plain_main_window.h"
#include "platform/mci_media_control.h"
#include "platform/vbmp3_decoder.h"
#include "player/player.h"
#include "settings/option_handlers.h"
#include "settings/settings_file.h"

using namespace quorvex;

namespace {

struct Program {
    std::unique_ptr<platform::Vbmp3Decoder> decoder;
    platform::MciMediaControl mci;
    std::unique_ptr<mainwindow::PlainMainWindow> view;
    settings::Options options;
    std::unique_ptr<player::Player> player;
};

Program* program = nullptr;

void Quiet(QtMsgType, const QMessageLogContext&, const QString&) {}

QByteArray Contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

}  // namespace

// libvbmp3 and libmci each hold their own hidden copy of the audio output;
// ASan's check by name takes the two for one definition.
extern "C" const char* __asan_default_options() { return "detect_odr_violation=0"; }

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    qInstallMessageHandler(Quiet);
    new QApplication(*argc, *argv);
    program = new Program;
    program->decoder = platform::Vbmp3Decoder::Load(QStringLiteral(QUORVEX_FUZZ_VBMP3));
    if (!program->decoder) fuzz::Fail("cannot load the decoder library");
    program->view = std::make_unique<mainwindow::PlainMainWindow>();
    program->player = std::make_unique<player::Player>(*program->decoder, program->mci,
                                                       *program->view, program->options);
    settings::InstallOptionHandlers(*program->player);
    program->decoder->init();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    player::Player& p = *program->player;
    const QString ini = QString::fromStdString(fuzz::WriteInput("Quorvex.ini", data, size));
    QString exits[3];
    QString last = ini;
    for (int i = 0; i < 3; ++i) {
        exits[i] = QString::fromStdString(fuzz::ScratchDir() + "exit" + std::to_string(i) + ".ini");
        QFile::remove(exits[i]);
        if (i > 0 && !QFile::copy(last, exits[i])) fuzz::Fail("cannot copy the written settings");
        settings::ReadSettings(p, last);
        settings::WriteSettings(p, exits[i]);
        last = exits[i];
    }
    if (Contents(exits[1]) != Contents(exits[2])) fuzz::Fail("written settings read back differently");
    return 0;
}
