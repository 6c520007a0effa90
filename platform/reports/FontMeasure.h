#pragma once

#include "reports/TextMeasure.h"

#include <QFont>
#include <QHash>

namespace reports {

// Measures with the fonts that the preview and the printer paint with: Qt's shaping at the
// painter's reference resolution, unhinted, so that a text measures alike on every device.
class FontMeasure : public TextMeasure {
public:
    // The font a report's font is painted with, sized for the reference resolution.
    static QFont Font(const FontSpec& font);

    QStringList Lines(const FontSpec& font, const QString& text, double width,
                      Qt::LayoutDirection direction) const override;
    double LineHeight(const FontSpec& font) const override;

private:
    static QString KeyOf(const FontSpec& font);
    const QFont& Cached(const FontSpec& font) const;

    mutable QHash<QString, QFont> fonts_;
    // The same labels, names and numbers come back on every page: each is broken once.
    mutable QHash<QString, QStringList> lines_;
};

} // namespace reports
