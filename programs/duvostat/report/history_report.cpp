#include "programs/duvostat/report/history_report.h"

#include "platform/host/png_writer.h"
#include "programs/duvostat/failure.h"
#include "programs/duvostat/report/history_chart.h"
#include "programs/duvostat/report/site_folder.h"
#include "programs/duvostat/report/site_pages.h"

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
                 std::string_view lastCollected) {
    // The folder is looked at first, so that a report refused writes nothing.
    SiteFolder site(folder, IsSiteFileName);
    const std::vector<HistoryDay> pictured = PictureDays(days);
    const auto picture = DrawTenDayChart(pictured);
    std::string failure;
    const std::optional<std::string> png = EncodeFramePng(*picture, failure);
    if (!png) throw Failure{std::string(kSiteChart) + ": " + failure};
    const SiteSource source{board, days, std::string(lastCollected), *png};
    BuildSite(source, [&](const SiteFile& file) { site.Stage(file.name, file.bytes); });
    site.Stage(kSiteChart, *png);
    site.Commit();
}

}  // namespace duvo::stat
