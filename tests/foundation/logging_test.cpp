// The program's log categories: quiet for debug and info unless
// QUORVEX_LOG or QT_LOGGING_RULES asks; a QUORVEX_LOG word never becomes
// a rule of its own.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <cstdio>
#include <cstdlib>

#include "platform/log.h"
#include "settings/log.h"

namespace quorvex::testing {
namespace {

QUORVEX_LOGGING_CATEGORY(lcProbe, "quorvex.probe")

struct Levels {
    bool debug, info, warning;
    bool operator==(const Levels& o) const {
        return debug == o.debug && info == o.info && warning == o.warning;
    }
};

Levels Of(const QLoggingCategory& c) {
    return {c.isDebugEnabled(), c.isInfoEnabled(), c.isWarningEnabled()};
}

// QUORVEX_LOG as set for one SetUpLogging call.
void SetUpWith(const char* words) {
    if (words) {
        setenv("QUORVEX_LOG", words, 1);
    } else {
        unsetenv("QUORVEX_LOG");
    }
    platform::SetUpLogging();
}

TEST(Logging, QuorvexLogOpensLevelsAndFolders) {
    const Levels off{false, false, true}, all{true, true, true}, info{false, true, true};
    struct Case {
        const char* words;
        Levels settings, platform, probe;
    };
    const Case cases[] = {
        {nullptr, off, off, off},
        {"", off, off, off},
        {"settings", all, off, off},
        {"probe,platform", off, all, all},
        {"info", info, info, info},
        {"debug", all, all, all},
        {"vbmp3,mci", off, off, off},  // the libraries' words leave the folders quiet
        // Words that would be rules of their own, or patterns, are ignored.
        {"quorvex.*.warning=false", off, off, off},
        {"x\nquorvex.settings.debug=true", off, off, off},
        {"*", off, off, off},
        {"Settings", off, off, off},
    };
    for (const Case& c : cases) {
        SetUpWith(c.words);
        const char* words = c.words ? c.words : "(unset)";
        EXPECT_EQ(Of(settings::lcSettings()), c.settings) << words;
        EXPECT_EQ(Of(platform::lcPlatform()), c.platform) << words;
        EXPECT_EQ(Of(lcProbe()), c.probe) << words;
    }
    SetUpWith(nullptr);
    EXPECT_TRUE(QLoggingCategory("qt.core").isWarningEnabled());  // other categories untouched
}

QString Digits(const QLoggingCategory& c) {
    const Levels l = Of(c);
    return QString("%1%2%3").arg(int(l.debug)).arg(int(l.info)).arg(int(l.warning));
}

// Run in a child process by the next test: QT_LOGGING_RULES is read once,
// when the application object is made.
TEST(LoggingChild, ReportsTheLevels) {
    if (!qEnvironmentVariableIsSet("QUORVEX_LOGGING_CHILD")) GTEST_SKIP() << "child only";
    int argc = 1;
    char name[] = "logging-child";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    platform::SetUpLogging();
    std::printf("levels: settings=%s probe=%s\n", qPrintable(Digits(settings::lcSettings())),
                qPrintable(Digits(lcProbe())));
    std::fflush(stdout);
}

TEST(Logging, EnvironmentRulesGoOverTheDefaultAndQuorvexLog) {
    struct Case {
        const char* rules;
        const char* quorvexLog;
        const char* expected;
    };
    const Case cases[] = {
        {"quorvex.settings.debug=true", nullptr, "levels: settings=101 probe=001"},
        {"quorvex.*.debug=false", "debug", "levels: settings=011 probe=011"},
        {"quorvex.probe.warning=false", nullptr, "levels: settings=001 probe=000"},
    };
    const QString self = QFile::symLinkTarget(QStringLiteral("/proc/self/exe"));
    for (const Case& c : cases) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("QUORVEX_LOGGING_CHILD", "1");
        env.insert("QT_LOGGING_RULES", c.rules);
        env.remove("QUORVEX_LOG");
        if (c.quorvexLog) env.insert("QUORVEX_LOG", c.quorvexLog);
        QProcess child;
        child.setProcessEnvironment(env);
        child.start(self, {"--gtest_filter=LoggingChild.ReportsTheLevels"});
        ASSERT_TRUE(child.waitForFinished(30000));
        const QString out = QString::fromUtf8(child.readAllStandardOutput());
        EXPECT_TRUE(out.contains(c.expected)) << c.rules << '\n' << out.toStdString();
    }
}

}  // namespace
}  // namespace quorvex::testing
