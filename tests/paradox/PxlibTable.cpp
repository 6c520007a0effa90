#include "PxlibTable.h"

#include <cerrno>
#include <cstring>
#include <gtest/gtest.h>
#include <iconv.h>

// pxlib's header declares C functions without saying so.
extern "C" {
#include <paradox.h>
}

namespace {

// ADD_FAILURE doesn't return from Write, so the checks on pxlib's results there are what stop it.
void Failed(pxdoc_t*, int type, const char* message, void*) {
    ADD_FAILURE() << "pxlib (" << type << "): " << message;
}

// Allocates with the document's own allocator, because pxlib later frees the name itself; the
// extra byte holds the terminating NUL.
char* Copy(pxdoc_t* px, const std::string& text) {
    auto* copy = static_cast<char*>(px->malloc(px, text.size() + 1, "PxlibTable"));
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

// The text in the table's code page, by the C library's converter: Debian 13's pxlib is built
// without its own re-encoding, and the program's code-page table must not be its own oracle.
std::string Encoded(const std::string& utf8, int codePage) {
    const std::string encoding = "CP" + std::to_string(codePage);
    const iconv_t convert = ::iconv_open(encoding.c_str(), "UTF-8");
    if (convert == reinterpret_cast<iconv_t>(-1)) {
        ADD_FAILURE() << "iconv knows no " << encoding << ": " << std::strerror(errno);
        return {};
    }
    std::string in = utf8;
    std::string out(utf8.size(), '\0'); // a code-page character is never longer than in UTF-8
    char* from = in.data();
    char* to = out.data();
    std::size_t left = in.size();
    std::size_t room = out.size();
    if (::iconv(convert, &from, &left, &to, &room) == static_cast<std::size_t>(-1))
        ADD_FAILURE() << encoding << " cannot hold \"" << utf8 << "\": " << std::strerror(errno);
    ::iconv_close(convert);
    out.resize(out.size() - room);
    return out;
}

} // namespace

// Only text takes its size from the caller; the other kinds have a fixed width, which Write relies
// on for the offsets within a record.
PxlibTable::Field PxlibTable::Alpha(std::string name, int size) {
    return {std::move(name), pxfAlpha, size};
}
PxlibTable::Field PxlibTable::Short(std::string name) {
    return {std::move(name), pxfShort, 2};
}
PxlibTable::Field PxlibTable::Long(std::string name) {
    return {std::move(name), pxfLong, 4};
}
PxlibTable::Field PxlibTable::Number(std::string name) {
    return {std::move(name), pxfNumber, 8};
}
PxlibTable::Field PxlibTable::Logical(std::string name) {
    return {std::move(name), pxfLogical, 1};
}
PxlibTable::Field PxlibTable::DateField(std::string name) {
    return {std::move(name), pxfDate, 4};
}

void PxlibTable::Write(const QString& path) const {
    PX_boot();
    pxdoc_t* px = PX_new();
    ASSERT_NE(px, nullptr);
    px->errorhandler = Failed;
    // pxlib takes the descriptors over and frees them with the document.
    auto* descriptors =
        static_cast<pxfield_t*>(px->malloc(px, sizeof(pxfield_t) * fields.size(), "PxlibTable"));
    int recordSize = 0;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        descriptors[i].px_fname = Copy(px, fields[i].name);
        descriptors[i].px_ftype = fields[i].type;
        descriptors[i].px_flen = fields[i].size;
        descriptors[i].px_fdc = 0;
        recordSize += fields[i].size;
    }
    const QByteArray file = path.toLocal8Bit();
    ASSERT_EQ(PX_create_file(px, descriptors, static_cast<int>(fields.size()), file.constData(),
                             keyFields > 0 ? pxfFileTypIndexDB : pxfFileTypNonIndexDB),
              0);
    // The version is only taken from the document's header when the file is closed.
    px->px_head->px_fileversion = version;
    if (keyFields > 0)
        PX_set_value(px, "numprimkeys", static_cast<float>(keyFields));
    PX_set_value(px, "codepage", static_cast<float>(codePage));
    PX_set_tablename(px, tableName.c_str());

    std::vector<char> record(static_cast<std::size_t>(recordSize));
    for (const Row& row : rows) {
        std::fill(record.begin(), record.end(), '\0'); // all zero bytes: every field blank
        char* at = record.data();
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const Field& f = fields[i];
            const Cell& cell = i < row.size() ? row[i] : Cell{};
            if (const auto* n = std::get_if<std::int64_t>(&cell)) {
                if (f.type == pxfShort)
                    PX_put_data_short(px, at, f.size, static_cast<short>(*n));
                else
                    PX_put_data_long(px, at, f.size, static_cast<int>(*n));
            } else if (const auto* d = std::get_if<double>(&cell)) {
                PX_put_data_double(px, at, f.size, *d);
            } else if (const auto* s = std::get_if<std::string>(&cell)) {
                std::string text = Encoded(*s, codePage);
                PX_put_data_alpha(px, at, f.size, text.data());
            } else if (const auto* b = std::get_if<bool>(&cell)) {
                PX_put_data_byte(px, at, f.size, *b ? 1 : 0);
            } else if (const auto* day = std::get_if<Date>(&cell)) {
                // pxlib's own day number of the date, as it would store it.
                pxval_t* value = PX_make_date(px, day->year, day->month, day->day);
                ASSERT_NE(value, nullptr);
                PX_put_data_long(px, at, f.size, static_cast<int>(value->value.lval));
                px->free(px, value);
            }
            at += f.size;
        }
        ASSERT_GE(PX_put_record(px, record.data()), 0);
    }
    PX_close(px);
    PX_delete(px);
}
