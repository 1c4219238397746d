/*
 * Turns the display's text cells into strings, a row at a time from the top, characters and
 * attributes separately.
 */
#include "platform/host/snapshot.h"

#include "platform/cp437.h"

namespace duvo {

std::vector<std::string> TextRows(const PcDisplay& display) {
    std::vector<std::string> rows;
    for (int row = 0; row < kTextRows; ++row) {
        std::string line;
        // Characters beyond ASCII take two or three bytes in UTF-8, so a byte offset in the row is
        // not a column.
        for (int column = 0; column < kTextColumns; ++column) AppendCp437AsUtf8(line, display.Cell(column, row).character);
        rows.push_back(std::move(line));
    }
    return rows;
}

std::vector<std::string> AttributeRows(const PcDisplay& display) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::vector<std::string> rows;
    for (int row = 0; row < kTextRows; ++row) {
        std::string line;
        for (int column = 0; column < kTextColumns; ++column) {
            const std::uint8_t attribute = display.Cell(column, row).attribute;
            // High nibble first: 0x1F gives "1F", and a column's pair starts at offset 2 * column.
            line += kHex[attribute >> 4];
            line += kHex[attribute & 0x0F];
        }
        rows.push_back(std::move(line));
    }
    return rows;
}

}  // namespace duvo
