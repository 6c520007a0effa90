// The start-up baseline: a bare Qt window of the main window's size and place with five buttons,
// nothing else. The operator benchmark starts it as it starts the program.
#include <QApplication>
#include <QPushButton>
#include <QWidget>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Bare"));
    window.setGeometry(488, 191, 342, 270);
    for (int i = 0; i < 5; ++i)
        (new QPushButton(QStringLiteral("Button %1").arg(i + 1), &window))
            ->setGeometry(120, 8 + 32 * i, 110, 26);
    window.show();
    return application.exec();
}
