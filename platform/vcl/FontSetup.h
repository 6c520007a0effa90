#pragma once

#include <QStringList>

namespace vcl {

// The windows are described with the fonts "Arial" (Persian captions, bold) and "MS Sans Serif"
// (the windows' own font). Neither carries Persian glyphs here, so each is mapped to installed
// families that do: FreeFarsi comes closest to the designed caption widths, DejaVu Sans covers
// whatever FreeFarsi lacks.
class FontSetup {
public:
    static void Install();
    static QStringList SubstitutesFor(const QString& designedFamily);
};

} // namespace vcl
