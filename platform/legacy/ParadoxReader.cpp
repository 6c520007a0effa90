/*
 * Reads a legacy Paradox table, from a file or from bytes in memory, and hands its rows on as
 * Values in table order. Construction does all the checking of the layout: the header first, then
 * the code page, the field descriptors and the chain of data blocks. Schema, ReadRows and Rows
 * work from the field and block lists built there, and the record data itself is read when rows
 * are asked for. Damage that makes rows unreadable throws an exception naming the table, while
 * header counts that disagree with the blocks are kept as notes.
 */
#include "legacy/ParadoxReader.h"

#include "core/Exception.h"
#include "db/ParadoxSignature.h"
#include "db/ReadOnlyDescriptor.h"

#include <QBuffer>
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

// Header offsets, little-endian, besides those of the signature. The field descriptors follow the
// header proper, which Paradox 4 and later extend by 0x20 bytes (password word and code page among
// them).
using namespace paradoxheader;
constexpr int kRecordCount = 0x06;
constexpr int kFileBlocks = 0x0C;
constexpr int kFirstBlock = 0x0E;
constexpr int kKeyFieldCount = 0x23;
constexpr int kPasswordWord1 = 0x25;
// Paradox 4 and later write this in the first password word of every table without a password;
// the table's real password word is then the one in the extended header.
constexpr std::uint32_t kNoPasswordMarker = 0xFF00FF00;
constexpr int kPasswordWord2 = 0x5C;
constexpr int kCodePage = 0x6A;
constexpr int kLongHeader = 0x78;
// Versions 3 and 4 have no extended part: in them the offsets of the second password word and the
// code page fall among the field descriptors, so those two may be read from this version on only.
constexpr int kFirstExtendedVersion = 5;
constexpr int kBlockHead = 6; // next block, previous block, offset of the last record
constexpr int kDefaultCodePage = 437;

// The cast matters where char is signed: byte 0xFF would otherwise come out as -1 and spoil the
// shifts in U16 and U32. None of the three checks its range; callers make sure that the bytes are
// there.
unsigned U8(const QByteArray& b, qsizetype at) {
    return static_cast<unsigned char>(b[at]);
}
unsigned U16(const QByteArray& b, qsizetype at) {
    return U8(b, at) | (U8(b, at + 1) << 8);
}
std::uint32_t U32(const QByteArray& b, qsizetype at) {
    return std::uint32_t{U16(b, at)} | (std::uint32_t{U16(b, at + 2)} << 16);
}

// Values in records are stored high byte first, unlike the numbers of the header: bytes 80 05 give
// 0x8005. Sizes up to 8 fit; ReadFields has checked the size of each field that is read this way.
std::uint64_t BigEndian(const char* p, int size) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) {
        v = (v << 8) | static_cast<unsigned char>(p[i]);
    }
    return v;
}

// Names of the kinds that a Paradox table may hold and the import does not carry over.
QString KindName(unsigned code) {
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
    // Not reached for a code that KnownType has let through.
    return -1;
}

// Guards the cast to ParadoxField::Type in ReadFields. A kind added here also needs its case in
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

