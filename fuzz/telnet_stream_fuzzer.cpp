// Any bytes from a telnet connection, fed in cuts the first byte chooses.
//
// What must hold for every stream:
//   - the keys do not depend on where the stream was cut into reads;
//   - no more key bytes than bytes received, and none at all from a stream
//     without a data byte;
//   - a stream with no IAC and no CR gives itself back;
//   - a screen escaped for output and read back is the screen (0xFF
//     doubled, then undoubled), once any CR is followed by another byte.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz/fuzz_script.h"
#include "platform/terminal/door/telnet_stream.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace duvo;
    using duvo::fuzz::Require;
    if (size == 0) return 0;
    const std::size_t cut = 1 + data[0] % 7;
    const std::string_view stream(reinterpret_cast<const char*>(data + 1), size - 1);

    std::string whole;
    TelnetInputFilter().Feed(stream, whole);
    std::string pieces;
    TelnetInputFilter filter;
    for (std::size_t at = 0; at < stream.size(); at += cut) filter.Feed(stream.substr(at, cut), pieces);
    Require(whole == pieces, "keys that depend on the cuts");
    Require(whole.size() <= stream.size(), "more keys than bytes");
    if (stream.find('\xFF') == std::string_view::npos && stream.find('\r') == std::string_view::npos)
        Require(whole == stream, "plain bytes changed");

    std::string screen(stream);
    for (char& c : screen)
        if (c == '\r') c = 'r';
    std::string back;
    TelnetInputFilter().Feed(TelnetEscaped(screen), back);
    Require(back == screen, "an escaped screen that does not read back");
    return 0;
}
