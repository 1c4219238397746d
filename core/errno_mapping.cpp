#include <algorithm>
#include <array>
#include <cerrno>

#include "core/runtime_error.h"

namespace duvo {

namespace {

// What the sysop sees for each system error while an input file is opened,
// read or closed. DOS has far fewer error numbers than Linux, so several
// system errors share one:
//
//   errno                        DOS error
//   ENOENT                         2  file not found (the opener reports 3
//                                     instead when the folder is missing)
//   ENOTDIR, ENAMETOOLONG, ELOOP   3  path not found
//   EMFILE, ENFILE                 4  too many open files
//   EACCES, EPERM, EISDIR          5  access denied (also, at the open,
//                                     ENXIO for a name that is no regular
//                                     file: a socket or a missing device)
//   EROFS                        150  disk is write-protected
//   ENXIO, ENODEV, ENOMEDIUM     152  drive not ready (ENXIO otherwise)
//   EIO and everything else      162  hardware failure
struct ErrnoMapping {
    int errnoValue;
    DosError dosError;
};

constexpr std::array kErrnoMappings{
    ErrnoMapping{ENOENT, DosError::FileNotFound},
    ErrnoMapping{ENOTDIR, DosError::PathNotFound},
    ErrnoMapping{ENAMETOOLONG, DosError::PathNotFound},
    ErrnoMapping{ELOOP, DosError::PathNotFound},
    ErrnoMapping{EMFILE, DosError::TooManyOpenFiles},
    ErrnoMapping{ENFILE, DosError::TooManyOpenFiles},
    ErrnoMapping{EACCES, DosError::AccessDenied},
    ErrnoMapping{EPERM, DosError::AccessDenied},
    ErrnoMapping{EISDIR, DosError::AccessDenied},
    ErrnoMapping{EROFS, DosError::DiskWriteProtected},
    ErrnoMapping{ENXIO, DosError::DriveNotReady},
    ErrnoMapping{ENODEV, DosError::DriveNotReady},
    ErrnoMapping{ENOMEDIUM, DosError::DriveNotReady},
    ErrnoMapping{EIO, DosError::GeneralFailure},
};

}  // namespace

int DosErrorFromErrno(int errnoValue) {
    const auto* found = std::find_if(kErrnoMappings.begin(), kErrnoMappings.end(),
                                     [errnoValue](const ErrnoMapping& m) { return m.errnoValue == errnoValue; });
    const DosError error = found != kErrnoMappings.end() ? found->dosError : DosError::GeneralFailure;
    return static_cast<int>(error);
}

}  // namespace duvo
