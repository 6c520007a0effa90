/*
 * Takes a whole Paradox table into memory and turns it into a schema and rows of values. The
 * constructor checks the header, settles the code page and then reads the field descriptors; the
 * order matters, since decoding names needs the code page and finding them needs the checked
 * header sizes. Schema and Rows only read the state left by that. Rows follows the chain of blocks
 * and passes each record to ReadRecord, which finds its values by the field offsets worked out
 * earlier. Whatever does not add up raises an EParadoxError, so a damaged table gives no partial
 * rows.
 */
#include "db/ParadoxReader.h"

#include "core/Exception.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace db {

namespace {

const QString kErrorClass = QStringLiteral("EParadoxError");

// Header offsets, little-endian. The field descriptors follow the header proper, which Paradox 4
// and later extend by 0x20 bytes (password word and code page among them).
constexpr int kRecordSize = 0x00;
constexpr int kHeaderSize = 0x02;
constexpr int kFileType = 0x04;
constexpr int kBlockKiB = 0x05;
constexpr int kRecordCount = 0x06;
constexpr int kFileBlocks = 0x0C;
constexpr int kFirstBlock = 0x0E;
constexpr int kFieldCount = 0x21;
constexpr int kKeyFieldCount = 0x23;
constexpr int kPasswordWord1 = 0x25;
constexpr int kVersionId = 0x39;
constexpr int kPasswordWord2 = 0x5C;
constexpr int kCodePage = 0x6A;
constexpr int kShortHeader = 0x58;
constexpr int kLongHeader = 0x78;
// From this version id on the header has its long form, the only one where the second password
// word and the code page are read.
constexpr int kFirstExtendedVersion = 5;
constexpr int kFirstVersion = 3;
constexpr int kLastVersion = 12;
constexpr int kBlockHead = 6; // next block, previous block, offset of the last record
constexpr int kDefaultCodePage = 437;

// The cast keeps bytes from 0x80 up from turning negative where char is signed. These readers do
// not check the length themselves: the caller makes sure first that the bytes are there.
unsigned U8(const QByteArray& b, qsizetype at) {
    return static_cast<unsigned char>(b[at]);
}
// Low byte first: the bytes 34 12 read as 0x1234.
unsigned U16(const QByteArray& b, qsizetype at) {
    return U8(b, at) | (U8(b, at + 1) << 8);
}
std::uint32_t U32(const QByteArray& b, qsizetype at) {
    return std::uint32_t{U16(b, at)} | (std::uint32_t{U16(b, at + 2)} << 16);
}

// The code counts KiB, so the accepted blocks run from 1024 to 32768 bytes.
bool ValidBlockCode(unsigned code) {
    return (code >= 1 && code <= 4) || code == 8 || code == 16 || code == 32;
}

// Field values, unlike header numbers, have their highest byte first: 80 05 reads as 0x8005. More
// than 8 bytes would push the first ones out of the result.
std::uint64_t BigEndian(const char* p, int size) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) {
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    }
    return v;
}

// Names of the kinds that a Paradox table may hold and the import does not carry over.
QString KindName(unsigned code) {
    // Used just to word the refusal in ReadFields, once KnownType has turned the code down.
    switch (code) {
    case 0x05:
        return QStringLiteral("money");
    case 0x0C:
        return QStringLiteral("memo");
    case 0x0D:
        return QStringLiteral("binary");
    case 0x0E:
        return QStringLiteral("formatted memo");
    case 0x0F:
        return QStringLiteral("OLE");
    case 0x10:
        return QStringLiteral("graphic");
    case 0x14:
        return QStringLiteral("time");
    case 0x15:
        return QStringLiteral("timestamp");
    case 0x16:
        return QStringLiteral("autoincrement");
    case 0x17:
        return QStringLiteral("BCD");
    case 0x18:
        return QStringLiteral("bytes");
    default:
        return QStringLiteral("unknown");
    }
}

