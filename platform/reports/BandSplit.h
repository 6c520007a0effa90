#pragma once

#include "reports/DrawOp.h"

#include <vector>

namespace reports {

// Cuts a band that is taller than the room of a page between its lines of text, so that each part
// fits the page it goes on: what lies across the cut (a cell's box, a rule) is cut in two, a line
// of text never. Positions are millimetres from the band's top.
class BandSplit {
public:
    // The lowest place at most room below the band's top where no line of text lies across;
    // 0 when there is none (the first line alone is taller than the room).
    static double CutAt(const std::vector<DrawOp>& ops, double room);
    // The first line of text that lies across the bottom of the room: the one that cannot be cut;
    // nullptr when it is no text that fills the room.
    static const DrawOp* Uncut(const std::vector<DrawOp>& ops, double room);
    // Takes out what lies above the cut, with the upper parts of what lies across it; what stays
    // is moved up by the cut.
    static std::vector<DrawOp> TakeHead(std::vector<DrawOp>& ops, double cut);
};

} // namespace reports
