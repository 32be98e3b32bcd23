// The command texts mciSendString understands (grammar in mci.h).
#pragma once

#include <cstdint>
#include <string>

namespace quorvex::mci {

struct Command {
    enum class Verb { Open, Set, Status, Play, Pause, Stop, Close };
    enum class Item { Length, Position, Mode };

    Verb verb = Verb::Stop;
    std::string alias;       // as written; compare with sameAlias()
    std::string path;        // open: the text between the first and last quote
    bool sequencer = false;  // open: "type sequencer"
    Item item = Item::Mode;  // status
    int32_t track = -1;      // status ... track n
    int64_t from = -1;       // play from n
};

// Parses text into cmd; returns 0 or an mci result number.
int parseCommand(const char* text, Command& cmd);

// Aliases compare without regard to ASCII case.
std::string aliasKey(const std::string& alias);

}  // namespace quorvex::mci
