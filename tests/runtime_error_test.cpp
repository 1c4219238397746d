/*
 * Checks how a failure becomes a DOS-style runtime error: DosErrorFromErrno turns the system's
 * errno into a DOS number, and StopWithRuntimeError throws a ProgramHalt with the report line and
 * exit code.
 */
#include <cerrno>

#include <gtest/gtest.h>

#include "core/runtime_error.h"
#include "platform/program_halt.h"

namespace duvo {
namespace {

TEST(RuntimeError, StopsWithThreeDigitNumberAndHexLocation) {
    const struct {
        int errorNumber;
        ErrorLocation location;
        const char* report;
    } cases[] = {
        {2, ErrorLocation::ConfigOpen, "Runtime error 002 at 0001:0041.\r\n"},
        {106, ErrorLocation::ConfigNumber, "Runtime error 106 at 0001:00C3.\r\n"},
        {162, ErrorLocation::DayTableClose, "Runtime error 162 at 0001:019B.\r\n"},
    };
    for (const auto& c : cases) {
        try {
            StopWithRuntimeError(c.errorNumber, c.location);
        } catch (const ProgramHalt& halt) {
            // The number is padded to three digits in the report but is the plain exit code: error
            // 2 gives "002" and ends with 2.
            EXPECT_EQ(halt.report, c.report);
            EXPECT_EQ(halt.exitCode, c.errorNumber);
        }
    }
}

TEST(RuntimeError, MapsSystemErrorsToDosNumbers) {
    const struct {
        int errnoValue;
        int dosError;
    } cases[] = {
        {ENOENT, 2}, {ENOTDIR, 3}, {ENAMETOOLONG, 3}, {ELOOP, 3}, {EMFILE, 4}, {ENFILE, 4}, {EACCES, 5},
        {EISDIR, 5}, {EROFS, 150}, {ENXIO, 152}, {ENODEV, 152}, {ENOMEDIUM, 152}, {EIO, 162}, {EBADF, 162},
        // What a security module or a FUSE file system refuses with: the
        // file is there, the sysop may not read it.
        {EPERM, 5},
    };
    // Several system errors may share a DOS number, so there is no way back from it to the errno.
    for (const auto& c : cases) EXPECT_EQ(DosErrorFromErrno(c.errnoValue), c.dosError) << c.errnoValue;
}

}  // namespace
}  // namespace duvo
