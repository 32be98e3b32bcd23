#include "convert/converter_binding.h"

#include <QPointer>

#include "convert/converter.h"
#include "convert/form_conv.h"
#include "platform/skin_icons.h"
#include "platform/window_placement.h"

namespace quorvex::convert {

namespace {

struct Attached {
    Attached(player::Player& player, platform::Shell& shell) : converter(player, shell) {}
    Converter converter;
    std::unique_ptr<platform::Encoder> encoder;
    QPointer<FormConv> window;  // while shown
};

}  // namespace

void AttachConverter(player::Hooks& hooks, player::Player& player, platform::Shell& shell,
                     QWidget& parent,
                     std::function<std::unique_ptr<platform::Encoder>()> loadEncoder) {
    auto a = std::make_shared<Attached>(player, shell);
    hooks.startup.DisableMp3Encoding = [a] { a->converter.setGogoAvailable(false); };
    hooks.startup.QueryEncoderUnits = [a, load = std::move(loadEncoder)] {
        a->encoder = load ? load() : nullptr;
        a->converter.setEncoder(a->encoder.get());
        if (!a->encoder) return;
        int32_t states = 0;
        a->encoder->getUnitStates(&states);  // asked once; the answer is not used
    };
    hooks.ticks.EncodeProgress = [a] { a->converter.EncodeProgressTick(); };
    QObject::connect(&player, &player::Player::conversionDecoded, &parent,
                     [a] { a->converter.DecodingDone(); });
    player::AddModal(hooks.windows, player::SecondaryWindow::Converter, [a, &parent] {
        if (a->window) return;
        FormConv form(a->converter, &parent);
        form.setWindowIcon(platform::WindowIcon(platform::IconGlyph::Converter, form.palette()));
        a->window = &form;
        // Beside the main window rather than over its display.
        platform::PlaceFirstTime(form, parent);
        form.exec();
    });
    player::AddStep(hooks.shutdown.HideSecondaryWindows, [a] {
        if (a->window) a->window->Unload();
    });
}

}  // namespace quorvex::convert
