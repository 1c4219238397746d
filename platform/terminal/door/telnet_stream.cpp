/*
 * Turns a telnet byte stream into key bytes and prepares screen bytes for the way back. Feed takes
 * each byte through a switch on state_, which outlives the call, so one filter must see one
 * connection's bytes in order. TelnetEscaped keeps no state, so output can be escaped in pieces,
 * but each piece just once.
 */
#include "platform/terminal/door/telnet_stream.h"

namespace duvo {
namespace {

constexpr unsigned char kIac = 0xFF;
constexpr unsigned char kDont = 0xFE;
constexpr unsigned char kWill = 0xFB;
constexpr unsigned char kSb = 0xFA;
constexpr unsigned char kCr = 0x0D;
constexpr unsigned char kLf = 0x0A;

}  // namespace

void TelnetInputFilter::Feed(std::string_view received, std::string& keys) {
    for (const char c : received) {
        const auto byte = static_cast<unsigned char>(c);
        switch (state_) {
            case State::AfterCr:
                // Leaving AfterCr first means one byte at most is swallowed. Any other byte is
                // handled as data: CR CR gives two keys, and CR IAC starts a command.
                state_ = State::Data;
                // The NUL or LF that ends a telnet line is no key of its own.
                if (byte == 0 || byte == kLf) break;
                [[fallthrough]];
            case State::Data:
                if (byte == kIac) {
                    state_ = State::Command;
                } else {
                    // A CR is passed on at once, so Enter does not wait for an LF that may come in
                    // a later read.
                    keys.push_back(c);
                    if (byte == kCr) state_ = State::AfterCr;
                }
                break;
            case State::Command:
                if (byte == kIac) {
                    keys.push_back(c);
                    state_ = State::Data;
                } else if (byte >= kWill && byte <= kDont) {
                    state_ = State::Option;
                } else if (byte == kSb) {
                    state_ = State::Subnegotiation;
                } else {
                    state_ = State::Data;
                }
                break;
            case State::Option:
                // The option byte is dropped whatever its value, so even 0xFF here starts no
                // command.
                state_ = State::Data;
                break;
            case State::Subnegotiation:
                if (byte == kIac) state_ = State::SubnegotiationIac;
                break;
            case State::SubnegotiationIac:
                // IAC IAC is a data byte of it; IAC SE ends it, and so does
                // any other command there, a peer's mistake.
                state_ = byte == kIac ? State::Subnegotiation : State::Data;
                break;
        }
    }
}

std::string TelnetEscaped(std::string_view screen) {
    std::string escaped;
    escaped.reserve(screen.size());
    for (const char c : screen) {
        escaped.push_back(c);
        if (static_cast<unsigned char>(c) == kIac) escaped.push_back(c);
    }
    return escaped;
}

}  // namespace duvo