// The fixed size of each kind that we read; 0 for alpha, whose size is its width.
int FixedSize(ParadoxField::Type type) {
    switch (type) {
    case ParadoxField::Type::Alpha:
        return 0;
    case ParadoxField::Type::Short:
        return 2;
    case ParadoxField::Type::Long:
    case ParadoxField::Type::Date:
        return 4;
    case ParadoxField::Type::Number:
        return 8;
    case ParadoxField::Type::Logical:
        return 1;
    }
    // Not reached for a type that came through KnownType.
    return -1;
}

// Guards the cast to ParadoxField::Type in ReadFields. A code added here also needs its case in
// FixedSize, TypeWord, Schema and ReadRecord.
bool KnownType(unsigned code) {
    return code == 0x01 || code == 0x02 || code == 0x03 || code == 0x04 || code == 0x06 ||
           code == 0x09;
}

QString TypeWord(ParadoxField::Type type) {
    switch (type) {
    case ParadoxField::Type::Alpha:
        return QStringLiteral("alpha");
    case ParadoxField::Type::Short:
        return QStringLiteral("short");
    case ParadoxField::Type::Long:
        return QStringLiteral("long integer");
    case ParadoxField::Type::Date:
        return QStringLiteral("date");
    case ParadoxField::Type::Number:
        return QStringLiteral("number");
    case ParadoxField::Type::Logical:
        return QStringLiteral("logical");
    }
    return {};
}

// With the whole file in memory, later steps reach each block by its byte offset alone.
QByteArray ReadWhole(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        throw core::Exception(QStringLiteral("Cannot open the Paradox table %1: %2")
                                  .arg(QDir::toNativeSeparators(path), file.errorString()),
                              kErrorClass);
    }
    return file.readAll();
}

FieldDef MakeField(const QString& name, FieldDef::Type type, int size, const QString& declared) {
    FieldDef def;
    def.name = name;
    def.type = type;
    def.size = size;
    def.declaredType = declared;
    return def;
}

} // namespace

ParadoxReader::ParadoxReader(const QString& path, int codePage)
    : ParadoxReader(ReadWhole(path), QDir::toNativeSeparators(path), codePage) {}

ParadoxReader::ParadoxReader(QByteArray bytes, QString fileName, int codePage)
    : fileName_(std::move(fileName)), bytes_(std::move(bytes)) {
    ReadHeader();
    // The caller's code page wins over the header's, and the default serves when neither names
    // one; 0 or less counts as not named.
    const int chosen = codePage > 0           ? codePage
                       : header_.codePage > 0 ? header_.codePage
                                              : kDefaultCodePage;
    if (!ParadoxCodePage::IsKnown(chosen)) {
        Fail(QStringLiteral("its code page %1 is not known; name the code page of its texts "
                            "with --codepage")
                 .arg(chosen));
    }
    codePage_ = ParadoxCodePage(chosen);
    ReadFields();
}

// A quick test on the leading bytes that answers false instead of raising. A true answer is no
// promise that the table can be read: passwords, field types and blocks are checked later.
bool ParadoxReader::LooksLikeParadox(const QByteArray& firstBytes) {
    if (firstBytes.size() < kShortHeader) {
        return false;
    }
    const unsigned fileType = U8(firstBytes, kFileType);
    const unsigned version = U8(firstBytes, kVersionId);
    const unsigned fields = U16(firstBytes, kFieldCount);
    const unsigned recordSize = U16(firstBytes, kRecordSize);
    // A record has at least one byte for each field, hence recordSize >= fields.
    return (fileType == 0 || fileType == 2) && ValidBlockCode(U8(firstBytes, kBlockKiB)) &&
           version >= kFirstVersion && version <= kLastVersion && fields >= 1 && fields <= 255 &&
           recordSize >= fields && U16(firstBytes, kHeaderSize) >= kShortHeader;
}

// Does not return, so the code after a failed check can count on the checked condition.
void ParadoxReader::Fail(const QString& what) const {
    throw core::Exception(
        QStringLiteral("Cannot read the Paradox table %1: %2").arg(fileName_, what), kErrorClass);
}

