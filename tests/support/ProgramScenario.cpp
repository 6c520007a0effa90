#include "support/ProgramScenario.h"

#include "app/Project1.h"
#include "app/Unit1.h"

#include <QTest>
#include <QTimer>

namespace testsupport {

int RunProgramScenario(vcl::DialogService* dialogs, const std::function<void()>& scenario,
                       const QString& database, const QString& timeout) {
    // Owned here, so that it cannot fire in a later run when start-up fails before its loop.
    QTimer timer;
    timer.setSingleShot(true);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (scenario)
            scenario();
        if (Form1 != nullptr && Form1->isVisible())
            QTest::mouseClick(Form1->Button4, Qt::LeftButton);
    });
    timer.start(0);
    return RunProject1({.dialogs = dialogs,
                        .exeName = QStringLiteral("/opt/unit/Project1"),
                        .database = database,
                        .timeout = timeout});
}

} // namespace testsupport