std::unique_ptr<QIODevice> OpenFile(const QString& path) {
    // Unbuffered: the reader asks for whole blocks, and a buffer would only copy them once more.
    // A FIFO or device named like a table would block an ordinary open for good.
    ReadOnlyDescriptor descriptor(path);
    // Returns the exception instead of throwing it, so that the throw stands visibly at each place
    // that refuses.
    const auto refuse = [&](const QString& why) {
        return core::Exception(QStringLiteral("Cannot open the Paradox table %1: %2")
                                   .arg(QDir::toNativeSeparators(path), why),
                               kErrorClass);
    };
    if (descriptor.Failed())
        throw refuse(descriptor.ErrorText());
    if (!descriptor.IsRegularFile())
        throw refuse(QStringLiteral("it is not a regular file"));
    auto file = std::make_unique<QFile>();
    if (!file->open(descriptor.Get(), QIODevice::ReadOnly | QIODevice::Unbuffered,
                    QFileDevice::AutoCloseHandle))
        throw refuse(file->errorString());
    // With AutoCloseHandle the QFile closes the handle itself once it is open. The descriptor
    // therefore gives it up here, after the open has succeeded and not before, or the handle would
    // have two owners.
    descriptor.Release();
    return file;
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

// The size is taken before ReadHeader, which measures the header against it, and is not asked for
// again; a file that shrinks later is caught by ReadAt as a short read.
ParadoxReader::ParadoxReader(const QString& path, int codePage)
    : fileName_(QDir::toNativeSeparators(path)), device_(OpenFile(path)) {
    fileSize_ = device_->size();
    ReadHeader();
    Open(codePage);
}

ParadoxReader::ParadoxReader(QByteArray bytes, QString fileName, int codePage)
    : fileName_(std::move(fileName)), memory_(std::move(bytes)) {
    // QBuffer keeps the address of the array and makes no copy, so it is built on the member,
    // which lives as long as the reader, and not on the parameter, whose content has been moved
    // away.
    auto buffer = std::make_unique<QBuffer>(&memory_);
    buffer->open(QIODevice::ReadOnly);
    device_ = std::move(buffer);
    fileSize_ = memory_.size();
    ReadHeader();
    Open(codePage);
}

ParadoxReader::~ParadoxReader() = default;

// Needs the header already read. The caller's code page wins over the file's, and the default
// serves when neither names one: 1256 asked for and 1252 in the header gives 1256, while 0 and 0
// gives 437. The page must be set before ReadFields, which decodes the field names with it.
void ParadoxReader::Open(int codePage) {
    const int chosen = codePage > 0           ? codePage
                       : header_.codePage > 0 ? header_.codePage
                                              : kDefaultCodePage;
    // Asked first because the constructor of ParadoxCodePage throws by itself, without knowing the
    // file or the option that helps.
    if (!ParadoxCodePage::IsKnown(chosen)) {
        Fail(QStringLiteral("its code page %1 is not known; name the code page of its texts "
                            "with --codepage")
                 .arg(chosen));
    }
    codePage_ = ParadoxCodePage(chosen);
    ReadFields();
    WalkBlocks();
}

// Does not return. The checks throughout the reader count on that: the code after one takes the
// tested condition as settled.
void ParadoxReader::Fail(const QString& what) const {
    throw core::Exception(
        QStringLiteral("Cannot read the Paradox table %1: %2").arg(fileName_, what), kErrorClass);
}

// Gives exactly the bytes asked for or throws. A failed seek leaves the array empty and so meets
// the same check as a short read. Each call seeks first, so the device position left by an earlier
// read does not matter, although const methods move it.
QByteArray ParadoxReader::ReadAt(qint64 at, qint64 size) const {
    QByteArray bytes;
    if (device_->seek(at)) {
        bytes = device_->read(size);
    }
    if (bytes.size() != size) {
        Fail(QStringLiteral("the file cannot be read at byte %1: %2")
                 .arg(at)
                 .arg(device_->errorString()));
    }
    return bytes;
}

void ParadoxReader::ReadHeader() {
    if (fileSize_ < kShortHeader) {
        Fail(QStringLiteral("the file is %1 bytes long, too short for a table header")
                 .arg(fileSize_));
    }
    // The short header is enough to learn the version and the real header size; the whole header
    // replaces it in head_ once that size has been checked.
    head_ = ReadAt(0, kShortHeader);
    // Tested before the header numbers are used, since an SQLite file would otherwise be refused
    // for some odd file type or version.
    if (head_.startsWith(QByteArrayLiteral("SQLite format 3"))) {
        Fail(QStringLiteral("it is a table file of this program already, not a Paradox table"));
    }
    header_.recordSize = static_cast<int>(U16(head_, kRecordSize));
    header_.headerSize = static_cast<int>(U16(head_, kHeaderSize));
    header_.fileType = static_cast<int>(U8(head_, kFileType));
    // The count is an unsigned 32-bit number, kept in a wider type so that a large one does not
    // turn negative.
    header_.recordCount = U32(head_, kRecordCount);
    header_.fileBlocks = static_cast<int>(U16(head_, kFileBlocks));
    header_.firstBlock = static_cast<int>(U16(head_, kFirstBlock));
    header_.fieldCount = static_cast<int>(U16(head_, kFieldCount));
    header_.keyFieldCount = static_cast<int>(U16(head_, kKeyFieldCount));
    header_.versionId = static_cast<int>(U8(head_, kVersionId));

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
    const unsigned blockCode = U8(head_, kBlockKiB);
    if (!ValidBlockCode(blockCode)) {
        Fail(QStringLiteral("its header gives an invalid block size (%1)").arg(blockCode));
    }
    // The header gives the block size in KiB: a code of 4 means 4096 bytes.
    header_.blockSize = static_cast<int>(blockCode) * 1024;
    const bool extended = header_.versionId >= kFirstExtendedVersion;
    const int fixedPart = extended ? kLongHeader : kShortHeader;
    // This bound is what allows the fixed offsets below, up to the code page, to be read from
    // head_ without further tests.
    if (header_.headerSize < fixedPart) {
        Fail(QStringLiteral("its header gives a header size of %1 bytes, too small")
                 .arg(header_.headerSize));
    }
    if (header_.headerSize > fileSize_) {
        Fail(QStringLiteral("the file is cut short: it ends at byte %1, inside its %2-byte header")
                 .arg(fileSize_)
                 .arg(header_.headerSize));
    }
    head_ = ReadAt(0, header_.headerSize);
    // WalkBlocks divides by the record size, so 0 has to be refused here.
    if (header_.recordSize == 0) {
        Fail(QStringLiteral("its header gives a record size of 0"));
    }
    // At least one record must fit behind the block's head: a block of 2048 bytes takes records of
    // up to 2042.
    if (header_.recordSize + kBlockHead > header_.blockSize) {
        Fail(QStringLiteral("its records of %1 bytes do not fit in its blocks of %2 bytes")
                 .arg(header_.recordSize)
                 .arg(header_.blockSize));
    }
    if (header_.fieldCount == 0 || header_.fieldCount > 255) {
        Fail(QStringLiteral("its header gives %1 fields").arg(header_.fieldCount));
    }
    // An unkeyed table's key count means nothing, whatever it holds.
    if (header_.Keyed() && header_.keyFieldCount > header_.fieldCount) {
        Fail(QStringLiteral("it is keyed, but its header gives %1 key fields of %2 fields")
                 .arg(header_.keyFieldCount)
                 .arg(header_.fieldCount));
    }
    // A key of no fields orders nothing: such a table reads as an unkeyed one.
    if (!header_.Keyed() || header_.keyFieldCount == 0) {
        header_.keyFieldCount = 0;
    }
    // Only a real password word means that the blocks are scrambled. Paradox 4 and later put a
    // marker in the first word and keep the real word in the extended header; Paradox 3 has only
    // the first word.
    const std::uint32_t first = U32(head_, kPasswordWord1);
    const std::uint32_t second = extended ? U32(head_, kPasswordWord2) : 0;
    // A first word of 0xFF00FF00 or 0 passes the decision to the second word, and a second word of
    // 0 then means no password. Any other first word counts as a password by itself. In the
    // versions without the extended part the second word is taken as 0, so the marker alone does
    // not refuse the table.
    const std::uint32_t protection = first == kNoPasswordMarker || first == 0 ? second : first;
    if (protection != 0) {
        Fail(QStringLiteral("it is protected by a password; remove the password in Paradox and "
                            "import it again"));
    }
    // With 0 the choice falls to the caller's code page or the default in Open.
    header_.codePage = extended ? static_cast<int>(U16(head_, kCodePage)) : 0;
}

// Reads the names before the descriptors, although they lie behind them in the header, so that a
// refused descriptor can be reported by its field's name.
void ParadoxReader::ReadFields() {
    const int count = header_.fieldCount;
    const int infoStart = header_.versionId >= kFirstExtendedVersion ? kLongHeader : kShortHeader;
    // After the descriptors: a table-name pointer, one name pointer per field, the table name in
    // a fixed room, then the field names, each ending in NUL.
    const int nameRoom = header_.versionId >= kLastVersion ? 261 : 79;
    // For 3 fields in a version with the long header and a name room of 79 bytes, the names start
    // at 120 + 6 + 4 + 12 + 79 = 221.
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
        // When the names run out early, pos stands at the end of head_, where indexOf finds
        // nothing, so a missing name fails just like an unterminated one.
        const qsizetype end = head_.indexOf('\0', pos);
        if (end < 0 || end >= header_.headerSize) {
            Fail(QStringLiteral("the name of field %1 runs past the end of the header").arg(i + 1));
        }
        const std::optional<QString> name =
            codePage_.Decode(QByteArrayView(head_.constData() + pos, end - pos));
        if (!name || name->isEmpty()) {
            Fail(QStringLiteral("field %1 has no readable name").arg(i + 1));
        }
        // Names are compared without regard to case: "Name" and "NAME" count as the same field and
        // refuse the table.
        if (seen.contains(name->toLower())) {
            Fail(QStringLiteral("two fields are named \"%1\"").arg(*name));
        }
        seen.insert(name->toLower());
        names.append(*name);
        pos = end + 1;
    }

    // The descriptors hold no offsets; each field starts where the one before it ends. An alpha of
    // 10 bytes, a date and a number lie at 0, 10 and 14 and need a record size of 22.
    int offset = 0;
    for (int i = 0; i < count; ++i) {
        const unsigned code = U8(head_, infoStart + 2 * i);
        const int size = static_cast<int>(U8(head_, infoStart + 2 * i + 1));
        // One field of an unsupported kind refuses the whole table, so no column is left out
        // silently.
        if (!KnownType(code)) {
            Fail(QStringLiteral("field \"%1\" is a %2 field (type 0x%3), which the import cannot "
                                "carry over")
                     .arg(names[i], KindName(code))
                     .arg(code, 2, 16, QLatin1Char('0')));
        }
        const auto type = static_cast<ParadoxField::Type>(code);
        const int fixed = FixedSize(type);
        // An alpha field may have any width but 0, while the other kinds must have exactly their
        // own size. ReadRecord relies on this when it reads a value of f.size bytes and narrows it
        // to the type.
        if ((fixed == 0 && size == 0) || (fixed != 0 && size != fixed)) {
            Fail(QStringLiteral("field \"%1\" is a %2 field of %3 bytes")
                     .arg(names[i], TypeWord(type))
                     .arg(size));
        }
        fields_.append(ParadoxField{names[i], type, size, offset});
        offset += size;
    }
    // Once the sum agrees, each field lies wholly inside its record, and ReadRecord needs no
    // bounds checks of its own.
    if (offset != header_.recordSize) {
        Fail(QStringLiteral("its fields take %1 bytes, but its header gives a record size of %2")
                 .arg(offset)
                 .arg(header_.recordSize));
    }
}

