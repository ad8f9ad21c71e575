// A small application for the end-to-end tests: it stands on the receiver's desktop, shows what
// it receives, and writes one line per event to the file given with --log, so a test can check
// that remote clicks and keys arrived where and as they were made.
//
//   vx_testapp --log FILE [--rect X,Y,W,H] [--title TEXT]
//
// Log lines (flushed at once):
//   ready <window id>
//   press <button> <global x> <global y>      button: left | right | middle
//   release <button> <global x> <global y>
//   wheel <angle delta y> <angle delta x>
//   key <down|up> <Qt key code> <text as hex bytes or ->
#include <QApplication>
#include <QFile>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QTextStream>
#include <QWheelEvent>
#include <QWidget>

namespace {

QString buttonName(Qt::MouseButton b) {
    switch (b) {
        case Qt::LeftButton:
            return "left";
        case Qt::RightButton:
            return "right";
        case Qt::MiddleButton:
            return "middle";
        default:
            return "other";
    }
}

class RecorderWindow : public QWidget {
  public:
    explicit RecorderWindow(const QString& logPath) : log_(logPath) {
        if (!log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
            qFatal("cannot open log %s", qPrintable(logPath));
        }
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

    void logLine(const QString& line) {
        log_.write(line.toUtf8() + '\n');
        log_.flush();
    }

  protected:
    void showEvent(QShowEvent*) override { logLine(QString("ready %1").arg(winId())); }
    void mousePressEvent(QMouseEvent* e) override { recordButton("press", e); }
    void mouseReleaseEvent(QMouseEvent* e) override { recordButton("release", e); }
    void wheelEvent(QWheelEvent* e) override {
        logLine(QString("wheel %1 %2").arg(e->angleDelta().y()).arg(e->angleDelta().x()));
    }
    void keyPressEvent(QKeyEvent* e) override {
        recordKey("down", e);
        if (e->key() == Qt::Key_Backspace)
            typed_.chop(1);
        else if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
            typed_ += QChar(0x21B5);
        else
            typed_ += e->text();
        update();
    }
    void keyReleaseEvent(QKeyEvent* e) override { recordKey("up", e); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor(0xF4, 0xF1, 0xE8));
        p.setPen(Qt::black);
        QFont f = font();
        f.setPointSize(16);
        p.setFont(f);
        p.drawText(rect().adjusted(12, 12, -12, -12),
                   Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, windowTitle() + "\n" + typed_);
        p.setBrush(QColor(0xD0, 0x30, 0x30));
        p.setPen(Qt::NoPen);
        for (const QPoint& c : clicks_)
            p.drawEllipse(c, 5, 5);
    }

  private:
    void recordButton(const char* what, QMouseEvent* e) {
        const QPoint g = e->globalPosition().toPoint();
        logLine(QString("%1 %2 %3 %4").arg(what, buttonName(e->button())).arg(g.x()).arg(g.y()));
        if (QString(what) == "press") {
            clicks_.push_back(e->position().toPoint());
            update();
        }
    }
    void recordKey(const char* what, QKeyEvent* e) {
        const QByteArray text = e->text().toUtf8();
        logLine(QString("key %1 %2 %3")
                    .arg(what)
                    .arg(e->key())
                    .arg(text.isEmpty() ? QString("-") : QString::fromLatin1(text.toHex())));
    }

    QFile log_;
    QString typed_;
    QList<QPoint> clicks_;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString logPath, title = "Vellox test application";
    QRect geometry(100, 100, 600, 400);
    const QStringList args = app.arguments();
    for (int i = 1; i + 1 < args.size(); ++i) {
        if (args[i] == "--log")
            logPath = args[++i];
        else if (args[i] == "--title")
            title = args[++i];
        else if (args[i] == "--rect") {
            const QStringList g = args[++i].split(',');
            if (g.size() == 4)
                geometry = QRect(g[0].toInt(), g[1].toInt(), g[2].toInt(), g[3].toInt());
        }
    }
    if (logPath.isEmpty()) {
        QTextStream(stderr) << "usage: vx_testapp --log FILE [--rect X,Y,W,H] [--title TEXT]\n";
        return 2;
    }
    RecorderWindow w(logPath);
    w.setWindowTitle(title);
    w.setGeometry(geometry);
    w.show();
    return app.exec();
}
