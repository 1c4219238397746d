#pragma once

// Readable views of the display, for tests and for the headless front end.

#include <string>
#include <vector>

#include "platform/pc_display.h"

namespace duvo {

// The 25 text rows, each 80 characters of CP437 shown as UTF-8.
std::vector<std::string> TextRows(const PcDisplay& display);

// The 25 attribute rows, each 80 two-digit upper-case hexadecimal attributes
// with no separator (160 characters).
std::vector<std::string> AttributeRows(const PcDisplay& display);

}  // namespace duvo
