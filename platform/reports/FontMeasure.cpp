/*
 * Breaks text into lines and gives line heights in millimetres, by converting to the painter's
 * reference dots and back. Lines and LineHeight take their QFont from Cached, which builds it
 * through Font once for each key. The caches fill inside const methods without a lock, so an
 * instance belongs to one thread at a time.
 */
#include "reports/FontMeasure.h"

#include "reports/PagePainter.h"

#include <QFontMetricsF>
#include <QTextLayout>
#include <QTextOption>
#include <cmath>

namespace reports {

namespace {

constexpr double kMmPerPoint = 25.4 / 72.0;

} // namespace

QFont FontMeasure::Font(const FontSpec& wanted) {
    QFont font;
    font.setFamilies(wanted.families);
    // A pixel size keeps the screen's own resolution out of the result. 10 points are 10 * 25.4 /
    // 72 = 3.53 mm, which is then scaled to reference dots and rounded to a whole one.
    font.setPixelSize(static_cast<int>(
        std::lround(wanted.size * kMmPerPoint * PagePainter::kReferenceDotsPerMm)));
    font.setBold(wanted.bold);
    font.setItalic(wanted.italic);
    // Unhinted outlines scale to every device alike.
    font.setHintingPreference(QFont::PreferNoHinting);
    font.setKerning(true);
    return font;
}

// The color is left out because it does not change how a text measures.
QString FontMeasure::KeyOf(const FontSpec& font) {
    return QStringLiteral("%1|%2|%3%4")
        .arg(font.families.join(u','))
        .arg(font.size)
        .arg(font.bold ? u'b' : u'-')
        .arg(font.italic ? u'i' : u'-');
}

// The reference points into the hash and holds only until the next insertion, so callers use it at
// once.
const QFont& FontMeasure::Cached(const FontSpec& font) const {
    const QString key = KeyOf(font);
    auto found = fonts_.constFind(key);
    if (found == fonts_.constEnd()) {
        found = fonts_.insert(key, Font(font));
    }
    return *found;
}

QStringList FontMeasure::Lines(const FontSpec& font, const QString& text, double width,
                               Qt::LayoutDirection direction) const {
    const QString key =
        KeyOf(font) + QStringLiteral("|%1|%2|").arg(width).arg(int(direction)) + text;
    if (auto found = lines_.constFind(key); found != lines_.constEnd()) {
        return *found;
    }
    QTextLayout layout(text, Cached(font));
    QTextOption option(Qt::AlignLeft | Qt::AlignAbsolute);
    option.setTextDirection(direction);
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    // Cell padding can leave a narrow box no width at all; one dot keeps the line width positive.
    const double room = std::max(1.0, width * PagePainter::kReferenceDotsPerMm);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(room);
        const QString part = text.mid(line.textStart(), line.textLength()).trimmed();
        if (!part.isEmpty()) {
            lines << part;
        }
    }
    layout.endLayout();
    // Covers empty and blank text too, so the result is never an empty list.
    if (lines.size() <= 1) {
        lines = QStringList{text}; // a text that fits stays as it is, spaces and all
    }
    lines_.insert(key, lines);
    return lines;
}

double FontMeasure::LineHeight(const FontSpec& font) const {
    const QFontMetricsF metrics(Cached(font));
    return (metrics.ascent() + metrics.descent()) / PagePainter::kReferenceDotsPerMm;
}

} // namespace reports
