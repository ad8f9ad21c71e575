// One QApplication for the widget tests, on the offscreen platform so layouts are measured at
// 96 dots per inch without depending on a display.
#pragma once

#include <QApplication>
#include <QByteArray>

namespace vx::test {

inline QApplication* TestApp() {
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
        static int argc = 1;
        static char arg0[] = "vx_x11_dialogs";
        static char* argv[] = {arg0, nullptr};
        return new QApplication(argc, argv);  // lives until the process ends
    }();
    return app;
}

}  // namespace vx::test