void ParadoxReader::ReadHeader() {
    // The reads down to the header size check stay below offset 0x58, so this length covers them.
    if (bytes_.size() < kShortHeader) {
        Fail(QStringLiteral("the file is %1 bytes long, too short for a table header")
                 .arg(bytes_.size()));
    }
    header_.recordSize = static_cast<int>(U16(bytes_, kRecordSize));
    header_.headerSize = static_cast<int>(U16(bytes_, kHeaderSize));
    header_.fileType = static_cast<int>(U8(bytes_, kFileType));
    header_.recordCount = U32(bytes_, kRecordCount);
    header_.fileBlocks = static_cast<int>(U16(bytes_, kFileBlocks));
    header_.firstBlock = static_cast<int>(U16(bytes_, kFirstBlock));
    header_.fieldCount = static_cast<int>(U16(bytes_, kFieldCount));
    header_.keyFieldCount = static_cast<int>(U16(bytes_, kKeyFieldCount));
    header_.versionId = static_cast<int>(U8(bytes_, kVersionId));

    // Comes before the other checks on content, so that such a file gets this message and not one
    // about a strange file type.
    if (bytes_.startsWith(QByteArrayLiteral("SQLite format 3"))) {
        Fail(QStringLiteral("it is a table file of this program already, not a Paradox table"));
    }
    if (header_.fileType != 0 && header_.fileType != 2) {
        Fail(header_.fileType <= 8
                 ? QStringLiteral("it is a Paradox index file (file type %1), not a table")
                       .arg(header_.fileType)
                 : QStringLiteral("it is not a Paradox table (its header gives file type %1)")
                       .arg(header_.fileType));
    }
    if (header_.versionId < kFirstVersion || header_.versionId > kLastVersion) {
        Fail(QStringLiteral("its header gives an unknown Paradox version (%1)")
                 .arg(header_.versionId));
    }
    const unsigned blockCode = U8(bytes_, kBlockKiB);
    if (!ValidBlockCode(blockCode)) {
        Fail(QStringLiteral("its header gives an invalid block size (%1)").arg(blockCode));
    }
    header_.blockSize = static_cast<int>(blockCode) * 1024;
    const bool extended = header_.versionId >= kFirstExtendedVersion;
    const int fixedPart = extended ? kLongHeader : kShortHeader;
    if (header_.headerSize < fixedPart) {
        Fail(QStringLiteral("its header gives a header size of %1 bytes, too small")
                 .arg(header_.headerSize));
    }
    // With the size check above, this also puts the long header's extra fields inside the file
    // before they are read below.
    if (header_.headerSize > bytes_.size()) {
        Fail(QStringLiteral("the file is cut short: it ends at byte %1, inside its %2-byte header")
                 .arg(bytes_.size())
                 .arg(header_.headerSize));
    }
    if (header_.recordSize == 0) {
        Fail(QStringLiteral("its header gives a record size of 0"));
    }
    // At least one record has to fit behind the block head: blocks of 2048 bytes take records of
    // up to 2042 bytes.
    if (header_.recordSize + kBlockHead > header_.blockSize) {
        Fail(QStringLiteral("its records of %1 bytes do not fit in its blocks of %2 bytes")
                 .arg(header_.recordSize)
                 .arg(header_.blockSize));
    }
    if (header_.fieldCount == 0 || header_.fieldCount > 255) {
        Fail(QStringLiteral("its header gives %1 fields").arg(header_.fieldCount));
    }
    if (header_.Keyed() &&
        (header_.keyFieldCount < 1 || header_.keyFieldCount > header_.fieldCount)) {
        Fail(QStringLiteral("it is keyed, but its header gives %1 key fields of %2 fields")
                 .arg(header_.keyFieldCount)
                 .arg(header_.fieldCount));
    }
    // Without a key the header's count has no meaning here; 0 is what Schema then hands on.
    if (!header_.Keyed()) {
        header_.keyFieldCount = 0;
    }
    // Paradox 4 and later mark a protected table in the first password word and keep the key in
    // the second; either being set means that the blocks are scrambled.
    if (U32(bytes_, kPasswordWord1) != 0 || (extended && U32(bytes_, kPasswordWord2) != 0)) {
        Fail(QStringLiteral("it is protected by a password; remove the password in Paradox and "
                            "import it again"));
    }
    // A short header has no code page, and 0 makes the constructor fall back to its default.
    header_.codePage = extended ? static_cast<int>(U16(bytes_, kCodePage)) : 0;
}

