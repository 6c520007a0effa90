// Put into the real program with LD_PRELOAD by the start-up benchmark, so that the program runs as
// it is. Once the main window "Form1" is shown, the probe writes the moment (CLOCK_MONOTONIC, in
// nanoseconds) and the process's peak memory so far to the file named by UNITSEL_BENCH_PROBE, then
// closes the main window the operator's way, which ends the program. With UNITSEL_BENCH_LISTS set
// it first presses the main window's unit selection button, whose window loads its lists (and so
// waits for the students' and the courses' rows), and tells that moment and the peak after it.
#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QTimer>
#include <QWidget>
#include <time.h>

namespace {

qint64 Now() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

// The "VmHWM" line of the process's status: its largest resident size, in kB.
QByteArray PeakResident() {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return {};
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0);
    return {};
}

class ShownWatcher : public QObject {
protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Show || widget == nullptr || !widget->isWindow() ||
            widget->objectName() != QLatin1String("Form1"))
            return false;
        const qint64 shown = Now();
        qApp->removeEventFilter(this);
        QTimer::singleShot(0, widget, [widget, shown] {
            QByteArray text = "shown_ns=" + QByteArray::number(shown) +
                              "\nshown_peak_kB=" + PeakResident() + "\n";
            if (!qEnvironmentVariableIsEmpty("UNITSEL_BENCH_LISTS")) {
                if (auto* button = widget->findChild<QAbstractButton*>(QStringLiteral("Button3")))
                    button->click();
                text += "lists_ns=" + QByteArray::number(Now()) + "\n";
            }
            text += "peak_kB=" + PeakResident() + "\n";
            QFile report(qEnvironmentVariable("UNITSEL_BENCH_PROBE"));
            if (report.open(QIODevice::WriteOnly | QIODevice::Truncate))
                report.write(text);
            for (QWidget* window : QApplication::topLevelWidgets())
                if (window != widget && window->isVisible())
                    window->close();
            widget->close();
        });
        return false;
    }
};

void StartProbe() {
    if (qEnvironmentVariableIsEmpty("UNITSEL_BENCH_PROBE"))
        return;
    qApp->installEventFilter(new ShownWatcher); // lives as long as the process
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(StartProbe)
