// Fakes of the player and the host for the main-window tests: every call
// is recorded in order in a text log.
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QStringList>
#include <QTemporaryDir>
#include <QWidget>
#include <map>
#include <memory>

#include "mainwindow/main_window_host.h"
#include "player/transport.h"

namespace quorvex::mainwindow::testing {

class FakePlayer : public player::Transport {
  public:
    int16_t PlayState() const override { return playState; }
    int16_t PitchMode() const override { return pitchMode; }
    void SetPitchMode(int16_t m) override {
        pitchMode = m;
        log << QString("PitchMode=%1").arg(m);
    }
    int16_t FileType() const override { return fileType; }
    int32_t TrackLenSec() const override { return trackLen; }
    int32_t PlayPosSec() const override { return playPos; }
    int16_t LyricsPresent() const override { return lyricsPresent; }
    void SetTrackFromList(int16_t v) override { log << QString("TrackFromList=%1").arg(v); }
    int16_t PlayMode() const override { return playMode; }
    void SetPlayMode(int16_t m) override { playMode = m; }
    bool HasTrack() const override { return true; }
    void PlayTrack() override { log << "PlayTrack"; }
    void StopTrack() override { log << "StopTrack"; }
    void TogglePause() override { log << "TogglePause"; }
    void ToggleHighPitch() override { log << "ToggleHighPitch"; }
    void ToggleLowPitch() override { log << "ToggleLowPitch"; }
    void ToggleDoubleSpeed() override { log << "ToggleDoubleSpeed"; }
    void NextTrack() override { log << "NextTrack"; }
    void PreviousTrack() override { log << "PreviousTrack"; }
    void SeekToPosition(double x, double w) override {
        log << QString("Seek %1/%2").arg(x).arg(w);
    }
    void DropFile(const QString& p, bool once) override {
        log << QString("Drop %1 %2").arg(p).arg(once);
    }
    void SetPitch(int32_t p) override { log << QString("SetPitch %1").arg(p); }
    void SetStepPitch(int32_t s, int32_t b) override {
        log << QString("SetStepPitch %1,%2").arg(s).arg(b);
    }

    int16_t playState = 0, pitchMode = 0, fileType = 3, playMode = 0, lyricsPresent = 0;
    int32_t trackLen = 0, playPos = 0;
    QStringList log;
};

class FakeHost : public MainWindowHost {
  public:
    bool TimerActive(int n) const override { return timers.count(n) && timers.at(n); }
    void SetTimerActive(int n, bool on) override { timers[n] = on; }
    bool OptionChecked(OptionControl c) const override { return checked.count(c) && checked.at(c); }
    void ClickOption(OptionControl c) override {
        log << QString("Click %1").arg(int(c));
        checked[c] = !OptionChecked(c);
    }
    void SetOptionChecked(OptionControl c, bool on) override { checked[c] = on; }
    void SetOptionEnabled(OptionControl c, bool on) override { enabled[c] = on; }
    void SelectQuality(int i) override { log << QString("Quality %1").arg(i); }
    QWidget* Window(SecondaryWindow w) const override {
        auto it = windows.find(w);
        return it == windows.end() ? nullptr : it->second.get();
    }
    void ShowModal(SecondaryWindow w) override { log << QString("Modal %1").arg(int(w)); }
    void RefreshStreamInfo() override { log << "RefreshStreamInfo"; }
    void ArrangeLyrics(bool force) override { log << QString("ArrangeLyrics %1").arg(force); }
    void SetLyricsColor(int i, QColor c) override { lyricsColour[i] = c; }
    void SetWindowOrder(QWidget* w, int16_t mode) override {
        log << QString("Order %1 %2").arg(w ? w->objectName() : "null").arg(mode);
    }
    void MinimiseToTray() override { log << "MinimiseToTray"; }
    void RestoreFromTray() override { log << "RestoreFromTray"; }
    void RemoveTrayIcon() override { log << "RemoveTrayIcon"; }
    void CriticalMessage(const QString& t) override { messages << t; }
    void OpenHelpPage(const QString& p) override { log << "Help " + p; }

    QWidget* AddWindow(SecondaryWindow w, const QString& name) {
        auto widget = std::make_unique<QWidget>();
        widget->setObjectName(name);
        QWidget* raw = widget.get();
        windows[w] = std::move(widget);
        return raw;
    }

    std::map<int, bool> timers;
    std::map<OptionControl, bool> checked, enabled;
    std::map<int, QColor> lyricsColour;
    std::map<SecondaryWindow, std::unique_ptr<QWidget>> windows;
    QStringList messages, log;
};

// A temporary program folder (QUORVEX_HOME) with helpers to write skins.
class ProgramFolderFixture {
  public:
    ProgramFolderFixture() { qputenv("QUORVEX_HOME", dir.path().toUtf8()); }
    ~ProgramFolderFixture() { qunsetenv("QUORVEX_HOME"); }
    QString Path(const QString& rel) const { return dir.path() + "/" + rel; }
    QString Write(const QString& rel, const QByteArray& bytes) const {
        const QString p = Path(rel);
        QDir().mkpath(QFileInfo(p).path());
        QFile f(p);
        f.open(QIODevice::WriteOnly | QIODevice::Truncate);
        f.write(bytes);
        return p;
    }
    QString WriteImage(const QString& rel, QSize size, QColor colour) const {
        const QString p = Path(rel);
        QDir().mkpath(QFileInfo(p).path());
        QImage img(size, QImage::Format_RGB32);
        img.fill(colour);
        img.save(p, "BMP");
        return p;
    }
    void WriteIni() const { Write("Quorvex.ini", "[Main]\r\n"); }
    // A small skin with a play button and the control panel; its .tsk path.
    QString WriteButtonSkin() const {
        WriteImage("skin/p/cmd_play1.bmp", QSize(20, 16), Qt::red);
        WriteImage("skin/p/main_panel.bmp", QSize(60, 16), Qt::green);
        return Write("skin/p/p.tsk",
                     "[Main]\nVer=4\nSize=200,100\nBox=1\n[Label]\nLabelA=0,0,100,12,8,1,1,1\n"
                     "LabelG=100,0,50,12,8,1,1,1\n[Button]\nButtonA=10,60\n[Disp]\nDispA=10,60\n");
    }
    QTemporaryDir dir;
};

}  // namespace quorvex::mainwindow::testing
