#include "vcl/LeftToRightTextStyle.h"

namespace vcl {

LeftToRightTextStyle::LeftToRightTextStyle(QObject* parent) {
    setParent(parent);
}

void LeftToRightTextStyle::drawItemText(QPainter* painter, const QRect& rect, int flags,
                                        const QPalette& palette, bool enabled, const QString& text,
                                        QPalette::ColorRole textRole) const {
    // The label aligned the text to the side its own guess of the direction begins at: the lines
    // start at the left instead.
    if (flags & Qt::TextForceRightToLeft) {
        flags &= ~Qt::TextForceRightToLeft;
        if (flags & Qt::AlignRight)
            flags = (flags & ~Qt::AlignRight) | Qt::AlignLeft;
    }
    QProxyStyle::drawItemText(painter, rect, flags | Qt::TextForceLeftToRight, palette, enabled,
                              text, textRole);
}

} // namespace vcl
