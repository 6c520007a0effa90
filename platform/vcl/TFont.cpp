#include "vcl/TFont.h"

#include <cstdlib>

namespace vcl {

QFont TFont::ToQFont() const {
    QFont font(Name);
    font.setPixelSize(std::abs(Height));
    font.setBold(Bold);
    // No synthetic hinting differences between machines: what the screenshots show is what runs.
    font.setStyleStrategy(QFont::PreferAntialias);
    return font;
}

} // namespace vcl
