/*
 * Finds a place where a list of drawing operations can be parted without going through a line of
 * text, then parts it there. A caller asks CutAt for the place, hands it to TakeHead, and goes on
 * with what stays in the list; Uncut finds the text to name when CutAt gives 0. Nothing is kept
 * between the calls.
 */
#include "reports/BandSplit.h"

#include <algorithm>

namespace reports {

namespace {

// Tolerance for rounding: a text that ends or begins right at the cut does not count as lying
// across it.
constexpr double kEpsilon = 1e-6;

bool Across(const DrawOp& op, double y) {
    return op.kind == DrawOp::Kind::Text && op.rect.top() < y - kEpsilon &&
           op.rect.bottom() > y + kEpsilon;
}

// A rule that crosses the cut, in its two parts: above it and below it.
void CutLine(const DrawOp& op, double cut, std::vector<DrawOp>& head, std::vector<DrawOp>& rest) {
    const QLineF& line = op.line;
    const QPointF at = line.pointAt((cut - line.y1()) / (line.y2() - line.y1()));
    const bool downwards = line.y1() < line.y2();
    DrawOp upper = op;
    upper.line = QLineF(downwards ? line.p1() : line.p2(), at);
    DrawOp lower = op;
    lower.line = QLineF(at, downwards ? line.p2() : line.p1());
    head.push_back(std::move(upper));
    rest.push_back(std::move(lower));
}

} // namespace

// Only the room itself and the edges of texts need trying. With texts at 0 to 5 and 5 to 10 and a
// room of 8, the places are 8, 0 and 5; 8 runs through the second text, so the cut is 5.
double BandSplit::CutAt(const std::vector<DrawOp>& ops, double room) {
    std::vector<double> places{room};
    for (const DrawOp& op : ops) {
        if (op.kind == DrawOp::Kind::Text && op.rect.top() <= room) {
            places.push_back(op.rect.top());
            if (op.rect.bottom() <= room) {
                places.push_back(op.rect.bottom());
            }
        }
    }
    double best = 0.0;
    for (const double place : places) {
        if (place > best && std::none_of(ops.begin(), ops.end(),
                                         [place](const DrawOp& op) { return Across(op, place); })) {
            best = place;
        }
    }
    return best;
}

const DrawOp* BandSplit::Uncut(const std::vector<DrawOp>& ops, double room) {
    const DrawOp* uncut = nullptr;
    for (const DrawOp& op : ops) {
        if (Across(op, room) && (uncut == nullptr || op.rect.top() < uncut->rect.top())) {
            uncut = &op;
        }
    }
    return uncut;
}

std::vector<DrawOp> BandSplit::TakeHead(std::vector<DrawOp>& ops, double cut) {
    std::vector<DrawOp> head;
    std::vector<DrawOp> rest;
    // A level rule has equal top and bottom, so one of the first two cases takes it. CutLine
    // relies on that, because it divides by the rule's height.
    for (DrawOp& op : ops) {
        const bool isLine = op.kind == DrawOp::Kind::Line;
        const double top = isLine ? std::min(op.line.y1(), op.line.y2()) : op.rect.top();
        const double bottom = isLine ? std::max(op.line.y1(), op.line.y2()) : op.rect.bottom();
        if (bottom <= cut + kEpsilon) {
            head.push_back(std::move(op));
        } else if (top >= cut - kEpsilon) {
            rest.push_back(std::move(op));
        } else if (isLine) {
            CutLine(op, cut, head, rest);
        } else { // a box: a text across the cut is never cut (CutAt)
            DrawOp upper = op;
            upper.rect.setBottom(cut);
            op.rect.setTop(cut);
            head.push_back(std::move(upper));
            rest.push_back(std::move(op));
        }
    }
    for (DrawOp& op : rest) {
        op.rect.translate(0.0, -cut);
        op.line.translate(0.0, -cut);
    }
    ops = std::move(rest);
    return head;
}

} // namespace reports
