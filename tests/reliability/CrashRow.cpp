/*
 * Derives a test row from its number alone and recognises that row when it is read back. IsWhole
 * rebuilds the row from the code it was given and compares all five values, so For and Checksum
 * must stay deterministic across processes.
 */
#include "CrashRow.h"

namespace {

// Persian letters and a Latin one: two-byte and one-byte characters in the stored text.
const QString Letters = QStringLiteral("ابپتثجچحخدذرزژسشصضطظعغفقکگلمنوهیa");

QString TextOf(std::int32_t n, int length) {
    QString text;
    // From n = 0 this takes letters 0, 7, 14, 21, 28, then 35 % 33 = 2, so neighbouring characters
    // differ.
    for (int i = 0; i < length; ++i)
        text += Letters[(n + i * 7) % Letters.size()];
    return text;
}

} // namespace

CrashRow CrashRow::For(std::int32_t n) {
    CrashRow row;
    row.code = n;
    row.fname = TextOf(n, 1 + n % 30);
    row.lname = TextOf(n * 3 + 1, 1 + (n * 7) % 40);
    row.entered = 1300 + n % 100;
    row.nidnumber = Checksum(row.code, row.fname, row.lname, row.entered);
    return row;
}

std::int32_t CrashRow::Checksum(std::int32_t code, const QString& fname, const QString& lname,
                                std::int32_t entered) {
    // FNV-1a over the fields' text, kept to 31 bits so that it fits a whole-number field.
    const QString all = QStringLiteral("%1|%2|%3|%4").arg(code).arg(fname, lname).arg(entered);
    std::uint32_t hash = 2166136261u;
    for (const QChar c : all) {
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return static_cast<std::int32_t>(hash & 0x7fffffffu);
}

QList<db::Value> CrashRow::Values() const {
    return {db::Value(code), db::Value(fname), db::Value(lname), db::Value(entered),
            db::Value(nidnumber)};
}

bool CrashRow::IsWhole(const QList<db::Value>& values) {
    if (values.size() != 5 || values[0].kind() != db::Value::Kind::Integer)
        return false;
    const std::int64_t code = values[0].Integer();
    // Checked before the cast, which would turn a larger value into another row's number.
    if (code < 0 || code > INT32_MAX)
        return false;
    return values == For(static_cast<std::int32_t>(code)).Values();
}
