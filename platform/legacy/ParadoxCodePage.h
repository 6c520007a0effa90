#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <array>
#include <optional>

namespace db {

// The single-byte code page in which a legacy table holds its texts. The code pages that Paradox
// tables of this program's offices carry (1256 Arabic, 1252 Western, 437 DOS) are decoded from our
// own tables, so that every byte comes through and none is dropped or replaced; any other code page
// goes through the platform's converter, and a byte that it cannot map is an error, not a loss.
class ParadoxCodePage {
public:
    // Throws core::Exception for a code page that neither our tables nor the platform know.
    explicit ParadoxCodePage(int number);

    int Number() const { return number_; }
    // Whether Decode can work: false only for a code page that neither we nor the platform know.
    static bool IsKnown(int number);
    // No text when a byte has no character in the code page.
    std::optional<QString> Decode(QByteArrayView bytes) const;

private:
    int number_;
    const std::array<char16_t, 128>* table_ = nullptr; // high half; the low half is ASCII
    QByteArray decoderName_;                           // platform converter, when no table
};

} // namespace db
