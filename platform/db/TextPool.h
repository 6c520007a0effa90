#pragma once

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

namespace db {

class TextPoolRef;

// The texts of one column of a snapshot, one after another in UTF-16, each found by its offset.
// A stored text never moves, so a value may point at its characters for as long as it holds the
// pool. The texts read at a load lie in one block of exactly their size; texts appended later go
// into blocks of their own, so that an append neither moves a text nor doubles the memory.
//
// The pool counts its holders (TextPoolRef) without atomic operations: the engine is used from one
// thread only, and a count per field value read must cost next to nothing. A snapshot read in the
// background is made on a thread of its own and handed over whole, once that thread has ended.
class TextPool {
public:
    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // While loading: adds a text given in UTF-8 (decoded as QString::fromUtf8 would) at the end
    // of the loaded texts; returns its offset, and its length in `size`.
    std::uint32_t LoadUtf8(QByteArrayView utf8, std::uint32_t& size);
    // Ends the load: the loaded texts keep exactly the room they need.
    void EndLoad();

    // After the load: stores a text for good; returns its offset.
    std::uint32_t Append(QStringView text);

    // The characters of the text at an offset.
    const char16_t* Chars(std::uint32_t offset) const {
        if (offset < loaded_.size())
            return loaded_.data() + offset;
        return AppendedChars(offset);
    }

    // The memory the pool holds, in bytes.
    std::size_t Bytes() const;

private:
    friend class TextPoolRef;

    struct Block {
        std::unique_ptr<char16_t[]> chars;
        std::uint32_t start = 0; // offset of its first character
        std::uint32_t capacity = 0;
        std::uint32_t used = 0;
    };

    const char16_t* AppendedChars(std::uint32_t offset) const;
    std::uint32_t End() const;
    static std::uint32_t Offset(std::size_t offset);

    std::vector<char16_t> loaded_;
    std::vector<Block> appended_;
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    std::uint32_t holders_ = 0;
};

} // namespace db
