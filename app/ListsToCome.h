#pragma once

#include <QObject>
#include <functional>
#include <vector>

class QTimer;

namespace db {
class TTable;
}
namespace vcl {
class TComboBox;
}

// The lists a command shows in its window, read once the tables' rows have all been read (a
// table's first read runs in the background from start-up), so that a command given at once after
// start-up draws its window without waiting for millions of rows. Until then the boxes' lists are
// still to come (vcl::TComboBox::ItemsToCome): whatever reads or shows one of them first, the
// operator or the program, shows them all, in the command's order, waiting for the rows as the
// command itself would have, and meets the same errors. Emptying the boxes drops them.
class ListsToCome : public QObject {
public:
    explicit ListsToCome(QObject* parent);

    // Runs `show`, which fills `boxes` from `tables`, now when no table's rows are still being
    // read, else once they are all there or a box's list is wanted first.
    void Show(std::vector<const db::TTable*> tables, std::vector<vcl::TComboBox*> boxes,
              std::function<void()> show);

private:
    bool Arriving() const;
    void Look();
    void ShowNow();

    std::vector<const db::TTable*> tables_;
    std::vector<vcl::TComboBox*> boxes_;
    std::function<void()> show_;
    QTimer* look_ = nullptr; // owned as a child
};
