#pragma once

// DOS file names on Linux.
//
// The configuration names folders the DOS way, and the program builds names
// with "\". On Linux:
//   - "\" and "/" both separate components;
//   - a name that starts with a separator is absolute, anything else is
//     relative to the current folder;
//   - each component that does not exist under its exact name is matched
//     without regard to ASCII case among the entries of its folder (the
//     first match in byte order wins when several differ only in case).
// Nothing else is changed: "." and ".." keep their meaning, and a drive
// letter such as "C:" is an ordinary component.

#include <string>
#include <string_view>

namespace duvo {

// The Linux path for a DOS name. Components that cannot be found are kept as
// written, so opening the result fails with the error the system gives.
std::string ResolveDosPath(std::string_view dosName);

}  // namespace duvo
