/*
 * Serves the entries of a drop-down list from a sequence of parts, each a shared list or a run of
 * texts of its own. A part stores the row after its last entry, which is also the first row of the
 * next part, so no entry needs an index of its own. Text turns a row into a part and a position,
 * and the searches walk the parts in row order through Find. Clear and Append change the parts
 * between Qt's begin and end calls, which keeps attached views in step.
 */
#include "vcl/TextListModel.h"

#include <algorithm>
#include <limits>

namespace vcl {

// The row must lie between 0 and Count() - 1; data() checks this before it calls.
QStringView TextListModel::Text(qsizetype row) const {
    // Mostly one part: a whole list loaded at once.
    auto part = parts_.begin();
    // The first part whose end lies beyond the row holds it: with ends 3 and 8, row 3 is entry 0
    // of the second part.
    if (parts_.size() > 1)
        part = std::upper_bound(parts_.begin(), parts_.end(), row,
                                [](qsizetype r, const Part& p) { return r < p.end; });
    const qsizetype first = part == parts_.begin() ? 0 : std::prev(part)->end;
    return part->shared ? part->shared->At(row - first) : QStringView(part->own[row - first]);
}

void TextListModel::Clear() {
    if (parts_.empty())
        return;
    beginResetModel();
    parts_.clear();
    endResetModel();
}

void TextListModel::Append(std::shared_ptr<const core::TextList> texts) {
    const qsizetype added = texts ? texts->Count() : 0;
    if (added == 0)
        return;
    const qsizetype first = Count();
    // A view counts its rows in an int.
    const qsizetype room = std::numeric_limits<int>::max() - first;
    const qsizetype kept = std::min(added, room);
    if (kept == 0)
        return;
    // Qt takes the last row inclusive: 3 texts after 5 existing rows are rows 5 to 7.
    beginInsertRows({}, static_cast<int>(first), static_cast<int>(first + kept - 1));
    parts_.push_back({std::move(texts), {}, first + kept});
    endInsertRows();
}

void TextListModel::Append(const QString& text) {
    const qsizetype row = Count();
    if (row == std::numeric_limits<int>::max())
        return;
    beginInsertRows({}, static_cast<int>(row), static_cast<int>(row));
    // Texts added in succession share one part; a new one starts only in an empty model or after a
    // shared list.
    if (parts_.empty() || parts_.back().shared)
        parts_.push_back({nullptr, {}, row});
    parts_.back().own << text;
    parts_.back().end = row + 1;
    endInsertRows();
}

// inShared searches a whole list and gives a position in it or a negative number, isOwn tests one
// text; adding `first` makes either hit a row of the model.
template <typename InShared, typename IsOwn>
qsizetype TextListModel::Find(InShared&& inShared, IsOwn&& isOwn) const {
    qsizetype first = 0;
    for (const Part& part : parts_) {
        const qsizetype size = part.end - first;
        if (part.shared) {
            // A list given whole may have been cut at the end (a view counts its rows in an int).
            if (const qsizetype found = inShared(*part.shared); found >= 0 && found < size)
                return first + found;
        } else {
            for (qsizetype i = 0; i < size; ++i)
                if (isOwn(part.own[i]))
                    return first + i;
        }
        first = part.end;
    }
    return -1;
}

qsizetype TextListModel::FindPrefix(QStringView typed) const {
    const core::PrefixMatch match(typed);
    return Find([typed](const core::TextList& list) { return list.FindPrefix(typed); },
                [&match](const QString& own) { return match(own); });
}

qsizetype TextListModel::FindText(QStringView text) const {
    return Find([text](const core::TextList& list) { return list.FindText(text); },
                [text](const QString& own) { return QStringView(own) == text; });
}

QModelIndexList TextListModel::match(const QModelIndex& start, int role, const QVariant& value,
                                     int hits, Qt::MatchFlags flags) const {
    // The search the combo box makes: the first entry equal to a text, from the top, letter case
    // kept. Every other search is Qt's own.
    const Qt::MatchFlags exact = flags & ~Qt::MatchFixedString;
    // FindText starts at the top, heeds letter case and gives one row, so only a request on
    // exactly those terms may take this path.
    const bool comboSearch = start.isValid() && start.row() == 0 && !start.parent().isValid() &&
                             (role == Qt::DisplayRole || role == Qt::EditRole) && hits == 1 &&
                             exact == Qt::MatchCaseSensitive &&
                             value.metaType() == QMetaType::fromType<QString>();
    if (!comboSearch)
        return QAbstractListModel::match(start, role, value, hits, flags);
    const qsizetype row = FindText(value.toString());
    if (row < 0)
        return {};
    return {index(static_cast<int>(row))};
}

int TextListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: a valid parent is an entry, and entries have no children.
    return parent.isValid() ? 0 : static_cast<int>(Count());
}

QVariant TextListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= Count() ||
        (role != Qt::DisplayRole && role != Qt::EditRole))
        return {};
    return Text(index.row()).toString();
}

} // namespace vcl
