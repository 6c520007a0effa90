#include "app/ListsToCome.h"

#include "db/TTable.h"
#include "vcl/TApplication.h"
#include "vcl/TComboBox.h"

#include <QTimer>
#include <algorithm>
#include <utility>

ListsToCome::ListsToCome(QObject* parent) : QObject(parent), look_(new QTimer(this)) {
    // A read's end is looked for, not told: the reads know no window. Nobody waits for the look,
    // since anything that needs a list shows it at once.
    look_->setInterval(10);
    connect(look_, &QTimer::timeout, this, [this] { Look(); });
}

void ListsToCome::Show(std::vector<const db::TTable*> tables, std::vector<vcl::TComboBox*> boxes,
                       std::function<void()> show) {
    tables_ = std::move(tables);
    boxes_ = std::move(boxes);
    show_ = std::move(show);
    if (!Arriving()) {
        ShowNow();
        return;
    }
    for (vcl::TComboBox* box : boxes_)
        box->ItemsToCome([this] { ShowNow(); });
    look_->start();
}

bool ListsToCome::Arriving() const {
    return std::ranges::any_of(tables_, [](const db::TTable* t) { return t->RowsArriving(); });
}

void ListsToCome::Look() {
    // Emptied meanwhile (the window cancelled): nothing is to come any more.
    if (std::ranges::none_of(boxes_, [](const vcl::TComboBox* b) { return b->ItemsComing(); })) {
        look_->stop();
        show_ = {};
        return;
    }
    if (!Arriving())
        vcl::DispatchInput([this] { ShowNow(); });
}

void ListsToCome::ShowNow() {
    look_->stop();
    for (vcl::TComboBox* box : boxes_)
        box->ItemsToCome({});
    if (const std::function<void()> show = std::exchange(show_, {}))
        show();
}
