#pragma once

#include <QToolButton>

namespace reports {

// A button of the preview's toolbar. Enter presses it as Space does, for a focused button is the
// keyboard's way to its action; a screen reader hears the caption's words, without the arrows
// that show on the button which way the pages go.
class ToolBarButton : public QToolButton {
    Q_OBJECT

public:
    ToolBarButton(const QString& text, const QString& name, const QString& tip, QWidget* parent);

    // The caption without its signs (arrows and the like), as the button is named.
    static QString Words(const QString& caption);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace reports
