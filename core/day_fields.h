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
extern const std::array<DayField, kDayFieldCount> kDayFields;

// The field of that name, or nullptr.
const DayField* FindDayField(std::string_view name);

// The field's value as the file holds it.
std::int64_t FieldValue(const DayRecord& record, const DayField& field);

// Stores `value`, which must lie within Minimum() to Maximum().
void SetFieldValue(DayRecord& record, const DayField& field, std::int64_t value);

}  // namespace duvo
