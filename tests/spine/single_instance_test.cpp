// The single-instance lock and its private folder: what a dead start or
// another local user may leave in the way.
#include "platform/single_instance.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <functional>

namespace quorvex::testing {
namespace {

// Points the runtime folder at a fresh temporary folder (XDG_RUNTIME_DIR
// unset: the fallback under TMPDIR) for one scope.
struct NoRuntimeDir {
    QTemporaryDir tmp;
    QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR");
    QByteArray oldTmp = qgetenv("TMPDIR");
    NoRuntimeDir() {
        qunsetenv("XDG_RUNTIME_DIR");
        qputenv("TMPDIR", tmp.path().toUtf8());
    }
    ~NoRuntimeDir() {
        qputenv("XDG_RUNTIME_DIR", oldRuntime);
        qputenv("TMPDIR", oldTmp);
    }
    QString folder() const { return QStringLiteral("%1/quorvex-%2").arg(tmp.path()).arg(getuid()); }
};

mode_t ModeOf(const QString& path) {
    struct stat st{};
    return ::lstat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

TEST(SingleInstance, AnEmptyLockFileLeftByADeadStartIsFree) {
    NoRuntimeDir env;
    QTemporaryDir home;
    platform::SingleInstance first(home.path());
    ASSERT_FALSE(first.lockPath().isEmpty());
    QFile left(first.lockPath());
    ASSERT_TRUE(left.open(QIODevice::WriteOnly));  // empty, held by nobody
    left.close();
    EXPECT_TRUE(first.tryAcquire());
    platform::SingleInstance second(home.path());
    EXPECT_FALSE(second.tryAcquire());  // a live holder is seen
    EXPECT_EQ(ModeOf(env.folder()), 0700u);
    EXPECT_TRUE(second.socketPath().startsWith(env.folder() + '/'));
}

// A lock file that cannot be made (here a folder in its place; a full disk
// alike) never keeps the program from starting: it runs as the only copy.
TEST(SingleInstance, NoLockToBeHadStillStarts) {
    NoRuntimeDir env;
    QTemporaryDir home;
    platform::SingleInstance probe(home.path());
    ASSERT_TRUE(QDir().mkpath(probe.lockPath()));
    platform::SingleInstance instance(home.path());
    EXPECT_TRUE(instance.tryAcquire());
    EXPECT_TRUE(instance.socketPath().isEmpty());
}

// Without XDG_RUNTIME_DIR the folder in /tmp has a predictable name: what
// someone else put there first is never used.
TEST(SingleInstance, AFolderMadeByAnotherIsNeverTrusted) {
    struct Case {
        const char* name;
        std::function<bool(const QString& folder, const QString& elsewhere)> prepare;
        bool usable;  // taken as the private folder (narrowed to 0700)
    };
    const Case cases[] = {
        {"a link to another folder",
         [](const QString& f, const QString& e) { return QFile::link(e, f); }, false},
        {"a plain file", [](const QString& f, const QString&) {
             QFile file(f);
             return file.open(QIODevice::WriteOnly);
         }, false},
        {"another user's folder", [](const QString& f, const QString&) {
             return geteuid() == 0 && QDir().mkdir(f) &&
                    ::chown(QFile::encodeName(f).constData(), 65534, 65534) == 0;
         }, false},
        {"our folder open to all",
         [](const QString& f, const QString&) {
             return QDir().mkdir(f) && ::chmod(QFile::encodeName(f).constData(), 0777) == 0;
         }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        NoRuntimeDir env;
        QTemporaryDir elsewhere;
        if (!c.prepare(env.folder(), elsewhere.path())) {
            ASSERT_NE(geteuid(), 0u);  // only the chown case may not be set up
            continue;
        }
        QTemporaryDir home;
        platform::SingleInstance instance(home.path());
        EXPECT_TRUE(instance.tryAcquire());  // runs, as the only copy if need be
        EXPECT_EQ(!instance.socketPath().isEmpty(), c.usable);
        EXPECT_TRUE(QDir(elsewhere.path()).isEmpty(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System));
        if (c.usable) {
            EXPECT_EQ(ModeOf(env.folder()), 0700u);
        }
    }
}

}  // namespace
}  // namespace quorvex::testing
