/*
 * Turns one page's text operations into plain strings: it drops the blank ones, sorts the rest by
 * their vertical middle, gathers them into lines and orders each line sideways. A page number
 * outside the document gives an empty list.
 */
#include "reports/PageText.h"

#include "reports/ValueText.h"

#include <algorithm>
#include <vector>

namespace reports {

namespace {

// Two texts stand on one line when each one's middle lies within the other's height.
bool OnOneLine(const QRectF& a, const QRectF& b) {
    // Both tests are needed: a text from 0 to 20 holds the middle (16) of one from 14 to 18, but
    // its own middle, 10, lies above that one, so they stay apart.
    return a.top() <= b.center().y() && b.center().y() <= a.bottom() && b.top() <= a.center().y() &&
           a.center().y() <= b.bottom();
}

} // namespace

QStringList PageText::Lines(const ReportDocument& document, int page) {
    if (page < 0 || page >= document.PageCount())
        return {};
    std::vector<const DrawOp*> texts;
    int rightToLeft = 0;
    for (const DrawOp& op : document.pages[static_cast<std::size_t>(page)]) {
        if (op.kind != DrawOp::Kind::Text || op.text.trimmed().isEmpty())
            continue;
        texts.push_back(&op);
        // Each text has one vote, whatever its length; a tie gives 0 and is read from the left.
        rightToLeft += op.direction == Qt::RightToLeft ? 1 : -1;
    }
    std::stable_sort(texts.begin(), texts.end(), [](const DrawOp* a, const DrawOp* b) {
        return a->rect.center().y() < b->rect.center().y();
    });

    // Each line is gathered from the top down, then put in reading order.
    std::vector<std::vector<const DrawOp*>> lines;
    for (const DrawOp* op : texts) {
        // The line's first text is the yardstick, not its latest, so a run of texts each a little
        // lower cannot draw one line down the page.
        if (lines.empty() || !OnOneLine(lines.back().front()->rect, op->rect))
            lines.emplace_back();
        lines.back().push_back(op);
    }
    const QString pageCount =
        ValueText::Number(std::int64_t{document.PageCount()}, document.persianDigits);
    QStringList read;
    for (std::vector<const DrawOp*>& line : lines) {
        std::stable_sort(line.begin(), line.end(), [&](const DrawOp* a, const DrawOp* b) {
            return rightToLeft > 0 ? a->rect.right() > b->rect.right()
                                   : a->rect.left() < b->rect.left();
        });
        QStringList parts;
        for (const DrawOp* op : line) {
            QString text = op->text.simplified();
            if (op->hasPageCount)
                text.replace(DrawOp::kPageCount, pageCount);
            parts << text;
        }
        read << parts.join(u' ');
    }
    return read;
}

} // namespace reports
