#pragma once

#include "reports/PagePainter.h"

#include <QWidget>

namespace reports {

// One page of the preview, drawn as a sheet on a grey desk at the chosen zoom.
class PreviewPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDesk = 16; // pixels of desk around the sheet

    PreviewPage(const ReportDocument& document, QWidget* parent = nullptr);

    int Page() const { return page_; }
    void SetPage(int page);
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom); // 1.0: the sheet at its real size on the screen
    QSize SheetPixels(double zoom) const;
    // The page's texts in reading order, one line each (PageText).
    QStringList Lines() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    double DotsPerMm(double zoom) const;

    const ReportDocument& document_;
    PagePainter painter_;
    int page_ = 0;
    double zoom_ = 1.0;
};

} // namespace reports
