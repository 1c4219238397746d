/*
 * Describes the numeric members of a DayRecord as data, so that one pair of routines can read and
 * write them all. The table supplies offset, width and sign; FieldValue and SetFieldValue use
 * these to reach the record's raw bytes, widening to 64 bits on the way out and narrowing on the
 * way in. Minimum and Maximum derive the limits that SetFieldValue asserts.
 */
#include "core/day_fields.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <type_traits>

namespace duvo {

namespace {

template <typename Field>
constexpr DayField Describe(std::string_view name, std::size_t offset, std::string_view screenLabel) {
    return DayField{name, offset, sizeof(Field),
                    std::is_signed_v<Field> ? FieldSign::Signed : FieldSign::Unsigned, screenLabel};
}

}  // namespace

// Each entry takes its offset and type from DayRecord itself, so the table
// cannot drift from the layout.
#define DUVO_DAY_FIELD(member, label) \
    Describe<decltype(DayRecord::member)>(#member, offsetof(DayRecord, member), label)

// The initializer must match kDayFieldCount: one entry too many fails to compile, but one too few
// compiles and leaves a zero-width, nameless field at the end.
const std::array<DayField, kDayFieldCount> kDayFields = {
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

std::int64_t DayField::Minimum() const {
    // The shift is done in 64 bits, so a 4-byte field does not overflow; a signed 2-byte field
    // gives -(1 << 15) = -32768.
    return sign == FieldSign::Unsigned ? 0 : -(std::int64_t{1} << (8 * width_bytes - 1));
}

std::int64_t DayField::Maximum() const {
    const int valueBits = sign == FieldSign::Unsigned ? 8 * static_cast<int>(width_bytes)
                                                      : 8 * static_cast<int>(width_bytes) - 1;
    return (std::int64_t{1} << valueBits) - 1;
}

// Matches the member name exactly, case included; screen labels are not searched.
const DayField* FindDayField(std::string_view name) {
    const auto* found =
        std::find_if(kDayFields.begin(), kDayFields.end(), [name](const DayField& f) { return f.name == name; });
    return found != kDayFields.end() ? found : nullptr;
}

std::int64_t FieldValue(const DayRecord& record, const DayField& field) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record) + field.offset;
    std::uint32_t raw = 0;
    // Little-endian, as the file and DayRecord's static_assert fix it.
    for (std::size_t i = field.width_bytes; i-- > 0;) raw = (raw << 8) | bytes[i];
    if (field.sign == FieldSign::Unsigned) return raw;
    const std::uint32_t signBit = std::uint32_t{1} << (8 * field.width_bytes - 1);
    // Removes the sign bit, then subtracts its weight if it was set: 0xFFFE gives 32766 - 32768 =
    // -2.
    const std::int64_t value = raw & (signBit - 1);
    return (raw & signBit) != 0 ? value - static_cast<std::int64_t>(signBit) : value;
}

void SetFieldValue(DayRecord& record, const DayField& field, std::int64_t value) {
    assert(value >= field.Minimum() && value <= field.Maximum());
    auto* bytes = reinterpret_cast<unsigned char*>(&record) + field.offset;
    // As unsigned, a negative value keeps its two's complement bits: -2 in two bytes is stored as
    // FE FF.
    auto raw = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < field.width_bytes; ++i, raw >>= 8) bytes[i] = static_cast<unsigned char>(raw & 0xFF);
}

}  // namespace duvo