// Follows the links from block to block, starting at the header's first block, and lists the
// blocks in that order, which is the order of the rows. Blocks off the chain are not read. A first
// block of 0 is an empty table: the loop does not run and no rows are counted.
void ParadoxReader::WalkBlocks() {
    const ParadoxHeader& h = header_;
    // The blocks that the file holds, a last one cut short among them: the header's own block
    // count is only a claim.
    const qint64 data = fileSize_ - h.headerSize;
    // Rounded up, so that a partial last block counts: 5000 bytes of data in blocks of 2048 make
    // 3. A link to block 3 is then reported as a file cut short, not as a block that is missing.
    const int inFile = static_cast<int>((data + h.blockSize - 1) / h.blockSize);
    // Block numbers start at 1, hence the extra element; index 0 stays unused.
    std::vector<bool> visited(static_cast<std::size_t>(inFile) + 1, false);
    int highest = 0;
    int from = 0; // the block whose link led here; 0 for the header's first block
    for (int block = h.firstBlock; block != 0;) {
        // Block 1 follows the header directly: with a header of 2048 bytes and blocks of 4096,
        // block 3 starts at 2048 + 2 * 4096 = 10240.
        const qint64 start = h.headerSize + qint64{block - 1} * h.blockSize;
        if (block > inFile) {
            Fail(from == 0 ? QStringLiteral("its header gives block %1 as the first block, but the "
                                            "file holds %2 blocks")
                                 .arg(block)
                                 .arg(inFile)
                           : QStringLiteral("block %1 links to block %2, but the file holds %3 "
                                            "blocks")
                                 .arg(from)
                                 .arg(block)
                                 .arg(inFile));
        }
        // This also ends the walk: each pass marks a block not seen before, so there are at most
        // inFile passes, and without the test a chain closed on itself would run for ever and
        // count its rows again and again.
        if (visited[static_cast<std::size_t>(block)]) {
            Fail(QStringLiteral("its block chain runs in a loop: block %1 links back to block %2 "
                                "(at byte %3)")
                     .arg(from)
                     .arg(block)
                     .arg(start));
        }
        visited[static_cast<std::size_t>(block)] = true;
        if (start + h.blockSize > fileSize_) {
            Fail(QStringLiteral("the file is cut short: block %1 (at byte %2) needs %3 bytes, the "
                                "file has %4")
                     .arg(block)
                     .arg(start)
                     .arg(start + h.blockSize)
                     .arg(fileSize_));
        }
        const QByteArray head = ReadAt(start, kBlockHead);
        const int next = static_cast<int>(U16(head, 0));
        // The offset counts from the end of the block's head and is signed, because a block
        // without records gives minus one record size. With records of 50 bytes, 100 means 150
        // bytes used and 3 rows, and -50 (0xFFCE) means none.
        const int lastOffset = static_cast<std::int16_t>(U16(head, 4));
        const int used = lastOffset + h.recordSize; // the bytes of the block's records
        // What passes is a whole number of records, possibly 0, that ends within the block. As the
        // block was found to lie inside the file, ReadRows can later read its records in one
        // piece.
        if (used < 0 || used % h.recordSize != 0 || kBlockHead + used > h.blockSize) {
            Fail(QStringLiteral("block %1 (at byte %2) gives an impossible place (%3) for its "
                                "last record")
                     .arg(block)
                     .arg(start)
                     .arg(lastOffset));
        }
        blocks_.push_back(Block{block, start, used / h.recordSize});
        rowCount_ += used / h.recordSize;
        highest = std::max(highest, block);
        from = block;
        block = next;
    }
    // Writers that crashed or were cut off leave counts that no longer fit the blocks; the blocks
    // are what holds the rows.
    if (rowCount_ != h.recordCount) {
        notes_ << QStringLiteral("its header counts %1 rows, but its blocks hold %2")
                      .arg(h.recordCount)
                      .arg(rowCount_);
    }
    // Reaching fewer blocks than the header counts is ordinary, as that count includes free
    // blocks; a block beyond it is worth a note.
    if (highest > h.fileBlocks) {
        notes_ << QStringLiteral("its header counts %1 blocks, but its rows reach block %2")
                      .arg(h.fileBlocks)
                      .arg(highest);
    }
}

