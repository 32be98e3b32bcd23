// A player over the fakes, with a few files that exist on disk.
#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include "player/player.h"
#include "tests/fakes/fake_decoder.h"
#include "tests/fakes/fake_main_view.h"
#include "tests/fakes/fake_media_control.h"
#include "tests/spine/test_app.h"

namespace quorvex::testing {

class PlayerFixture : public ::testing::Test {
  protected:
    PlayerFixture() : player(decoder, mci, view, options) {
        TestApp();
        player.hooks().player.LetEventsRun = [this] { ++eventRuns; };
    }

    // Creates an empty file in the temporary folder; returns its path.
    QString MakeFile(const QString& name) {
        const QString path = dir.path() + '/' + name;
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        return path;
    }
    // A file the fake decoder plays.
    QString DecoderFile(const QString& name, fakes::FakeTrack track = {}) {
        const QString path = MakeFile(name);
        decoder.tracks[path] = track;
        return path;
    }
    void Load(const QString& path) {
        player.state().CurrentFile = path;
        player.LoadTrack();
    }
    void LoadAndPlay(const QString& path) {
        Load(path);
        player.PlayTrack();
    }
    int16_t State() { return player.state().PlayState; }
    QString Label(int i) { return view.labels[i]; }

    QTemporaryDir dir;
    fakes::FakeDecoder decoder;
    fakes::FakeMediaControl mci;
    fakes::FakeMainView view;
    settings::Options options;
    player::Player player;
    int eventRuns = 0;
};

}  // namespace quorvex::testing
