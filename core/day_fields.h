#pragma once

// The numeric fields of a DayRecord as a table, for code that handles every
// field the same way: the record screen's labels, and listing, exporting,
// importing and checking a day.
//
// The table is in file order and names each field as the code does. The
// date (offset 0, a length byte and 8 characters) is not a number and is
// not in the table. Values are read and written at the field's offset, so
// the table works on the record's bytes exactly as DUVO.DAT holds them.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <type_traits>

#include "core/day_record.h"

namespace duvo {

enum class FieldSign { Signed, Unsigned };

struct DayField {
    std::string_view name;         // as in DayRecord: "users300"
    std::size_t offset;            // within the 45-byte record
    std::size_t width_bytes;       // 2 or 4
    FieldSign sign;
    std::string_view screenLabel;  // as the record screen writes it, "" for a field it never shows

    std::int64_t Minimum() const;
    std::int64_t Maximum() const;
};

inline constexpr std::size_t kDayFieldCount = 16;

namespace day_fields_detail {

template <typename Field>
constexpr DayField Describe(std::string_view name, std::size_t offset, std::string_view screenLabel) {
    return DayField{name, offset, sizeof(Field),
                    std::is_signed_v<Field> ? FieldSign::Signed : FieldSign::Unsigned, screenLabel};
}

}  // namespace day_fields_detail

// Each entry takes its offset and type from DayRecord itself, so the table
// cannot drift from the layout.
#define DUVO_DAY_FIELD(member, label) \
    day_fields_detail::Describe<decltype(DayRecord::member)>(#member, offsetof(DayRecord, member), label)

inline constexpr std::array<DayField, kDayFieldCount> kDayFields = {
    DUVO_DAY_FIELD(users300, "300  bps --> "),
    DUVO_DAY_FIELD(users1200, "1200 bps --> "),
    DUVO_DAY_FIELD(users2400, "2400 bps --> "),
    DUVO_DAY_FIELD(users9600, "9600 bps --> "),
    DUVO_DAY_FIELD(usersOther, "Other    --> "),
    DUVO_DAY_FIELD(percentActivity, "Percent Activity --> "),
    DUVO_DAY_FIELD(totalCalls, "Tot Number Calls --> "),
    DUVO_DAY_FIELD(newUsers, "Number New Users --> "),
    DUVO_DAY_FIELD(publicPosts, "Number Pub Posts --> "),
    DUVO_DAY_FIELD(privatePosts, "Number Pri Posts --> "),
    DUVO_DAY_FIELD(sysopNotes, "# Notes to Sysop --> "),
    DUVO_DAY_FIELD(reserved31, ""),
    DUVO_DAY_FIELD(uploads, "# Uploads    --> "),
    DUVO_DAY_FIELD(downloads, "# Downloads  --> "),
    DUVO_DAY_FIELD(kbUploaded, "K Uploads    --> "),
    DUVO_DAY_FIELD(kbDownloaded, "K Downloads  --> "),
};

#undef DUVO_DAY_FIELD

// The field of that name, or nullptr.
const DayField* FindDayField(std::string_view name);

// The field at that offset in DayRecord, for code that names a field by its
// member (offsetof(DayRecord, users300)); nullptr for an offset where no
// field starts. Usable at compile time, so such a name is checked there.
// Its position in kDayFields. Used in constant expressions, where an offset
// that no field has stops the build.
constexpr int DayFieldIndex(std::size_t offset) {
    for (std::size_t index = 0; index < kDayFields.size(); ++index)
        if (kDayFields[index].offset == offset) return static_cast<int>(index);
    throw "no field of the record at this offset";
}

// The field's value as the file holds it.
std::int64_t FieldValue(const DayRecord& record, const DayField& field);

// Stores `value`, which must lie within Minimum() to Maximum().
void SetFieldValue(DayRecord& record, const DayField& field, std::int64_t value);

}  // namespace duvo
