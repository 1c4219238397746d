/*
 * Reads and writes a day's numbers through table entries instead of members. A name lookup yields
 * an entry, whose offset, width and sign then drive the range limits and the byte-wise load and
 * store.
 */
#include "core/day_fields.h"

#include <algorithm>
#include <cassert>
#include <cstring>

namespace duvo {

std::int64_t DayField::Minimum() const {
    // The 64-bit one keeps the shift by 31 for a four-byte field in range; two signed bytes give
    // -32768.
    return sign == FieldSign::Unsigned ? 0 : -(std::int64_t{1} << (8 * width_bytes - 1));
}

std::int64_t DayField::Maximum() const {
    const int valueBits = sign == FieldSign::Unsigned ? 8 * static_cast<int>(width_bytes)
                                                      : 8 * static_cast<int>(width_bytes) - 1;
    return (std::int64_t{1} << valueBits) - 1;
}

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
    const std::int64_t value = raw & (signBit - 1);
    // The sign bit weighs minus its value: bytes FE FF give 32766 - 32768 = -2.
    return (raw & signBit) != 0 ? value - static_cast<std::int64_t>(signBit) : value;
}

void SetFieldValue(DayRecord& record, const DayField& field, std::int64_t value) {
    assert(value >= field.Minimum() && value <= field.Maximum());
    auto* bytes = reinterpret_cast<unsigned char*>(&record) + field.offset;
    // Conversion to unsigned wraps modulo 2^64, so -2 leaves FE FF as its low bytes, which
    // FieldValue turns back into -2.
    auto raw = static_cast<std::uint64_t>(value);
    for (std::size_t i = 0; i < field.width_bytes; ++i, raw >>= 8) bytes[i] = static_cast<unsigned char>(raw & 0xFF);
}

}  // namespace duvo