void ParadoxReader::ReadFields() {
    const int count = header_.fieldCount;
    const int infoStart = header_.versionId >= kFirstExtendedVersion ? kLongHeader : kShortHeader;
    // After the descriptors: a table-name pointer, one name pointer per field, the table name in
    // a fixed room, then the field names, each ending in NUL.
    const int nameRoom = header_.versionId >= kLastVersion ? 261 : 79;
    // For 3 fields, a long header and a room of 79 bytes: 120 + 6 + 4 + 12 + 79 = 221.
    const qsizetype namesStart = infoStart + 2 * count + 4 + 4 * count + nameRoom;
    if (namesStart > header_.headerSize) {
        Fail(QStringLiteral("its header of %1 bytes cannot hold the descriptors of %2 fields")
                 .arg(header_.headerSize)
                 .arg(count));
    }
    QList<QString> names;
    QSet<QString> seen;
    qsizetype pos = namesStart;
    for (int i = 0; i < count; ++i) {
        const qsizetype end = bytes_.indexOf('\0', pos);
        // The search runs on through the whole file, so a NUL found beyond the header counts as
        // missing.
        if (end < 0 || end >= header_.headerSize) {
            Fail(QStringLiteral("the name of field %1 runs past the end of the header").arg(i + 1));
        }
        const std::optional<QString> name =
            codePage_.Decode(QByteArrayView(bytes_.constData() + pos, end - pos));
        if (!name || name->isEmpty()) {
            Fail(QStringLiteral("field %1 has no readable name").arg(i + 1));
        }
        // SQLite ignores the case of ASCII letters in column names, so "Name" and "NAME" could not
        // stand in one table.
        if (seen.contains(name->toLower())) {
            Fail(QStringLiteral("two fields are named \"%1\"").arg(*name));
        }
        seen.insert(name->toLower());
        names.append(*name);
        pos = end + 1;
    }

    // Fields lie in the record without gaps, in descriptor order: an alpha of 10 bytes, a short
    // and a number start at 0, 10 and 12 and make a record of 20 bytes.
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned code = U8(bytes_, infoStart + 2 * i);
        const int size = static_cast<int>(U8(bytes_, infoStart + 2 * i + 1));
        if (!KnownType(code)) {
            Fail(QStringLiteral("field \"%1\" is a %2 field (type 0x%3), which the import cannot "
                                "carry over")
                     .arg(names[i], KindName(code))
                     .arg(code, 2, 16, QLatin1Char('0')));
        }
        const auto type = static_cast<ParadoxField::Type>(code);
        const int fixed = FixedSize(type);
        // An alpha may have any width but 0. The other kinds must state exactly their own size,
        // because ReadRecord reads that many bytes and casts the result to a type of fixed width.
        if ((fixed == 0 && size == 0) || (fixed != 0 && size != fixed)) {
            Fail(QStringLiteral("field \"%1\" is a %2 field of %3 bytes")
                     .arg(names[i], TypeWord(type))
                     .arg(size));
        }
        fields_.append(ParadoxField{names[i], type, size, offset});
        offset += size;
    }
    // Once the sum agrees, no field reaches past the end of a record, which is why ReadRecord
    // needs no bounds checks.
    if (offset != header_.recordSize) {
        Fail(QStringLiteral("its fields take %1 bytes, but its header gives a record size of %2")
                 .arg(offset)
                 .arg(header_.recordSize));
    }
}

