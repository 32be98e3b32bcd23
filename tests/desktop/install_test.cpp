// The installed program: cmake --install into a temporary prefix gives a
// program that runs from its read-only folder and keeps what it writes in
// $XDG_CONFIG_HOME/quorvex; the desktop entry and the icon it installs.
#include <gtest/gtest.h>

#include <unistd.h>

#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>

#include "app/desktop_entry.h"
#include "platform/profile.h"
#include "tests/spine/real_media.h"

namespace quorvex::testing {
namespace {

constexpr char kNobody[] = "65534";

bool Command(const QString& program, const QStringList& args) { return testing::Run(program, args); }
bool Chmod(const QString& path, const QString& mode) { return Command("chmod", {"-R", mode, path}); }

QStringList FilesBelow(const QString& dir) {
    QStringList files;
    QDirIterator it(dir, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) files << it.next();
    files.sort();
    return files;
}

class Installed : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        root = new QTemporaryDir;
        prefix = root->path() + "/prefix";
        QProcess install;
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QUORVEX_TEST_CMAKE, {"--install", QUORVEX_TEST_BUILD_DIR, "--prefix", prefix});
        installed = install.waitForFinished(120000) && install.exitCode() == 0;
        installLog = install.readAll();
    }
    static void TearDownTestSuite() {
        Chmod(root->path(), "u+w");
        delete root;
    }
    void SetUp() override {
        ASSERT_TRUE(installed) << installLog.toStdString();
    }
    static QString Folder() { return prefix + "/lib/quorvex"; }

    static QTemporaryDir* root;
    static QString prefix;
    static bool installed;
    static QByteArray installLog;
};
QTemporaryDir* Installed::root = nullptr;
QString Installed::prefix;
bool Installed::installed = false;
QByteArray Installed::installLog;

TEST_F(Installed, HoldsAWholeProgramFolder) {
    for (const char* name : {"quorvex", "libvbmp3.so", "libvbmp3_coded.so", "libgogo.so",
                             "libmci.so", "libmci_midi.so",
                             "libmci_ffmpeg.so", "Quorvex.html", "sample/sample.mp3",
                             "skin/default/default.tsk", "skin/slate"}) {
        EXPECT_TRUE(QFileInfo::exists(Folder() + '/' + name)) << name;
    }
    EXPECT_EQ(QFileInfo(prefix + "/bin/quorvex").canonicalFilePath(),
              QFileInfo(Folder() + "/quorvex").canonicalFilePath());
    EXPECT_EQ(QFile::symLinkTarget(Folder() + "/Quorvex.sf2"), "/usr/share/sounds/sf2/default-GM.sf2");
    // The libraries are found beside the program, not in the build.
    QProcess ldd;
    ldd.start("ldd", {Folder() + "/quorvex"});
    ASSERT_TRUE(ldd.waitForFinished(10000));
    const QString libs = QString::fromUtf8(ldd.readAllStandardOutput());
    EXPECT_TRUE(libs.contains(Folder() + "/libmci.so")) << libs.toStdString();
    EXPECT_FALSE(libs.contains("not found")) << libs.toStdString();
}

