#pragma once

// duvostat's commands. Each takes the arguments after its name, writes its
// result on standard output and returns the exit code; a usage or file
// error is thrown as a Failure (exit code 64 or 2).

#include <span>
#include <string_view>

namespace duvo::stat {

using Arguments = std::span<const std::string_view>;

int RunShow(Arguments arguments);
int RunExport(Arguments arguments);
int RunImport(Arguments arguments);
int RunCheck(Arguments arguments);

// The history past 25 days; their database failures have exit codes of
// their own (history_database.h).
int RunCollect(Arguments arguments);
int RunHistory(Arguments arguments);
int RunReport(Arguments arguments);
int RunBoards(Arguments arguments);

}  // namespace duvo::stat
