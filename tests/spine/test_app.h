// One Qt application object for a test binary (timers and events need it).
// It is never destroyed: tearing it down at exit would run Qt's clean-up
// after other statics of the windows' libraries are gone.
#pragma once

#include <QApplication>

namespace quorvex::testing {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "quorvex-test";
    static char* argv[] = {name, nullptr};
    static QApplication* app = qApp ? static_cast<QApplication*>(qApp)
                                    : new QApplication(argc, argv);
    return *app;
}

}  // namespace quorvex::testing
