#pragma once
// Placeholder until the terminal front end lands.
#include "platform/headless_front_end.h"
namespace duvo {
class TerminalFrontEnd : public HeadlessFrontEnd {};
}  // namespace duvo
