// Where the program writes and where it finds skins: the user folder's
// rules and the skin menu over several skin folders. (A read-only program
// folder itself is run by install_test.)
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "app/display_platform.h"
#include "mainwindow/skin.h"
#include "platform/program_folder.h"

namespace quorvex::testing {
namespace {

class Env {
  public:
    Env(const char* name, const QByteArray& value) : name_(name), had_(qEnvironmentVariableIsSet(name)),
                                                     old_(qgetenv(name)) {
        value.isNull() ? qunsetenv(name) : qputenv(name, value);
    }
    ~Env() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

  private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

TEST(UserFolder, FollowsXdgConfigHome) {
    Env home("HOME", "/home/someone");
    {
        Env xdg("XDG_CONFIG_HOME", "/elsewhere/cfg/");
        EXPECT_EQ(platform::UserFolder(), "/elsewhere/cfg/quorvex");
    }
    {
        Env xdg("XDG_CONFIG_HOME", "relative/cfg");  // ignored, as the base-directory rules ask
        EXPECT_EQ(platform::UserFolder(), "/home/someone/.config/quorvex");
    }
    Env xdg("XDG_CONFIG_HOME", QByteArray());
    EXPECT_EQ(platform::UserFolder(), "/home/someone/.config/quorvex");
}

TEST(UserFolder, AWritableProgramFolderKeepsEverything) {
    QTemporaryDir folder, config;
    Env program("QUORVEX_HOME", folder.path().toUtf8());
    Env xdg("XDG_CONFIG_HOME", config.path().toUtf8());
    EXPECT_EQ(platform::WritableFolder(), folder.path());
    EXPECT_EQ(platform::WritableFile("Quorvex.ini"), folder.path() + "/Quorvex.ini");
    EXPECT_EQ(platform::SkinRoots(), QStringList{folder.path() + "/skin/"});
    EXPECT_FALSE(QDir(config.path() + "/quorvex").exists());  // nothing made there
    EXPECT_EQ(platform::SkinFolderOf("slate"), folder.path() + "/skin/slate/");
}

TEST(SkinMenu, OverSeveralFoldersEachNameOnce) {
    QTemporaryDir a, b;
    for (const char* d : {"zeta", "Alpha", "default"}) QDir(a.path()).mkpath(d);
    for (const char* d : {"alpha", "beta", "DEFAULT"}) QDir(b.path()).mkpath(d);
    EXPECT_EQ(mainwindow::SkinMenuEntries(QStringList{a.path(), b.path()}),
              QStringList({"Alpha", "beta", "zeta"}));
    EXPECT_EQ(mainwindow::SkinMenuEntries(QStringList{b.path()}), QStringList({"alpha", "beta"}));
    EXPECT_TRUE(mainwindow::SkinMenuEntries(QStringList{a.path() + "/none"}).isEmpty());
}

TEST(QtPlatform, AWaylandSessionGoesThroughXWayland) {
    struct Case {
        const char *platform, *wayland, *session, *display, *want;
    };
    const Case cases[] = {
        {"", "wayland-0", "wayland", ":0", "xcb"},
        {"", "", "wayland", ":1", "xcb"},
        {"", "wayland-0", "", ":0", "xcb"},
        {"wayland", "wayland-0", "wayland", ":0", ""},  // the user's own choice
        {"offscreen", "", "", "", ""},
        {"", "wayland-0", "wayland", "", ""},  // no XWayland: Qt chooses
        {"", "", "x11", ":0", ""},             // X already
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        const QByteArray got = app::ChooseQtPlatform([&c](const char* name) -> QByteArray {
            const QByteArray n(name);
            if (n == "QT_QPA_PLATFORM") return c.platform;
            if (n == "WAYLAND_DISPLAY") return c.wayland;
            if (n == "XDG_SESSION_TYPE") return c.session;
            if (n == "DISPLAY") return c.display;
            return {};
        });
        EXPECT_EQ(got, QByteArray(c.want)) << c.platform << "|" << c.wayland << "|" << c.session;
    }
}

}  // namespace
}  // namespace quorvex::testing
