#pragma once

#include <QProxyStyle>

namespace vcl {

// Draws a widget's plain text as a left-to-right paragraph whatever script it begins with. A label
// otherwise takes its paragraph direction from the text's first letter, so a box message that
// begins with "!!" and a Persian word would be laid out right to left, its "!!" at the right end;
// the boxes keep left-to-right reading order.
class LeftToRightTextStyle : public QProxyStyle {
    Q_OBJECT

public:
    explicit LeftToRightTextStyle(QObject* parent);

    void drawItemText(QPainter* painter, const QRect& rect, int flags, const QPalette& palette,
                      bool enabled, const QString& text,
                      QPalette::ColorRole textRole = QPalette::NoRole) const override;
};

} // namespace vcl
