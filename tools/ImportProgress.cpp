/*
 * Keeps one line of row count and speed redrawn in place during a table's import, and erases it at
 * the end. It stays silent for small tables and when stderr is not a terminal, so redirected
 * output gets no control codes.
 */
#include "ImportProgress.h"

#include <unistd.h>
#include <utility>

namespace {

constexpr qint64 kRedrawMs = 250;

} // namespace

ImportProgress::ImportProgress(QString table, qsizetype total)
    : table_(std::move(table)), total_(total),
      shown_(total > kShownFrom && ::isatty(::fileno(stderr)) == 1) {
    if (!shown_)
        return;
    clock_.start();
    Draw();
}

ImportProgress::~ImportProgress() {
    if (!shown_)
        return;
    Draw(); // the last figures stay in the terminal's scroll-back only for a moment
    std::fputs("\r\033[K", terminal_);
    std::fflush(terminal_);
}

void ImportProgress::MaybeDraw() {
    // Limits the redrawing: with the last one at 800 ms, the next comes at 1050 ms or later.
    if (clock_.elapsed() - drawnAt_ >= kRedrawMs)
        Draw();
}

void ImportProgress::Draw() {
    drawnAt_ = clock_.elapsed();
    const double seconds = static_cast<double>(clock_.nsecsElapsed()) / 1e9;
    // The first line comes before any row, with no rate yet.
    const QString rate =
        done_ > 0 && seconds > 0.0
            ? QStringLiteral(", %1 rows/s").arg(qRound64(static_cast<double>(done_) / seconds))
            : QString();
    // The carriage return goes back to the line's start, and the closing code erases what a longer
    // earlier line left.
    const QByteArray line = QStringLiteral("\r%1: %2 of %3 rows%4\033[K")
                                .arg(table_, QString::number(done_), QString::number(total_), rate)
                                .toUtf8();
    std::fwrite(line.constData(), 1, static_cast<std::size_t>(line.size()), terminal_);
    std::fflush(terminal_);
}