// The fields keep the order of fields_, which ReadRecord follows too, so each row's values line up
// with this schema.
TableSchema ParadoxReader::Schema(const QString& tableName) const {
    TableSchema schema;
    schema.tableName = tableName;
    schema.keyFieldCount = header_.keyFieldCount;
    for (const ParadoxField& f : fields_) {
        switch (f.type) {
        case ParadoxField::Type::Alpha:
            // The width in bytes is taken over as the limit in characters.
            schema.fields.append(MakeField(f.name, FieldDef::Type::Text, f.size,
                                           QStringLiteral("VARCHAR(%1)").arg(f.size)));
            break;
        case ParadoxField::Type::Short:
        // A logical is carried as 1 or 0, which is how ReadRecord gives it.
        case ParadoxField::Type::Logical:
            schema.fields.append(
                MakeField(f.name, FieldDef::Type::SmallInt, 0, QStringLiteral("SMALLINT")));
            break;
        case ParadoxField::Type::Long:
        // A date is carried as the bare whole number stored in the file; nothing here turns it
        // into a calendar date.
        case ParadoxField::Type::Date:
            schema.fields.append(
                MakeField(f.name, FieldDef::Type::Integer, 0, QStringLiteral("INTEGER")));
            break;
        case ParadoxField::Type::Number:
            schema.fields.append(
                MakeField(f.name, FieldDef::Type::Real, 0, QStringLiteral("REAL")));
            break;
        }
    }
    return schema;
}

QList<QList<Value>> ParadoxReader::Rows() const {
    QList<QList<Value>> rows;
    const ParadoxHeader& h = header_;
    // Blocks are numbered from 1, so slot 0 stays unused.
    std::vector<bool> visited(static_cast<std::size_t>(h.fileBlocks) + 1, false);
    int block = h.firstBlock;
    // Goes by the chain, which need not match the order of blocks in the file. Block number 0 ends
    // it; a first block of 0 therefore gives no rows, which is accepted if the header counts none.
    while (block != 0) {
        if (block > h.fileBlocks) {
            Fail(QStringLiteral("its block chain leads to block %1, but the file has %2 blocks")
                     .arg(block)
                     .arg(h.fileBlocks));
        }
        // The row count alone would not stop a loop of empty blocks, since these add no rows.
        if (visited[static_cast<std::size_t>(block)]) {
            Fail(QStringLiteral("its block chain runs in a loop at block %1").arg(block));
        }
        visited[static_cast<std::size_t>(block)] = true;
        // Block 1 begins right behind the header: with a header of 2048 bytes and blocks of 4096,
        // block 3 begins at 2048 + 2 * 4096 = 10240. The sum is made in 64 bits because the end of
        // a high block of 32 KiB can exceed an int.
        const qint64 start = h.headerSize + qint64{block - 1} * h.blockSize;
        if (start + h.blockSize > bytes_.size()) {
            Fail(QStringLiteral("the file is cut short: block %1 needs %2 bytes, the file has %3")
                     .arg(block)
                     .arg(start + h.blockSize)
                     .arg(bytes_.size()));
        }
        const int next = static_cast<int>(U16(bytes_, start));
        // Read as signed, since an empty block gives minus the record size. With records of 100
        // bytes, -100 makes used 0 and so no records, while 200 makes used 300 and so three.
        const int lastOffset = static_cast<std::int16_t>(U16(bytes_, start + 4));
        const int used = lastOffset + h.recordSize; // the bytes of the block's records
        if (used < 0 || used % h.recordSize != 0 || kBlockHead + used > h.blockSize) {
            Fail(QStringLiteral("block %1 gives an impossible place (%2) for its last record")
                     .arg(block)
                     .arg(lastOffset));
        }
        const int records = used / h.recordSize;
        // Tested before the block's records are decoded, so the list never grows past the header's
        // count.
        if (rows.size() + records > h.recordCount) {
            Fail(QStringLiteral("its blocks hold more rows than the %1 that its header counts")
                     .arg(h.recordCount));
        }
        for (int i = 0; i < records; ++i) {
            // The second argument is the row's number counted from 1, which serves the error
            // messages.
            rows.append(
                ReadRecord(bytes_.constData() + start + kBlockHead + qsizetype{i} * h.recordSize,
                           rows.size() + 1));
        }
        block = next;
    }
    // Too many rows were refused in the loop, so what is caught here is a chain that ends too
    // early.
    if (rows.size() != h.recordCount) {
        Fail(QStringLiteral("its header counts %1 rows, but its blocks hold %2")
                 .arg(h.recordCount)
                 .arg(rows.size()));
    }
    return rows;
}

