// One QApplication for the unit tests that need widgets, on the offscreen platform so that they
// run without a display (also under the sanitizers).
#pragma once

#include <QApplication>
#include <QByteArray>

namespace vx::test {

inline QApplication* OffscreenApp() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        static int argc = 1;
        static char arg0[] = "vx_unit_receiverapp";
        static char* argv[] = {arg0, nullptr};
        return new QApplication(argc, argv);  // lives until the process ends
    }();
    return app;
}

}  // namespace vx::test
