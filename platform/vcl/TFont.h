#pragma once

#include <QFont>
#include <QString>

namespace vcl {

enum class TFontCharset { DEFAULT_CHARSET, ARABIC_CHARSET };

// A font as a window's description gives it. Height is the character height in pixels, negative as
// the descriptions write it (-16 is 16 pixels); the character set only says which glyphs the
// description expects, the family substitution (FontSetup) makes sure they are there.
struct TFont {
    QString Name = QStringLiteral("MS Sans Serif");
    int Height = -11;
    bool Bold = false;
    TFontCharset Charset = TFontCharset::DEFAULT_CHARSET;

    QFont ToQFont() const;

    // The two fonts of this program's windows.
    static TFont WindowFont() { return {}; }
    static TFont ArialBold(int pixels) {
        return {QStringLiteral("Arial"), -pixels, true, TFontCharset::ARABIC_CHARSET};
    }
};

} // namespace vcl
