// libFuzzer target for the legacy table reader: any byte string must either read whole or fail with
// the reader's own error, never crash, hang or read outside the file.

#include "core/Exception.h"
#include "db/ParadoxSignature.h"
#include "legacy/ParadoxReader.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    // The last byte, when there is one, picks a code page override, so that the platform
    // converter's path is fuzzed too.
    static const int kCodePages[] = {0, 0, 0, 1256, 1252, 437, 850, 866};
    const int codePage = size > 0 ? kCodePages[data[size - 1] % 8] : 0;
    try {
        const db::ParadoxReader reader(bytes, QStringLiteral("fuzz.db"), codePage);
        (void)reader.Schema(QStringLiteral("fuzz"));
        const auto rows = reader.Rows();
        if (rows.size() != reader.RowCount()) {
            __builtin_trap(); // a short table must never come back as if whole
        }
    } catch (const core::Exception&) {
    }
    (void)db::ParadoxSignature::Matches(bytes.left(128));
    return 0;
}
