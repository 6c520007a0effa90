#pragma once

#include "reports/ReportDocument.h"

#include <QDialog>
#include <QStringList>

class QComboBox;
class QHBoxLayout;
class QLabel;
class QScrollArea;
class QToolButton;

namespace reports {

class PreviewPage;

// The modal preview of a run, in Persian and right to left: page movement (first, previous,
// next, last), zoom, printing and saving as PDF. Its own dialogs go through the application's
// dialog service.
class TRvPreview : public QDialog {
    Q_OBJECT

public:
    // The file name is the one proposed for saving as PDF.
    TRvPreview(const ReportDocument& document, QStringList printers, QString fileName = {},
               QWidget* parent = nullptr);

    int Page() const; // 0-based
    void GoTo(int page);
    void First() { GoTo(0); }
    void Prior() { GoTo(Page() - 1); }
    void Next() { GoTo(Page() + 1); }
    void Last() { GoTo(document_.PageCount() - 1); }
    double Zoom() const;
    void SetZoom(double zoom);
    void ZoomIn() { SetZoom(Zoom() * 1.25); }
    void ZoomOut() { SetZoom(Zoom() / 1.25); }
    void FitWidth();
    void FitPage();

    void Print();
    void SaveAsPdf();

protected:
    // Keeps a fitted zoom fitted whenever the room for the page changes.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class Fit { None, Width, Page };

    QHBoxLayout* MakeToolBar();
    QScrollArea* MakePageArea();
    QToolButton* AddButton(const QString& text, const QString& name, const QString& tip);
    void ZoomChosen(int index);
    void MakeShortcuts();
    void UpdateControls();
    void ShowZoom();
    void ApplyFit();

    const ReportDocument& document_;
    QStringList printers_;
    QString fileName_;
    PreviewPage* page_;
    QScrollArea* scroll_;
    QLabel* pageLabel_;
    QComboBox* zoomBox_;
    QToolButton* firstButton_;
    QToolButton* priorButton_;
    QToolButton* nextButton_;
    QToolButton* lastButton_;
    Fit fit_ = Fit::Width;
};

} // namespace reports
