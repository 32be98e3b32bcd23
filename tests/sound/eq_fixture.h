// A player over the fake engines with the option handlers and the
// equaliser's rules installed, and a decoder that keeps every table it is
// handed.
#pragma once

#include <array>
#include <optional>
#include <vector>

#include "platform/random_source.h"
#include "player/player.h"
#include "settings/option_handlers.h"
#include "sound/equalizer.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/spine/test_app.h"

namespace quorvex::testing {

using Bands = std::array<int32_t, 10>;

class TableDecoder : public fakes::FakeDecoder {
  public:
    // nullopt: switched off.
    std::vector<std::optional<Bands>> tables;
    int32_t setEqualizer(const int32_t* bands) override {
        if (bands) {
            Bands b;
            std::copy(bands, bands + 10, b.begin());
            tables.push_back(b);
        } else {
            tables.push_back(std::nullopt);
        }
        return FakeDecoder::setEqualizer(bands);
    }
    void Forget() {
        tables.clear();
        calls.clear();
    }
};

class EqFixture {
  protected:
    EqFixture() : player(decoder, mci, view, options) {
        TestApp();
        settings::InstallOptionHandlers(player);
        const Bands presets[5] = {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
                                  {20, 50, 0, -20, 30, 10, -20, 50, 30, 10},
                                  {-30, 0, 40, 0, 0, -30, 60, 40, 0, -30},
                                  {-20, -40, 0, 0, -20, 40, 50, 10, 40, 20},
                                  {-70, -20, -30, 40, -20, 30, -30, 0, -50, -70}};
        for (int p = 0; p < 5; ++p)
            for (int j = 0; j < 10; ++j) player.shared().EqPreset[p][j] = presets[p][j];
        eq.emplace(player, random);
    }
    Bands Sliders() const {
        Bands v;
        for (int j = 0; j < 10; ++j) v[j] = options.FormGra.VScroll[j].value();
        return v;
    }
    settings::EqualizerWindow& gra() { return options.FormGra; }

    TableDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player;
    platform::RandomSource random;
    std::optional<sound::Equalizer> eq;
};

}  // namespace quorvex::testing
