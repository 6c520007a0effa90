#include "db/TextPool.h"

#include "db/EngineError.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace db {
namespace {

// Appended blocks grow with the appends, from small (a table that gets a few rows) to this size.
constexpr std::uint32_t FirstBlock = 256;
constexpr std::uint32_t LargestBlock = 1u << 16;

} // namespace

std::uint32_t TextPool::Offset(std::size_t offset) {
    if (offset > std::numeric_limits<std::uint32_t>::max())
        throw EngineError::Make(
            {QStringLiteral("The texts of one column exceed what the table engine can hold.")});
    return static_cast<std::uint32_t>(offset);
}

// The decoder writes QChars straight into the pool's UTF-16 units.
static_assert(sizeof(QChar) == sizeof(char16_t) && alignof(QChar) == alignof(char16_t));

std::uint32_t TextPool::LoadUtf8(QByteArrayView utf8, std::uint32_t& size) {
    const std::size_t start = loaded_.size();
    // UTF-8 never takes fewer bytes than UTF-16 units.
    loaded_.resize(start + static_cast<std::size_t>(decoder_.requiredSpace(utf8.size())));
    QChar* out = reinterpret_cast<QChar*>(loaded_.data() + start);
    const QChar* end = decoder_.appendToBuffer(out, utf8);
    const auto units = static_cast<std::size_t>(end - out);
    loaded_.resize(start + units);
    size = Offset(units);
    return Offset(start);
}

void TextPool::EndLoad() {
    loaded_.shrink_to_fit();
}

std::uint32_t TextPool::End() const {
    return appended_.empty() ? Offset(loaded_.size())
                             : appended_.back().start + appended_.back().capacity;
}

std::uint32_t TextPool::Append(QStringView text) {
    const auto size = static_cast<std::size_t>(text.size());
    if (appended_.empty() || appended_.back().capacity - appended_.back().used < size) {
        const std::uint32_t previous = appended_.empty() ? 0 : appended_.back().capacity;
        const std::size_t capacity =
            std::max<std::size_t>(size, std::clamp(previous * 2, FirstBlock, LargestBlock));
        const std::uint32_t start = End();
        Offset(std::size_t{start} + capacity);
        appended_.push_back({std::make_unique_for_overwrite<char16_t[]>(capacity), start,
                             static_cast<std::uint32_t>(capacity), 0});
    }
    Block& block = appended_.back();
    std::copy_n(text.utf16(), size, block.chars.get() + block.used);
    const std::uint32_t offset = block.start + block.used;
    block.used += static_cast<std::uint32_t>(size);
    return offset;
}

const char16_t* TextPool::AppendedChars(std::uint32_t offset) const {
    // Blocks lie in offset order; the newest are read most.
    for (auto block = appended_.rbegin(); block != appended_.rend(); ++block)
        if (offset >= block->start)
            return block->chars.get() + (offset - block->start);
    // The end of the loaded texts: an empty text, never a null one.
    return loaded_.empty() ? u"" : loaded_.data() + offset;
}

std::size_t TextPool::Bytes() const {
    std::size_t bytes = sizeof(*this) + loaded_.capacity() * sizeof(char16_t);
    for (const Block& block : appended_)
        bytes += block.capacity * sizeof(char16_t);
    return bytes + appended_.capacity() * sizeof(Block);
}

} // namespace db