QList<Value> ParadoxReader::ReadRecord(const char* record, qsizetype row) const {
    QList<Value> values;
    values.reserve(fields_.size());
    for (const ParadoxField& f : fields_) {
        const char* p = record + f.offset;
        // Puts the row and field before the message. Fail throws, so the code after a call of this
        // runs only for a value that passed.
        const auto fail = [&](const QString& what) {
            Fail(QStringLiteral("row %1, field \"%2\": %3").arg(row).arg(f.name, what));
        };
        if (f.type == ParadoxField::Type::Alpha) {
            const QByteArrayView raw(p, f.size);
            // The text ends at the first NUL or, when it fills the field, at the full width: "AB"
            // in a width of 5 is two bytes and three NULs. With nothing before the NUL the value
            // is null, not an empty text.
            const qsizetype nul = raw.indexOf('\0');
            const QByteArrayView text = nul < 0 ? raw : raw.first(nul);
            if (text.isEmpty()) {
                values.append(Value());
                continue;
            }
            std::optional<QString> decoded = codePage_.Decode(text);
            if (!decoded) {
                fail(QStringLiteral("the text holds bytes that code page %1 does not define")
                         .arg(codePage_.Number()));
            }
            values.append(Value(std::move(*decoded)));
            continue;
        }
        // A real zero does not look like a blank, because its top bit is set: a short 0 is stored
        // as 80 00, and a logical false as 80.
        const std::uint64_t stored = BigEndian(p, f.size);
        if (stored == 0) { // all zero bytes: a blank
            values.append(Value());
            continue;
        }
        switch (f.type) {
        case ParadoxField::Type::Short:
            // Flipping the top bit gives back the ordinary signed form: 80 05 becomes 5 and 7F FF
            // becomes -1.
            values.append(Value(std::int64_t{
                static_cast<std::int16_t>(static_cast<std::uint16_t>(stored ^ 0x8000U))}));
            break;
        case ParadoxField::Type::Long:
        case ParadoxField::Type::Date:
            // The same flip in 32 bits: 80 00 00 07 becomes 7 and 7F FF FF FE becomes -2.
            values.append(Value(std::int64_t{
                static_cast<std::int32_t>(static_cast<std::uint32_t>(stored ^ 0x80000000U))}));
            break;
        case ParadoxField::Type::Number: {
            // A positive number has its sign bit set; a negative one has every bit inverted.
            constexpr std::uint64_t sign = std::uint64_t{1} << 63;
            // 1.0 is stored as BF F0 and six zero bytes, and clearing the sign bit gives 3F F0.
            // -1.0 is stored as 40 0F and six FF bytes, and inverting them all gives BF F0 and
            // zeros.
            const double v = std::bit_cast<double>((stored & sign) != 0 ? stored ^ sign : ~stored);
            // Bit patterns of infinity and NaN end here, so no such number reaches a row.
            if (!std::isfinite(v)) {
                fail(QStringLiteral("the number is not finite"));
            }
            values.append(Value(v));
            break;
        }
        case ParadoxField::Type::Logical:
            if (stored != 0x80 && stored != 0x81) {
                fail(QStringLiteral("the logical value 0x%1 is neither true nor false")
                         .arg(stored, 2, 16, QLatin1Char('0')));
            }
            values.append(Value(std::int64_t{stored == 0x81 ? 1 : 0}));
            break;
        // Alpha values were dealt with before the switch and do not get here.
        case ParadoxField::Type::Alpha:
            break;
        }
    }
    return values;
}

} // namespace db
