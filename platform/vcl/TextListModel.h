#pragma once

#include "core/TextList.h"

#include <QAbstractListModel>
#include <QStringList>
#include <memory>
#include <vector>

namespace vcl {

// The entries of a drop-down list: lists of texts held as they were given (a list that a table read
// shows the table's own texts), and texts added one by one. Nothing is made for an entry until the
// view draws it.
class TextListModel : public QAbstractListModel {
    Q_OBJECT

public:
    explicit TextListModel(QObject* parent) : QAbstractListModel(parent) {}

    qsizetype Count() const { return parts_.empty() ? 0 : parts_.back().end; }
    QStringView Text(qsizetype row) const;
    // The first entry that begins with `typed`, letter case aside (core::PrefixMatch), or -1.
    qsizetype FindPrefix(QStringView typed) const;
    // The first entry that is `text`, character for character, or -1.
    qsizetype FindText(QStringView text) const;

    void Clear();
    void Append(std::shared_ptr<const core::TextList> texts);
    void Append(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    // The combo box looks for the entry equal to its text whenever the box loses the focus with
    // its text edited, also when its list drops down: that search goes through FindText instead
    // of a call of data() for every entry (70 ms for a million names that do not hold the text).
    QModelIndexList match(const QModelIndex& start, int role, const QVariant& value, int hits,
                          Qt::MatchFlags flags) const override;

private:
    // The first entry that a search finds, the lists given whole searched by themselves.
    template <typename InShared, typename IsOwn>
    qsizetype Find(InShared&& inShared, IsOwn&& isOwn) const;

    // A list given whole, or texts added one by one; `end` is the row after its last entry.
    struct Part {
        std::shared_ptr<const core::TextList> shared;
        QStringList own;
        qsizetype end = 0;
    };

    std::vector<Part> parts_;
};

} // namespace vcl
