#pragma once

// What the site's pages and data files share: the board's texts made safe,
// numbers as the tables show them, the file names of the periods' pages.

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "programs/duvostat/board_date.h"
#include "programs/duvostat/history/history_store.h"

namespace duvo::stat {

// PC text as UTF-8, escaped for an element or an attribute.
std::string BoardText(std::string_view pcText);

std::string WholeNumber(long long value);
std::string OneDecimal(double value);

std::string MonthFile(int year, int month);  // "month-2000-01.html"
std::string YearFile(int year);              // "year-2000.html"

// "<time class="date" datetime="2000-01-05">2000-01-05</time>"
std::string DateTime(const CalendarDate& date);

// The viewer's 640x200 picture shown on a 4:3 screen, as the PC shows it:
// its pixels twice as tall as they are wide and a little more. `label` is
// plain text, already escaped.
std::string ScreenPicture(const std::string& id, const std::string& label);

// A hash of a page's inputs, 128 bits from two 64-bit mixes; each value
// goes in with its length, so that no two lists of values read alike.
class InputHash {
public:
    void Bytes(std::string_view bytes) {
        Number(static_cast<long long>(bytes.size()));
        Mix(bytes);
    }
    void Number(long long value) {
        char bytes[sizeof value];
        std::memcpy(bytes, &value, sizeof value);
        Mix({bytes, sizeof bytes});
    }
    std::string Hex() const {
        char text[40];
        std::snprintf(text, sizeof text, "%016llx%016llx", static_cast<unsigned long long>(a_),
                      static_cast<unsigned long long>(b_));
        return text;
    }

private:
    // Eight bytes at a time, the rest one by one.
    void Mix(std::string_view bytes) {
        std::size_t at = 0;
        for (; at + 8 <= bytes.size(); at += 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes.data() + at, sizeof word);
            Step(word);
        }
        for (; at < bytes.size(); ++at) Step(static_cast<unsigned char>(bytes[at]));
    }
    void Step(std::uint64_t value) {
        a_ = (a_ ^ value) * 0x100000001b3ULL;
        a_ ^= a_ >> 32;
        b_ = (b_ + value + 1) * 0xff51afd7ed558ccdULL;
        b_ ^= b_ >> 29;
    }
    std::uint64_t a_ = 0xcbf29ce484222325ULL;
    std::uint64_t b_ = 0x9e3779b97f4a7c15ULL;
};

}  // namespace duvo::stat
