/*
 * Checks that ResolveDosPath turns DOS names into host paths, against a temporary board whose
 * files are spelled in a different case from several of the names asked for.
 */
#include <gtest/gtest.h>

#include "core/dos_path.h"
#include "tests/support/temp_board.h"

namespace duvo {
namespace {

TEST(DosPath, MatchesEachComponentIgnoringCaseAndKeepsWhatIsMissing) {
    test::TempBoard board("");
    board.WriteFile("Data/Sub/File.Txt", "x");
    // Two names that differ only in case: the first in byte order wins.
    board.WriteFile("dup", "x");
    board.WriteFile("DUP", "x");
    const std::string root = board.Folder().string();

    const struct {
        std::string dosName;
        std::string expected;
    } cases[] = {
        {"Data\\Sub\\File.Txt", "Data/Sub/File.Txt"},
        {"DATA\\sub\\FILE.TXT", "Data/Sub/File.Txt"},
        {"data/sub\\file.txt", "Data/Sub/File.Txt"},
        {"data\\\\sub\\file.txt\\", "Data/Sub/File.Txt"},
        {".\\data\\..\\DATA", "./Data/../Data"},
        {"data\\Missing\\file.txt", "Data/Missing/file.txt"},
        {"C:\\BBS\\DUVO.DAT", "C:/BBS/DUVO.DAT"},
        {"Dup", "DUP"},
        {"dup", "dup"},
        {root + "\\DATA\\SUB", root + "/Data/Sub"},
        {"\\", "/"},
    };
    // An exact match comes before byte order: "dup" stays "dup", while "Dup" matches neither name
    // and gets "DUP". Once a component is missing, the rest keeps its spelling.
    for (const auto& c : cases) {
        EXPECT_EQ(ResolveDosPath(c.dosName), c.expected) << c.dosName;
    }
}

}  // namespace
}  // namespace duvo
