#pragma once

// Telnet (RFC 854, 855) reduced to what a door needs: the caller's key bytes
// in, the screen's bytes out. The board has already negotiated the session,
// so whatever negotiation still arrives is dropped, never answered:
//
//   IAC WILL/WONT/DO/DONT x   three bytes, dropped
//   IAC SB ... IAC SE         dropped whole (an IAC IAC inside is data of
//                             the subnegotiation, dropped too)
//   IAC IAC                   one 0xFF key byte
//   IAC and any other command (NOP, GA, AYT...) dropped
//   CR NUL, CR LF             one CR, so one Enter is one key
//
// The filter is a state machine fed any cut of the stream: a command split
// across reads is finished by the next one, and it holds no more than the
// state itself, whatever arrives (a subnegotiation is skipped, not kept).

#include <cstdint>
#include <string>
#include <string_view>

namespace duvo {

class TelnetInputFilter {
public:
    // Appends the key bytes in `received` to `keys`.
    void Feed(std::string_view received, std::string& keys);

private:
    enum class State : std::uint8_t { Data, AfterCr, Command, Option, Subnegotiation, SubnegotiationIac };
    State state_ = State::Data;
};

// `screen` as it goes on a telnet connection: each 0xFF (a visible
// character in CP437) doubled, so the caller's client does not take it for
// IAC.
std::string TelnetEscaped(std::string_view screen);

}  // namespace duvo