// The types must agree with the Values that ReadRecord makes: text for alpha, whole numbers for
// short, long, date and logical, a double for number. A date stays a count of days and a logical
// becomes 0 or 1, so both go into integer columns. The first keyFieldCount fields form the key,
// and 0 means that there is none.
TableSchema ParadoxReader::Schema(const QString& tableName) const {
    TableSchema schema;
    schema.tableName = tableName;
    schema.keyFieldCount = header_.keyFieldCount;
    for (const ParadoxField& f : fields_) {
        switch (f.type) {
        case ParadoxField::Type::Alpha:
            schema.fields.append(MakeField(f.name, FieldDef::Type::Text, f.size,
                                           QStringLiteral("VARCHAR(%1)").arg(f.size)));
            break;
        case ParadoxField::Type::Short:
        case ParadoxField::Type::Logical:
            schema.fields.append(
                MakeField(f.name, FieldDef::Type::SmallInt, 0, QStringLiteral("SMALLINT")));
            break;
        case ParadoxField::Type::Long:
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

// Reads one block at a time, so memory holds a single block's records however long the table is.
// The sink gets the same list for each row, refilled in between, and must copy what it wants to
// keep. A bad value throws in the middle of the run, when the rows before it have already reached
// the sink.
void ParadoxReader::ReadRows(const std::function<void(const QList<Value>& row)>& sink) const {
    QList<Value> values;
    values.reserve(fields_.size());
    qsizetype row = 0;
    for (const Block& block : blocks_) {
        if (block.records == 0) {
            continue;
        }
        const qint64 first = block.start + kBlockHead;
        const QByteArray records = ReadAt(first, qint64{block.records} * header_.recordSize);
        for (int i = 0; i < block.records; ++i) {
            const qint64 at = qint64{i} * header_.recordSize;
            // Rows are numbered from 1 across all blocks; the number and the file position serve
            // the error messages.
            ReadRecord(records.constData() + at, ++row, block, first + at, values);
            sink(values);
        }
    }
}

QList<QList<Value>> ParadoxReader::Rows() const {
    QList<QList<Value>> rows;
    // The count comes from the blocks found in the file, not from the header, so a false header
    // count cannot ask for too much memory.
    rows.reserve(rowCount_);
    // The append keeps its own copy of the list, which the clearing for the next record does not
    // touch.
    ReadRows([&](const QList<Value>& row) { rows.append(row); });
    return rows;
}

// Fills the list with one Value per field, in field order, with an empty Value for a blank, so
// that positions match those of the schema. The record must have recordSize bytes; at is its place
// in the file.
void ParadoxReader::ReadRecord(const char* record, qsizetype row, const Block& block, qint64 at,
                               QList<Value>& values) const {
    values.clear();
    for (const ParadoxField& f : fields_) {
        const char* p = record + f.offset;
        const auto fail = [&](const QString& what) {
            Fail(QStringLiteral("row %1, field \"%2\" (block %3, at byte %4): %5")
                     .arg(QString::number(row), f.name, QString::number(block.number),
                          QString::number(at + f.offset), what));
        };
        if (f.type == ParadoxField::Type::Alpha) {
            const QByteArrayView raw(p, f.size);
            // Text ends at the first NUL and anything behind it is ignored; a text that fills its
            // field has no NUL and is taken whole. One that starts with NUL is a blank, not an
            // empty string.
            const qsizetype nul = raw.indexOf('\0');
            const QByteArrayView text = nul < 0 ? raw : raw.first(nul);
            if (text.isEmpty()) {
                values.append(Value());
                continue;
            }
            std::optional<QString> decoded = codePage_.Decode(text);
            if (decoded)
                values.append(Value(std::move(*decoded)));
            else
                fail(QStringLiteral("the text holds bytes that code page %1 does not define")
                         .arg(codePage_.Number()));
            continue;
        }
        const std::uint64_t stored = BigEndian(p, f.size);
        // A true zero does not look like this, because the stored form has its sign bit set: a
        // short 0 is 80 00.
        if (stored == 0) { // all zero bytes: a blank
            values.append(Value());
            continue;
        }
        switch (f.type) {
        case ParadoxField::Type::Short:
            // Flipping the top bit restores the ordinary signed form: 0x8005 becomes 5, and 0x7FFF
            // becomes 0xFFFF, which is -1. The narrowing to 16 bits is needed for the sign to
            // carry into the 64-bit value.
            values.append(Value(std::int64_t{
                static_cast<std::int16_t>(static_cast<std::uint16_t>(stored ^ 0x8000U))}));
            break;
        case ParadoxField::Type::Long:
        case ParadoxField::Type::Date:
            // The same with 32 bits: 0x80000001 is 1, which in a date field is day 1; the day
            // count is passed on unconverted.
            values.append(Value(std::int64_t{
                static_cast<std::int32_t>(static_cast<std::uint32_t>(stored ^ 0x80000000U))}));
            break;
        case ParadoxField::Type::Number: {
            // A positive number has its sign bit set; a negative one has every bit inverted.
            constexpr std::uint64_t sign = std::uint64_t{1} << 63;
            // 1.0 is stored as 0xBFF0000000000000 and loses its top bit to become
            // 0x3FF0000000000000. For -1.0 the file holds 0x400FFFFFFFFFFFFF, whose inverse is
            // 0xBFF0000000000000.
            const double v = std::bit_cast<double>((stored & sign) != 0 ? stored ^ sign : ~stored);
            // Bit patterns of infinities and NaN can turn up in a damaged record; they stop the
            // import rather than enter the table.
            if (!std::isfinite(v)) {
                fail(QStringLiteral("the number is not finite"));
            }
            values.append(Value(v));
            break;
        }
        case ParadoxField::Type::Logical:
            // A zero byte was taken as a blank above, so what remains must be one of these two
            // codes.
            if (stored != 0x80 && stored != 0x81) {
                fail(QStringLiteral("the logical value 0x%1 is neither true nor false")
                         .arg(stored, 2, 16, QLatin1Char('0')));
            }
            values.append(Value(std::int64_t{stored == 0x81 ? 1 : 0}));
            break;
        // Alpha fields have left the loop pass before the switch; the case keeps the switch
        // complete for the compiler.
        case ParadoxField::Type::Alpha:
            break;
        }
    }
}

} // namespace db