TEST_F(Installed, DesktopEntryAndIcon) {
    const QString entry = prefix + "/share/applications/quorvex.desktop";
    if (!QStandardPaths::findExecutable("desktop-file-validate").isEmpty()) {
        QProcess validate;
        validate.setProcessChannelMode(QProcess::MergedChannels);
        validate.start("desktop-file-validate", {entry});
        ASSERT_TRUE(validate.waitForFinished(10000));
        EXPECT_EQ(validate.exitCode(), 0) << validate.readAll().toStdString();
        EXPECT_EQ(validate.readAll(), "");  // no hints either
    }
    QFile f(entry);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QMap<QString, QString> keys;
    for (const QByteArray& line : f.readAll().split('\n')) {
        const int eq = line.indexOf('=');
        if (eq > 0) keys.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    // Opening a file from a file manager plays it.
    EXPECT_EQ(keys.value("Exec"), "quorvex /p %F");
    EXPECT_EQ(keys.value("Icon"), "quorvex");
    EXPECT_EQ(keys.value("Categories"), "AudioVideo;Audio;Player;");
    for (const char* k : {"Name", "GenericName", "GenericName[ja]", "Comment", "Comment[ja]"})
        EXPECT_FALSE(keys.value(k).isEmpty()) << k;
    // What the entry offers is what the media-player interface reports.
    EXPECT_EQ(keys.value("MimeType"), app::DesktopMimeTypes().join(';') + ';');

    for (int size : {16, 22, 24, 32, 48, 64, 128, 256}) {
        const QImage icon(QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/quorvex.png").arg(prefix).arg(size));
        EXPECT_EQ(icon.size(), QSize(size, size)) << size;
        EXPECT_TRUE(icon.hasAlphaChannel());
    }
    EXPECT_TRUE(QFile::exists(prefix + "/share/icons/hicolor/scalable/apps/quorvex.svg"));
}

TEST(IconFiles, AreWhatTheToolDraws) {
    QTemporaryDir out;
    ASSERT_TRUE(Command(BinDir() + "/quorvex_icon_gen", {out.path()}));
    const QString committed = QStringLiteral(QUORVEX_TEST_SOURCE_DIR) + "/tools/desktop/icons";
    const QStringList drawn = QDir(out.path()).entryList(QDir::Files);
    EXPECT_EQ(drawn, QDir(committed).entryList(QDir::Files));
    for (const QString& name : drawn) {
        QFile a(out.path() + '/' + name), b(committed + '/' + name);
        ASSERT_TRUE(a.open(QIODevice::ReadOnly) && b.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_TRUE(a.readAll() == b.readAll()) << name.toStdString() << " differs: run quorvex_icon_gen";
    }
}

// The Debian package: its control data, its files, lintian's verdict.
TEST(DebianPackage, CarriesTheProgramAndPassesLintian) {
    if (QStandardPaths::findExecutable("dpkg-deb").isEmpty()) GTEST_SKIP() << "dpkg-deb missing";
    QTemporaryDir out;
    QProcess cpack;
    cpack.setProcessChannelMode(QProcess::MergedChannels);
    cpack.start(QUORVEX_TEST_CPACK, {"-G", "DEB", "-B", out.path(), "--config",
                                     QStringLiteral(QUORVEX_TEST_BUILD_DIR) + "/CPackConfig.cmake"});
    ASSERT_TRUE(cpack.waitForFinished(600000));
    ASSERT_EQ(cpack.exitCode(), 0) << cpack.readAll().toStdString();
    const QStringList debs = QDir(out.path()).entryList({"quorvex_*.deb"}, QDir::Files);
    ASSERT_EQ(debs.size(), 1);
    const QString deb = out.path() + '/' + debs[0];

    QProcess info;
    info.start("dpkg-deb", {"--field", deb, "Package", "Depends", "Section"});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QString control = QString::fromUtf8(info.readAllStandardOutput());
    EXPECT_TRUE(control.contains("Package: quorvex")) << control.toStdString();
    EXPECT_TRUE(control.contains("Section: sound"));
    for (const char* dep : {"libqt6widgets6", "libqt6dbus6", "libmpg123-0", "libfluidsynth3",
                            "libavformat59", "timgm6mb-soundfont | fluid-soundfont-gm"})
        EXPECT_TRUE(control.contains(dep)) << dep << " missing from " << control.toStdString();

    QProcess contents;
    contents.start("dpkg-deb", {"--contents", deb});
    ASSERT_TRUE(contents.waitForFinished(30000));
    const QString files = QString::fromUtf8(contents.readAllStandardOutput());
    for (const char* f : {"./usr/lib/quorvex/quorvex", "./usr/lib/quorvex/libvbmp3.so",
                          "./usr/lib/quorvex/libvbmp3_coded.so",
                          "./usr/lib/quorvex/libmci_midi.so", "./usr/lib/quorvex/skin/default/",
                          "./usr/bin/quorvex -> ../lib/quorvex/quorvex",
                          "./usr/lib/quorvex/Quorvex.sf2 -> ../../share/sounds/sf2/default-GM.sf2",
                          "./usr/share/applications/quorvex.desktop",
                          "./usr/share/icons/hicolor/48x48/apps/quorvex.png",
                          "./usr/share/doc/quorvex/copyright"})
        EXPECT_TRUE(files.contains(f)) << f;

    if (QStandardPaths::findExecutable("lintian").isEmpty()) return;
    QProcess lintian;
    lintian.setProcessChannelMode(QProcess::MergedChannels);
    lintian.start("lintian", {"--tag-display-limit", "0", deb});
    ASSERT_TRUE(lintian.waitForFinished(300000));
    const QString verdict = QString::fromUtf8(lintian.readAll());
    // Errors fail; of the warnings only ldconfig in the maintainer scripts
    // (CPack adds it for any library below /usr/lib) is expected.
    for (const QString& line : verdict.split('\n', Qt::SkipEmptyParts)) {
        if (line.startsWith("E: ") || (line.startsWith("W: ") && !line.contains("maintscript-calls-ldconfig")))
            ADD_FAILURE() << line.toStdString();
    }
}

// Runs the installed program as a user who may not write its folder:
// root runs it as nobody (root may write anywhere), another user with the
// folder made read-only.
class ReadOnlyFolder : public Installed {
  protected:
    void SetUp() override {
        Installed::SetUp();
        asRoot = geteuid() == 0;
        if (asRoot && QStandardPaths::findExecutable("setpriv").isEmpty())
            GTEST_SKIP() << "setpriv missing";
        ASSERT_TRUE(Chmod(root->path(), asRoot ? "a+rX" : "a-w"));
        // The user's own folders.
        user = root->path() + "/user";
        ASSERT_TRUE(QDir().mkpath(user + "/config") && QDir().mkpath(user + "/run") &&
                    QDir().mkpath(user + "/music"));
        if (asRoot) {
            ASSERT_TRUE(Command("chown", {"-R", QStringLiteral("%1:%1").arg(kNobody), user}));
        }
        ASSERT_TRUE(Command("chmod", {"-R", "u+w", user}));
        ASSERT_TRUE(Command("chmod", {"700", user + "/run"}));
        song = user + "/music/song.mp3";
        ASSERT_TRUE(MakeMp3(song, 2, "Installed", "Artist"));
        if (asRoot) Command("chown", {QStringLiteral("%1:%1").arg(kNobody), song});
        before = FilesBelow(root->path() + "/prefix");
    }
    void TearDown() override { Chmod(root->path(), "u+w"); }

    // Runs the program until it has loaded (a second), then ends it with SIGTERM.
    void RunOnce(const QStringList& args) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove("QUORVEX_HOME");
        env.remove("DBUS_SESSION_BUS_ADDRESS");
        env.insert("HOME", user);
        env.insert("XDG_CONFIG_HOME", user + "/config");
        env.insert("XDG_RUNTIME_DIR", user + "/run");
        env.insert("QT_QPA_PLATFORM", "offscreen");
        env.insert("QUORVEX_ALSA_DEVICE", "null");
        QProcess p;
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        const QString program = prefix + "/bin/quorvex";
        if (asRoot) {
            p.start("setpriv", QStringList{"--reuid", kNobody, "--regid", kNobody, "--clear-groups",
                                           program} + args);
        } else {
            p.start(program, args);
        }
        ASSERT_TRUE(p.waitForStarted(10000));
        QThread::msleep(1500);
        ASSERT_EQ(p.state(), QProcess::Running) << "the installed program ended early";
        ::kill(static_cast<pid_t>(p.processId()), SIGTERM);
        ASSERT_TRUE(p.waitForFinished(10000));
        EXPECT_EQ(p.exitCode(), 0);
    }
    QString Ini() const { return user + "/config/quorvex/Quorvex.ini"; }

    bool asRoot = false;
    QString user, song;
    QStringList before;
};

TEST_F(ReadOnlyFolder, SettingsGoToTheUserFolderAndItsSkinsComeFirst) {
    RunOnce({song});
    ASSERT_TRUE(QFile::exists(Ini()));
    EXPECT_EQ(platform::IniReadString(Ini(), "Main", "FileName", ""), song);
    EXPECT_EQ(platform::IniReadString(Ini(), "Main", "SkinName", ""),
              Folder() + "/skin/default/default.tsk");
    EXPECT_EQ(FilesBelow(root->path() + "/prefix"), before);  // nothing written there

    // A default skin of the user's own is found before the installed one.
    ASSERT_TRUE(QFile::remove(Ini()));
    const QString mine = user + "/config/quorvex/skin/default";
    ASSERT_TRUE(QDir().mkpath(user + "/config/quorvex/skin"));
    ASSERT_TRUE(Command("cp", {"-r", Folder() + "/skin/default", mine}));
    if (asRoot) {
        ASSERT_TRUE(Command("chown", {"-R", QStringLiteral("%1:%1").arg(kNobody), user}));
    }
    RunOnce({});
    EXPECT_EQ(platform::IniReadString(Ini(), "Main", "SkinName", ""), mine + "/default.tsk");
    EXPECT_EQ(FilesBelow(root->path() + "/prefix"), before);
}

}  // namespace
}  // namespace quorvex::testing
