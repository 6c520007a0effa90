/*
 * Packs texts into blocks of UTF-16 units and returns 32-bit offsets that slots_ turns back into
 * characters. LoadUtf8 and Append both ask Place for room, write there, then count the units with
 * Used. EndLoad separates the two phases: it trims the last block, after which new blocks start
 * small.
 */
#include "db/TextPool.h"

#include "db/EngineError.h"

#include <algorithm>
#include <limits>

namespace db {

// The decoder writes QChars straight into the pool's UTF-16 units.
static_assert(sizeof(QChar) == sizeof(char16_t) && alignof(QChar) == alignof(char16_t));

void TextPool::AddBlock(std::size_t units) {
    std::size_t capacity = BlockChars;
    if (!loading_) {
        capacity = nextAppended_;
        // Blocks made after the load double from 256 units up to 65536, one whole span.
        nextAppended_ = std::min(nextAppended_ * 2, BlockChars);
    }
    capacity = std::max(capacity, units);
    // Rounded up to whole spans: 70000 units take two slots, and a block of 256 still takes one.
    const std::size_t spans = (capacity + BlockMask) / BlockChars;
    // With 16 bits for the place in a span there is room for 65536 slots; beyond that start_ would
    // no longer fit 32 bits.
    if (slots_.size() + spans > (std::size_t{std::numeric_limits<std::uint32_t>::max()} + 1) >>
        BlockBits)
        throw EngineError::Make(
            {QStringLiteral("The texts of one column exceed what the table engine can hold.")});
    start_ = static_cast<std::uint32_t>(slots_.size() << BlockBits);
    used_ = 0;
    blocks_.push_back({std::make_unique_for_overwrite<char16_t[]>(capacity),
                       static_cast<std::uint32_t>(capacity)});
    slots_.resize(slots_.size() + spans);
    MapLastBlock();
}

void TextPool::MapLastBlock() {
    char16_t* chars = blocks_.back().chars.get();
    for (std::size_t slot = start_ >> BlockBits; slot < slots_.size(); ++slot, chars += BlockChars)
        slots_[slot] = chars;
}

std::uint32_t TextPool::Place(std::size_t units, char16_t*& at) {
    // An empty text too needs a place inside a block, where its offset leads.
    if (blocks_.empty() || blocks_.back().capacity - used_ < std::max<std::size_t>(units, 1))
        AddBlock(units);
    at = blocks_.back().chars.get() + used_;
    return start_ + used_;
}

std::uint32_t TextPool::LoadUtf8(QByteArrayView utf8, std::uint32_t& size) {
    // UTF-8 never takes fewer bytes than UTF-16 units.
    char16_t* at = nullptr;
    // The space asked for is an upper bound; only the units really decoded are counted, so the
    // next text reuses the rest.
    const std::uint32_t offset =
        Place(static_cast<std::size_t>(decoder_.requiredSpace(utf8.size())), at);
    QChar* out = reinterpret_cast<QChar*>(at);
    const QChar* end = decoder_.appendToBuffer(out, utf8);
    const auto units = static_cast<std::size_t>(end - out);
    Used(units);
    size = static_cast<std::uint32_t>(units);
    return offset;
}

void TextPool::EndLoad() {
    loading_ = false;
    if (blocks_.empty())
        return;
    Block& last = blocks_.back();
    // The load's last block keeps only the room its texts take (and the place of an empty one).
    const std::uint32_t keep = std::max<std::uint32_t>(used_, 1);
    if (last.capacity == keep)
        return;
    // This moves the last block's characters, so pointers into it taken earlier become invalid,
    // while offsets stay valid once MapLastBlock repoints its slots.
    auto chars = std::make_unique_for_overwrite<char16_t[]>(keep);
    std::copy_n(last.chars.get(), used_, chars.get());
    last = {std::move(chars), keep};
    MapLastBlock();
}

std::uint32_t TextPool::Append(QStringView text) {
    const auto size = static_cast<std::size_t>(text.size());
    char16_t* at = nullptr;
    const std::uint32_t offset = Place(size, at);
    std::copy_n(text.utf16(), size, at);
    Used(size);
    return offset;
}

// Sums capacities, so reserved but unused room is included.
std::size_t TextPool::Bytes() const {
    std::size_t bytes =
        sizeof(*this) + blocks_.capacity() * sizeof(Block) + slots_.capacity() * sizeof(char16_t*);
    for (const Block& block : blocks_)
        bytes += block.capacity * sizeof(char16_t);
    return bytes;
}

} // namespace db
