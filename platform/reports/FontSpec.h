#pragma once

#include <QColor>
#include <QStringList>

namespace reports {

// A font as a report names it: families in order of preference, a size in points and a style.
struct FontSpec {
    QStringList families;
    double size = 10.0; // points
    bool bold = false;
    bool italic = false;
    QColor color = Qt::black;

    friend bool operator==(const FontSpec&, const FontSpec&) = default;
};

} // namespace reports
