#pragma once

#include <QStringList>

namespace vcl {

// The windows are described with the fonts "Arial" (Persian captions, bold) and "MS Sans Serif"
// (the windows' own font), neither of which is installed here. Each is mapped to installed
// families: Latin letters and digits come from Liberation Sans, which has Arial's metrics, and
// Persian text from a family without Latin-only glyphs before it in the list, since Qt takes each
// script from the first family that has it. FreeFarsi comes closest to the designed caption
// widths for "Arial"; "MS Sans Serif" keeps DejaVu Sans for Persian, as its one Persian caption
// (the speed button) was designed to fit.
class FontSetup {
public:
    static void Install();
    static QStringList SubstitutesFor(const QString& designedFamily);
};

} // namespace vcl
