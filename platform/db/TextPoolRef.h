#pragma once

#include "db/TextPool.h"

#include <utility>

namespace db {

// A holder of a text pool: the pool lives while one of its holders does. Copying a holder costs an
// increment, without atomic operations: the pool's own thread only (see TextPool), which debug
// builds assert at each count.
class TextPoolRef {
public:
    TextPoolRef() = default;
    static TextPoolRef Make() { return TextPoolRef(std::make_unique<TextPool>()); }

    TextPoolRef(const TextPoolRef& other) : pool_(other.pool_) {
        if (pool_ != nullptr) {
            pool_->owner_.Check();
            ++pool_->holders_;
        }
    }
    TextPoolRef(TextPoolRef&& other) noexcept : pool_(std::exchange(other.pool_, nullptr)) {}
    TextPoolRef& operator=(TextPoolRef other) noexcept {
        std::swap(pool_, other.pool_);
        return *this;
    }
    ~TextPoolRef() {
        if (pool_ == nullptr)
            return;
        pool_->owner_.Check();
        if (--pool_->holders_ == 0)
            delete pool_; // the last holder frees the pool
    }

    explicit operator bool() const { return pool_ != nullptr; }
    TextPool* operator->() const { return pool_; }
    TextPool& operator*() const { return *pool_; }

private:
    explicit TextPoolRef(std::unique_ptr<TextPool> pool) : pool_(pool.release()) {
        pool_->holders_ = 1;
    }

    TextPool* pool_ = nullptr; // shared by all holders, freed by the last
};

} // namespace db
