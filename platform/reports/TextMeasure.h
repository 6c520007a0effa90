#pragma once

#include "reports/FontSpec.h"

#include <QString>
#include <QStringList>
#include <Qt>

namespace reports {

// How the layout learns what room a text takes: the lines it breaks into in a box of a given
// width and the height of one line, in millimetres. The layout breaks every text into its lines
// itself, so the preview, the printer and the PDF file draw the same lines.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;

    // The lines of a text in a box this wide, in reading order; one line when it fits. Breaks
    // come at word boundaries, and inside a word only when the word alone is too wide, so no
    // character is ever left out. The spaces at a break belong to no line.
    virtual QStringList Lines(const FontSpec& font, const QString& text, double width,
                              Qt::LayoutDirection direction) const = 0;
    // The height of one line of the font.
    virtual double LineHeight(const FontSpec& font) const = 0;
};

} // namespace reports
