// Put into the installed program with LD_PRELOAD by the installation tests, so that the program
// runs exactly as installed and still tells what it showed. Once the main window "Form1" is up,
// or a box is, the probe writes what it sees to the file named by UNITSEL_PROBE_REPORT and then
// ends the program the operator's way: it closes the main window (exit code 0) or presses the
// box's button (the fatal-error box then gives exit code 1).
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QIcon>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

namespace {

// One "name=value" line each; a line break inside a value is written as "\\n".
void Report(const QStringList& lines) {
    QFile file(qEnvironmentVariable("UNITSEL_PROBE_REPORT"));
    if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        file.write((lines.join(u'\n') + u'\n').toUtf8());
}

// Looks at the program's windows; true once it has reported and ended the program.
bool Look() {
    const QStringList place{QStringLiteral("cwd=") + QDir::currentPath()};
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (!widget->isVisible())
            continue;
        if (auto* box = qobject_cast<QMessageBox*>(widget)) {
            Report(place +
                   QStringList{QStringLiteral("box=") + box->windowTitle(),
                               QStringLiteral("text=") +
                                   QString(box->text()).replace(u'\n', QStringLiteral("\\n"))});
            if (QPushButton* button = box->defaultButton())
                button->click();
            return true;
        }
        if (widget->objectName() == QLatin1String("Form1")) {
            Report(
                place +
                QStringList{QStringLiteral("shown=Form1"),
                            QStringLiteral("title=") + widget->windowTitle(),
                            QStringLiteral("desktop=") + QGuiApplication::desktopFileName(),
                            QStringLiteral("icon=") + (widget->windowIcon().pixmap(32, 32).isNull()
                                                           ? QStringLiteral("none")
                                                           : QStringLiteral("drawn"))});
            widget->close();
            return true;
        }
    }
    return false;
}

void StartProbe() {
    if (qEnvironmentVariableIsEmpty("UNITSEL_PROBE_REPORT"))
        return;
    // Made while the application object is being constructed: the timer only starts ticking
    // once the program's event loop runs. Processes without windows (the launcher's tabletool)
    // never run one, or are told apart at the first tick.
    auto* timer = new QTimer(QCoreApplication::instance());
    timer->setInterval(50);
    QObject::connect(timer, &QTimer::timeout, timer, [timer] {
        if (qobject_cast<QApplication*>(QCoreApplication::instance()) == nullptr || Look())
            timer->stop();
    });
    timer->start();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
