#pragma once

// `duvostat report DIR`: the board's history as a static web site that
// needs no server and no JavaScript (see site_pages.h for its files), written
// in place into DIR (see site_folder.h).

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

// Text made safe inside HTML or XML, in an element or an attribute.
std::string EscapeHtml(std::string_view utf8);

// Writes the site of `days` into `folder`; a Failure naming the path when
// it cannot. `lastCollected` is the time of the board's last collect, the
// only time the pages show. With the board's files, and the viewer's
// installed, the site has the viewer too (viewer_folder.h).
void WriteReport(const std::string& folder, const HistoryBoard& board, std::span<const HistoryDay> days,
                 std::string_view lastCollected, const std::optional<BoardFiles>& boardFiles);

}  // namespace duvo::stat
