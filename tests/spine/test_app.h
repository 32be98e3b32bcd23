// One Qt application object for a test binary (timers and events need it).
#pragma once

#include <QApplication>

namespace quorvex::testing {

inline QApplication& TestApp() {
    static int argc = 1;
    static char name[] = "quorvex-test";
    static char* argv[] = {name, nullptr};
    static QApplication app(argc, argv);
    return app;
}

}  // namespace quorvex::testing
