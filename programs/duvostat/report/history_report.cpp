#include "programs/duvostat/report/history_report.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <future>
#include <map>
#include <sstream>

#include "programs/duvostat/report/chart_png.h"
#include "programs/duvostat/failure.h"
#include "programs/duvostat/report/history_chart.h"
#include "programs/duvostat/report/site_folder.h"
#include "programs/duvostat/report/site_html.h"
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

namespace {

constexpr std::string_view kRecordHead = "duvostat report pages 1";
constexpr std::size_t kRecordLimit_bytes = 16 << 20;

// This program's own file: another build may make other bytes of the same
// history, so a record made by another is not trusted.
std::string ProgramIdentity() {
    struct stat info {};
    if (::stat("/proc/self/exe", &info) != 0) return "";
    return std::to_string(info.st_dev) + ":" + std::to_string(info.st_ino) + ":" + std::to_string(info.st_size) +
           ":" + std::to_string(info.st_mtim.tv_sec) + "." + std::to_string(info.st_mtim.tv_nsec);
}

struct RecordedPage {
    std::string key;
    std::string identity;
};

// The record an earlier report left of its keyed pages: each page's name,
// the key it was made from and the identity its file had once written.
// Anything but a record of this program gives none, and every page is made.
std::map<std::string, RecordedPage, std::less<>> ReadRecord(const SiteFolder& site, const std::string& program) {
    std::map<std::string, RecordedPage, std::less<>> pages;
    const std::optional<std::string> text = site.ReadFound(kSitePageRecord, kRecordLimit_bytes);
    if (!text || program.empty()) return pages;
    std::istringstream lines(*text);
    std::string head, made;
    if (!std::getline(lines, head) || head != kRecordHead || !std::getline(lines, made) ||
        made != "program " + program) {
        return pages;
    }
    std::string name, key, identity;
    while (lines >> name >> key >> identity) pages[name] = {key, identity};
    return pages;
}

}  // namespace

void WriteReport(const std::string& folder, const HistoryBoard& board, std::span<const HistoryDay> days,
                 std::string_view lastCollected, const std::optional<BoardFiles>& boardFiles) {
    // The folder is looked at first, so that a report refused writes nothing.
    SiteFolder site(folder, IsSiteFileName, IsSiteFolderName);
    ViewerFolder viewer(folder, boardFiles);
    const std::string program = ProgramIdentity();
    const auto recorded = ReadRecord(site, program);
    // A page is kept unread only when the record says it was made from the
    // same key and its file is still the one that was written then: a page
    // edited, replaced or removed since is made again.
    std::vector<std::pair<std::string, std::string>> keyed;
    const KeptPage kept = [&](const std::string& name, const std::string& key) {
        const auto page = recorded.find(name);
        if (page == recorded.end() || page->second.key != key || page->second.identity.empty() ||
            page->second.identity != site.IdentityOf(name) || !site.Keep(name)) {
            return false;
        }
        keyed.emplace_back(name, key);
        return true;
    };
    const std::vector<HistoryDay> pictured = PictureDays(days);
    const auto picture = DrawTenDayChart(pictured);
    // The picture is compressed again only when its pixels changed, and
    // then on a thread of its own while the pages are made (zopfli takes
    // about as long as the pages of ten years).
    InputHash pixels;
    pixels.Bytes({reinterpret_cast<const char*>(picture->frame.data()), picture->frame.size()});
    const std::string pictureKey = pixels.Hex();
    std::future<std::optional<std::string>> png;
    if (!kept(std::string(kSiteChart), pictureKey)) png = std::async(std::launch::async, ChartPng, std::cref(*picture));
    const SiteSource source{board, days, std::string(lastCollected), viewer.Written()};
    BuildSite(
        source,
        [&](const SiteFile& file) {
            site.Stage(file.name, file.bytes);
            if (!file.key.empty()) keyed.emplace_back(file.name, file.key);
        },
        kept);
    if (png.valid()) {
        const std::optional<std::string> bytes = png.get();
        if (!bytes) throw Failure{std::string(kSiteChart) + ": the picture could not be compressed"};
        site.Stage(kSiteChart, *bytes);
        keyed.emplace_back(kSiteChart, pictureKey);
    }
    site.Keep(kSitePageRecord);  // replaced below
    // The viewer first, so that no page links to a viewer not yet there.
    viewer.Commit();
    site.Commit();
    // Said to a sysop at the terminal; a scheduled report without the
    // viewer has gone well, and cron mails whatever it says.
    if (!viewer.Note().empty() && ::isatty(STDERR_FILENO)) WriteMessage(viewer.Note(), "report: ");
    // The record for the next report, with each page's file as it is now.
    // A record not written costs the next report only the time to make
    // every page; one left from before still names files this report
    // replaced by their old identities, which no longer match.
    std::string record = std::string(kRecordHead) + "\nprogram " + program + "\n";
    std::sort(keyed.begin(), keyed.end());
    for (const auto& [name, key] : keyed) {
        const std::string identity = site.IdentityOf(name);
        if (!identity.empty()) record += name + " " + key + " " + identity + "\n";
    }
    if (program.empty() || site.ReadFound(kSitePageRecord, kRecordLimit_bytes) == record) return;
    try {
        site.Replace(kSitePageRecord, record);
    } catch (const Failure&) {
    }
}

}  // namespace duvo::stat
