// Placeholders so the tree links while the file readers are written.
#include "core/day_table.h"
#include "core/dos_path.h"
#include "core/runtime_error.h"

namespace duvo {
ReaderConfig ParseConfiguration(ByteSource&) { return {}; }
ReaderConfig LoadConfiguration() { StopWithRuntimeError(DosError::FileNotFound, ErrorLocation::ConfigOpen); }
DayTable LoadDayTable(ReaderConfig&) { return {}; }
std::string ResolveDosPath(std::string_view name) { return std::string(name); }
int DosErrorFromErrno(int) { return 162; }
}  // namespace duvo
