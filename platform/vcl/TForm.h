#pragma once

#include "vcl/TControlProps.h"
#include "vcl/TFormProps.h"

#include <QMargins>
#include <QRect>
#include <QWidget>
#include <vector>

namespace vcl {

// A window of the program, placed absolutely as its description gives it. Controls are children
// placed inside the client area; right-to-left reading order does not mirror their positions.
class TForm : public QWidget {
    Q_OBJECT

public:
    explicit TForm(const TFormProps& props);
    ~TForm() override;

    QString Caption() const { return windowTitle(); }

    // Makes the window visible, brings it to the front and activates it; returns at once.
    void Show();
    // On the main window ends the program; on any other window hides it. The title bar's close
    // box does the same.
    void Close();

    // Each control enters itself here as it is made: name, bounds, font, tab order.
    void AddControl(QWidget& control, const TControlProps& props);

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void moveEvent(QMoveEvent* event) override;

private:
    void ApplyOuterBounds();
    void ApplyTabOrder();
    void FocusFirstControl();

    QRect bounds_;
    QMargins appliedMargins_;
    bool boundsApplied_ = false;
    struct TabStop {
        int order;
        QWidget* control;
    };
    std::vector<TabStop> tabStops_;
};

} // namespace vcl
