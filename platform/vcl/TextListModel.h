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

    void Clear();
    void Append(std::shared_ptr<const core::TextList> texts);
    void Append(const QString& text);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    // A list given whole, or texts added one by one; `end` is the row after its last entry.
    struct Part {
        std::shared_ptr<const core::TextList> shared;
        QStringList own;
        qsizetype end = 0;
    };

    std::vector<Part> parts_;
};

} // namespace vcl
