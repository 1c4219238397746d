#include "programs/duvostat/report/history_report.h"

#include <unistd.h>

#include "platform/host/png_writer.h"
#include "programs/duvostat/failure.h"
#include "programs/duvostat/report/history_chart.h"
#include "programs/duvostat/report/site_folder.h"
#include "programs/duvostat/report/site_pages.h"
#include "programs/duvostat/report/viewer_folder.h"
#include "programs/duvostat/tool_output.h"

namespace duvo::stat {

std::string EscapeHtml(std::string_view utf8) {
    std::string out;
    for (const char c : utf8) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            case '\'': out += "&#39;"; break;
            default: out += c;
        }
    }
    return out;
}

void WriteReport(const std::string& folder, const HistoryBoard& board, std::span<const HistoryDay> days,
                 std::string_view lastCollected, const std::optional<BoardFiles>& boardFiles) {
    // The folder is looked at first, so that a report refused writes nothing.
    SiteFolder site(folder, IsSiteFileName, IsSiteFolderName);
    ViewerFolder viewer(folder, boardFiles);
    const std::vector<HistoryDay> pictured = PictureDays(days);
    const auto picture = DrawTenDayChart(pictured);
    std::string failure;
    const std::optional<std::string> png = EncodeFramePng(*picture, failure);
    if (!png) throw Failure{std::string(kSiteChart) + ": " + failure};
    const SiteSource source{board, days, std::string(lastCollected), *png, viewer.Written()};
    BuildSite(source, [&](const SiteFile& file) { site.Stage(file.name, file.bytes); });
    site.Stage(kSiteChart, *png);
    // The viewer first, so that no page links to a viewer not yet there.
    viewer.Commit();
    site.Commit();
    // Said to a sysop at the terminal; a scheduled report without the
    // viewer has gone well, and cron mails whatever it says.
    if (!viewer.Note().empty() && ::isatty(STDERR_FILENO)) WriteMessage(viewer.Note(), "report: ");
}

}  // namespace duvo::stat
