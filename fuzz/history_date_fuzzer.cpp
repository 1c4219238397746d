// Any bytes as a board's date text and as an ISO date.
//
// A board date that parses is a day of 1980 to 2079 that counts to a day
// number and back unchanged and whose ISO text parses to the same day; an ISO date that parses is written
// back as the same bytes.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "fuzz/fuzz_script.h"
#include "programs/duvostat/board_date.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duvo::stat;
    using duvo::fuzz::Require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const auto date = ParseBoardDate(text);
    if (date) {
        Require(date->year >= 1980 && date->year <= 2079, "a two-digit year outside 1980 to 2079");
        Require(DateOfDayNumber(DayNumber(*date)) == *date, "a day number that does not count back");
        Require(DayNumber(*date) + 1 == DayNumber(DateOfDayNumber(DayNumber(*date) + 1)), "days not one apart");
        Require(ParseIsoDate(IsoDateText(*date)) == date, "an ISO text that does not parse back");
        Require(text.substr(6, 2) == IsoDateText(*date).substr(2, 2), "the year's last two digits changed");
    }

    if (const auto iso = ParseIsoDate(text)) {
        Require(IsoDateText(*iso) == text, "an ISO date written back differently");
        Require(DateOfDayNumber(DayNumber(*iso)) == *iso, "an ISO day number that does not count back");
    }
    return 0;
}
