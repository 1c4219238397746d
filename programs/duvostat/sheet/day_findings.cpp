/*
 * Tests one day's record for values that contradict each other or their own meaning, and describes
 * each in words. FindImpossibleValues passes over empty days first, then collects findings in a
 * fixed order: the date, negative counts, activity, calls against users. The tests are
 * independent, so one bad field does not hide another.
 */
#include "programs/duvostat/sheet/day_findings.h"

#include <algorithm>
#include <array>
#include <cstring>

#include "core/day_fields.h"
#include "programs/duvostat/board_date.h"
#include "programs/duvostat/pc_text.h"

namespace duvo::stat {

namespace {

constexpr std::int64_t kFullActivity_tenths = 1000;
constexpr std::array<std::string_view, 5> kUserFields = {"users300", "users1200", "users2400", "users9600",
                                                         "usersOther"};

void FindDateProblem(const DayRecord& record, std::vector<DayFinding>& findings) {
    const std::string shown = "\"" + PcTextForDisplay(record.Date()) + "\"";
    // The length is tested first, and a date with a bad length is not parsed as well, so a day has
    // at most one date finding.
    if (record.dateLength > DayRecord::kDateCapacity) {
        findings.push_back({"date", "its length byte is " + std::to_string(record.dateLength) +
                                        ", above 8 (the viewer shows " + shown + ")"});
    } else if (!ParseBoardDate(record.Date())) {
        findings.push_back({"date", shown + " does not parse as MM/DD/YY"});
    }
}

}  // namespace

// Looks at the raw bytes, not the fields: a record whose numbers are all 0 but with a character
// left in its date is not empty.
bool IsEmptyDay(const DayRecord& record) {
    std::array<unsigned char, sizeof(DayRecord)> bytes;
    std::memcpy(bytes.data(), &record, sizeof record);
    return std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; });
}

std::vector<DayFinding> FindImpossibleValues(const DayRecord& record) {
    std::vector<DayFinding> findings;
    if (IsEmptyDay(record)) return findings;

    FindDateProblem(record, findings);
    for (const DayField& field : kDayFields) {
        const std::int64_t value = FieldValue(record, field);
        if (field.sign == FieldSign::Signed && value < 0) {
            findings.push_back({std::string(field.name), std::to_string(value) + " is a negative count"});
        }
    }

    const std::int64_t activity = record.percentActivity;
    if (activity > kFullActivity_tenths) {
        findings.push_back({"percentActivity", std::to_string(activity) + " is over 100 % (1000 tenths)"});
    }

    std::int64_t users = 0;
    // Each name must be in kDayFields, as the lookup is dereferenced unchecked. With 3, 10, 5, 0
    // and 2 users the sum is 20: 20 calls pass, 19 are a finding.
    for (std::string_view name : kUserFields) users += FieldValue(record, *FindDayField(name));
    if (record.totalCalls < users) {
        findings.push_back({"totalCalls", std::to_string(record.totalCalls) + " is below the " +
                                              std::to_string(users) + " users of the day"});
    }
    return findings;
}

}  // namespace duvo::stat
