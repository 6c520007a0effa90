#pragma once

#include "db/OwningThread.h"

#include <QByteArrayView>
#include <QStringDecoder>
#include <QStringView>
#include <cstdint>
#include <memory>
#include <vector>

namespace db {

class TextPoolRef;

// The texts of one column of a snapshot in UTF-16, each found by its offset. Texts lie in blocks
// that never move or grow, so a value may point at its characters for as long as it holds the
// pool, and the pool never holds its texts twice while it grows: no block is copied into a larger
// one. An offset names its block by its high bits and a character in it by its low bits; a text
// never straddles two blocks (one that does not fit starts the next, one longer than a block gets
// a block of its own over as many offsets as it needs).
//
// The pool counts its holders (TextPoolRef) without atomic operations: the engine is used from one
// thread only, and a count per field value read must cost next to nothing. A snapshot read in the
// background is made on a thread of its own and handed over whole, once that thread has ended
// (Adopt). Debug builds assert that every count is made on the pool's thread.
class TextPool {
public:
    TextPool() = default;
    TextPool(const TextPool&) = delete;
    TextPool& operator=(const TextPool&) = delete;

    // While loading: adds a text given in UTF-8 (decoded as QString::fromUtf8 would); returns its
    // offset, and its length in `size`.
    std::uint32_t LoadUtf8(QByteArrayView utf8, std::uint32_t& size);
    // Ends the load: the last block keeps only the room its texts take.
    void EndLoad();

    // After the load: stores a text for good; returns its offset.
    std::uint32_t Append(QStringView text);

    // The characters of the text at an offset.
    const char16_t* Chars(std::uint32_t offset) const {
        return slots_[offset >> BlockBits] + (offset & BlockMask);
    }

    // The memory the pool holds, in bytes.
    std::size_t Bytes() const;

    // The calling thread takes the pool over, once the thread that made it has ended.
    void Adopt() noexcept { owner_.Adopt(); }

private:
    friend class TextPoolRef;

    static constexpr unsigned BlockBits = 16;
    static constexpr std::uint32_t BlockChars = 1u << BlockBits;
    static constexpr std::uint32_t BlockMask = BlockChars - 1;

    struct Block {
        std::unique_ptr<char16_t[]> chars;
        std::uint32_t capacity = 0;
    };

    // The offset where a text of at most `units` characters goes, at the end of the last block or
    // in a new one; its characters are written at `at`, and then counted with Used.
    std::uint32_t Place(std::size_t units, char16_t*& at);
    void Used(std::size_t units) { used_ += static_cast<std::uint32_t>(units); }
    void AddBlock(std::size_t units);
    // Points the offsets of the last block at its characters.
    void MapLastBlock();

    std::vector<Block> blocks_;
    std::vector<char16_t*> slots_; // per span of offsets, the character at its start
    std::uint32_t start_ = 0;      // offset of the last block's first character
    std::uint32_t used_ = 0;       // characters used in the last block
    bool loading_ = true;
    // Blocks made after the load grow with the appends, from small (a table that gets a few rows)
    // to a whole span of offsets; a load fills whole spans from the start.
    std::uint32_t nextAppended_ = 256;
    QStringDecoder decoder_{QStringDecoder::Utf8, QStringDecoder::Flag::Stateless};
    std::uint32_t holders_ = 0;
    [[no_unique_address]] OwningThread owner_;
};

} // namespace db
