/*
 * Checks loading the table of 25 day records from the board's data file. DayTableImage builds the
 * file's bytes by hand, the tests write them under a temporary folder, and LoadDayTable reads them
 * back through the configured path. Besides the layout, the tests cover DOS-style names,
 * write-protected files, very long paths and the error reported for each failing step.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/day_table.h"
#include "platform/program_halt.h"
#include "tests/support/temp_board.h"

namespace duvo {
namespace {

// Writes the lowest byte first: 0x1234 at offset 9 puts 0x34 at 9 and 0x12 at 10. A negative
// number is passed as its unsigned bit pattern and cut to the width, so 0xFFFE in two bytes reads
// back as -2.
void PutLittleEndian(std::string& bytes, std::size_t offset, std::uint32_t value, int width_bytes) {
    for (int i = 0; i < width_bytes; ++i) {
        bytes[offset + static_cast<std::size_t>(i)] = static_cast<char>(value >> (8 * i));
    }
}

// A file image written byte by byte, so the layout is checked against the
// file's own order and not against the struct: every field of day 1 differs
// from its neighbours in both bytes, and day 25's last field ends the table.
std::string DayTableImage() {
    // A record is 45 bytes, its last field starting at 41 and taking four, so 25 of them make
    // 1125. Whatever is not set below stays zero.
    std::string bytes(kDayTable_bytes, '\0');
    // The date is stored as a length byte and eight characters, which is why the next field starts
    // at 9.
    bytes[0] = 8;
    std::memcpy(&bytes[1], "01-02-93", 8);
    PutLittleEndian(bytes, 9, 0x1234, 2);       // users300
    PutLittleEndian(bytes, 17, 0xFFFE, 2);      // usersOther = -2
    PutLittleEndian(bytes, 29, 0x0A0B, 2);      // sysopNotes
    PutLittleEndian(bytes, 31, 0x5A5A, 2);      // reserved31
    PutLittleEndian(bytes, 33, 0x0C0D, 2);      // uploads
    PutLittleEndian(bytes, 35, 0x0E0F, 2);      // downloads
    PutLittleEndian(bytes, 37, 100000, 4);      // kbUploaded
    PutLittleEndian(bytes, 41, 0xFFFEEE90, 4);  // kbDownloaded = -70000
    PutLittleEndian(bytes, kDayTable_bytes - 4, 0x01020304, 4);  // day 25's kbDownloaded
    return bytes;
}

// Runs a load that must fail and returns the halt for checking. If it succeeds, the failure is
// recorded with ADD_FAILURE, because FAIL would return without a value, and the caller goes on
// with an empty halt.
ProgramHalt LoadExpectingHalt(ReaderConfig& config) {
    try {
        LoadDayTable(config);
    } catch (const ProgramHalt& halt) {
        return halt;
    }
    ADD_FAILURE() << "loaded";
    return {};
}

class DayTableLoad : public ::testing::Test {
protected:
    test::TempBoard board_{""};
};

TEST_F(DayTableLoad, KeepsTheFirst1125BytesLittleEndian) {
    // Files of exactly 1125 bytes and of 4000 must load alike; the 0xEE filler would show up if
    // any of it were read into the table.
    for (const std::size_t extra_bytes : {0u, 4000u - 1125u}) {
        SCOPED_TRACE(extra_bytes);
        board_.WriteFile("BBS/DUVO.DAT", DayTableImage() + std::string(extra_bytes, '\xEE'));
        ReaderConfig config;
        config.dataPath.Assign("BBS");
        const DayTable table = LoadDayTable(config);

        // The packed fields are compared as copies: a reference to one would
        // be misaligned.
        const DayRecord& day1 = table.Day(1);
        EXPECT_EQ(day1.Date(), "01-02-93");
        EXPECT_EQ(int{day1.users300}, 0x1234);
        EXPECT_EQ(int{day1.usersOther}, -2);
        EXPECT_EQ(int{day1.sysopNotes}, 0x0A0B);
        EXPECT_EQ(int{day1.uploads}, 0x0C0D);
        EXPECT_EQ(int{day1.downloads}, 0x0E0F);
        EXPECT_EQ(int{day1.kbUploaded}, 100000);
        EXPECT_EQ(int{day1.kbDownloaded}, -70000);
        EXPECT_EQ(int{table.Day(25).kbDownloaded}, 0x01020304);
        // Covers what is not compared by name above, such as the reserved field and days 2 to 24.
        EXPECT_EQ(std::memcmp(&table, DayTableImage().data(), kDayTable_bytes), 0);
    }
}

// Makes the process act as an ordinary user for a while, so that a file's
// write protection holds even when the tests run as root.
class ActAsNobody {
public:
    // Without root rights there is nothing to give up. Otherwise the folder is opened to everyone
    // first, while that is still permitted, since user 65534 may not be able to enter it.
    ActAsNobody() {
        if (::geteuid() != 0) return;
        std::filesystem::permissions(std::filesystem::current_path(), std::filesystem::perms::all);
        // Stays false if the switch fails, so the destructor then leaves the user alone.
        dropped_ = ::seteuid(65534) == 0;
    }
    ~ActAsNobody() {
        // Failing to become root again would leave every later test running as the wrong user, so
        // the process ends here.
        if (dropped_ && ::seteuid(0) != 0) std::abort();
    }

private:
    bool dropped_ = false;
};

TEST_F(DayTableLoad, FindsTheFileByItsDosNameAndOpensItReadOnly) {
    // The drive is an ordinary folder named "c:", and all names are lower case, so C:\BBS is found
    // only by translating the separators and ignoring case.
    board_.WriteFile("c:/bbs/duvo.dat", DayTableImage());
    ASSERT_EQ(::chmod("c:/bbs/duvo.dat", 0444), 0);
    ReaderConfig config;
    config.dataPath.Assign("C:\\BBS");
    {
        // The guard's scope ends right after the load, so root rights are back before the
        // temporary folder is cleaned up.
        ActAsNobody guard;
        EXPECT_EQ(int{LoadDayTable(config).Day(1).users300}, 0x1234);
    }
    // The translation must not write back into the configuration.
    EXPECT_EQ(config.dataPath.View(), "C:\\BBS");
}

TEST_F(DayTableLoad, OpensTheWholeNameWhenTheShownPathIsCut) {
    std::string folder;
    // 25 parts of 9 characters and 24 separators make 249. Adding "\DUVO.DAT" gives 258, more than
    // a 255-character string holds, so a name built in such a string would lose its end.
    for (int i = 0; i < 25; ++i) folder += (i ? "\\" : "") + std::string("d23456789");
    ASSERT_EQ(folder.size(), 249u);
    std::string onDisk = folder;
    std::replace(onDisk.begin(), onDisk.end(), '\\', '/');
    board_.WriteFile(onDisk + "/DUVO.DAT", DayTableImage());

    ReaderConfig config;
    config.dataPath.Assign(folder);
    EXPECT_EQ(int{LoadDayTable(config).Day(1).users300}, 0x1234);
    EXPECT_EQ(config.dataPath.View(), folder);
}

TEST_F(DayTableLoad, StopsWithTheErrorNumberOfTheFailingStep) {
    struct Case {
        const char* name;
        const char* fileOnDisk;  // nullptr: none
        std::size_t size_bytes;
        const char* dataPath;
        const char* report;
        int exitCode;
    };
    // The two read errors share one address and the three open errors another. A missing file is
    // 2, but a missing folder on the way to it is 3. Writing "BBS/DUVO.DAT/x" turns DUVO.DAT
    // itself into a folder.
    const Case cases[] = {
        {"one byte short", "BBS/DUVO.DAT", 1124, "BBS", "Runtime error 100 at 0001:0178.\r\n", 100},
        {"empty", "BBS/DUVO.DAT", 0, "BBS", "Runtime error 100 at 0001:0178.\r\n", 100},
        {"missing file", nullptr, 0, "BBS", "Runtime error 002 at 0001:0152.\r\n", 2},
        {"missing folder", nullptr, 0, "NoSuchDir\\BBS", "Runtime error 003 at 0001:0152.\r\n", 3},
        {"a folder of that name", "BBS/DUVO.DAT/x", 1125, "BBS", "Runtime error 005 at 0001:0152.\r\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilt for each case, so that the file or folder left by the one before cannot satisfy
        // the "missing file" case.
        std::filesystem::remove_all("BBS");
        std::filesystem::create_directory("BBS");
        if (c.fileOnDisk) board_.WriteFile(c.fileOnDisk, DayTableImage().substr(0, c.size_bytes));
        ReaderConfig config;
        config.dataPath.Assign(c.dataPath);
        const ProgramHalt halt = LoadExpectingHalt(config);
        EXPECT_EQ(halt.report, c.report);
        EXPECT_EQ(halt.exitCode, c.exitCode);
    }
}

}  // namespace
}  // namespace duvo
