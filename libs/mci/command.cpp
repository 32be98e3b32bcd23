#include "command.h"

#include <cctype>
#include <cstring>
#include <vector>

#include "mci.h"

namespace quorvex::mci {

namespace {

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::vector<std::string> splitWords(const char* p, const char* end) {
    std::vector<std::string> words;
    while (p < end) {
        while (p < end && isBlank(*p)) ++p;
        const char* start = p;
        while (p < end && !isBlank(*p)) ++p;
        if (p > start) words.emplace_back(start, p);
    }
    return words;
}

bool is(const std::string& word, const char* keyword) {
    if (word.size() != std::strlen(keyword)) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(word[i])) != keyword[i]) return false;
    return true;
}

int parseNumber(const std::string& word, int64_t& value) {
    if (word.empty() || word.size() > 10) return MCI_ERR_BAD_INTEGER;
    value = 0;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return MCI_ERR_BAD_INTEGER;
        value = value * 10 + (c - '0');
    }
    return value > INT32_MAX ? MCI_ERR_BAD_INTEGER : MCI_OK;
}

int parseOpen(const char* rest, Command& cmd) {
    while (isBlank(*rest)) ++rest;
    if (*rest != '"') return MCI_ERR_FILENAME_REQUIRED;
    const char* first = rest;
    const char* last = std::strrchr(rest, '"');
    if (last == first) return MCI_ERR_NO_CLOSING_QUOTE;
    cmd.path.assign(first + 1, last);
    if (cmd.path.empty()) return MCI_ERR_FILENAME_REQUIRED;
    const char* tail = last + 1;
    if (*tail && !isBlank(*tail)) return MCI_ERR_UNRECOGNIZED_KEYWORD;
    const std::vector<std::string> w = splitWords(tail, tail + std::strlen(tail));
    bool typed = false;
    for (size_t i = 0; i < w.size(); i += 2) {
        const bool isType = is(w[i], "type"), isAlias = is(w[i], "alias");
        if ((!isType && !isAlias) || (isType && typed) || (isAlias && !cmd.alias.empty()))
            return MCI_ERR_UNRECOGNIZED_KEYWORD;
        if (i + 1 >= w.size()) return MCI_ERR_MISSING_PARAMETER;
        if (isType) {
            if (!is(w[i + 1], "sequencer")) return MCI_ERR_UNRECOGNIZED_KEYWORD;
            typed = cmd.sequencer = true;
        } else {
            cmd.alias = w[i + 1];
        }
    }
    return cmd.alias.empty() ? MCI_ERR_MISSING_DEVICE_NAME : MCI_OK;
}

int parseStatus(const std::vector<std::string>& w, Command& cmd) {
    if (w.size() < 3) return MCI_ERR_MISSING_PARAMETER;
    if (is(w[2], "mode")) {
        cmd.item = Command::Item::Mode;
        return w.size() == 3 ? MCI_OK : MCI_ERR_UNRECOGNIZED_KEYWORD;
    }
    if (is(w[2], "length"))
        cmd.item = Command::Item::Length;
    else if (is(w[2], "position"))
        cmd.item = Command::Item::Position;
    else
        return MCI_ERR_UNRECOGNIZED_KEYWORD;
    if (w.size() == 3) return MCI_OK;
    if (!is(w[3], "track")) return MCI_ERR_UNRECOGNIZED_KEYWORD;
    if (w.size() == 4) return MCI_ERR_MISSING_PARAMETER;
    if (w.size() > 5) return MCI_ERR_UNRECOGNIZED_KEYWORD;
    int64_t n = 0;
    if (const int r = parseNumber(w[4], n)) return r;
    cmd.track = int32_t(n);
    return MCI_OK;
}

}  // namespace

std::string aliasKey(const std::string& alias) {
    std::string key = alias;
    for (char& c : key) c = char(std::tolower(static_cast<unsigned char>(c)));
    return key;
}

int parseCommand(const char* text, Command& cmd) {
    cmd = Command{};
    if (!text) return MCI_ERR_MISSING_COMMAND_STRING;
    const char* p = text;
    while (isBlank(*p)) ++p;
    if (!*p) return MCI_ERR_MISSING_COMMAND_STRING;
    const char* verbEnd = p;
    while (*verbEnd && !isBlank(*verbEnd) && *verbEnd != '"') ++verbEnd;
    const std::string verb(p, verbEnd);
    if (is(verb, "open")) {
        cmd.verb = Command::Verb::Open;
        return parseOpen(verbEnd, cmd);
    }

    const std::vector<std::string> w = splitWords(p, p + std::strlen(p));
    if (is(w[0], "set"))
        cmd.verb = Command::Verb::Set;
    else if (is(w[0], "status"))
        cmd.verb = Command::Verb::Status;
    else if (is(w[0], "play"))
        cmd.verb = Command::Verb::Play;
    else if (is(w[0], "pause"))
        cmd.verb = Command::Verb::Pause;
    else if (is(w[0], "stop"))
        cmd.verb = Command::Verb::Stop;
    else if (is(w[0], "close"))
        cmd.verb = Command::Verb::Close;
    else
        return MCI_ERR_UNRECOGNIZED_COMMAND;
    if (w.size() < 2) return MCI_ERR_MISSING_DEVICE_NAME;
    cmd.alias = w[1];

    switch (cmd.verb) {
        case Command::Verb::Set:
            if (w.size() < 3) return MCI_ERR_MISSING_PARAMETER;
            if (!is(w[2], "time")) return MCI_ERR_UNRECOGNIZED_KEYWORD;
            if (w.size() < 4 || !is(w[3], "format")) return MCI_ERR_MISSING_PARAMETER;
            if (w.size() < 5) return MCI_ERR_MISSING_PARAMETER;
            if (!is(w[4], "ms") && !is(w[4], "milliseconds")) return MCI_ERR_BAD_TIME_FORMAT;
            return w.size() == 5 ? MCI_OK : MCI_ERR_UNRECOGNIZED_KEYWORD;
        case Command::Verb::Status:
            return parseStatus(w, cmd);
        case Command::Verb::Play:
            if (w.size() == 2) return MCI_OK;
            if (!is(w[2], "from")) return MCI_ERR_UNRECOGNIZED_KEYWORD;
            if (w.size() == 3) return MCI_ERR_MISSING_PARAMETER;
            if (w.size() > 4) return MCI_ERR_UNRECOGNIZED_KEYWORD;
            return parseNumber(w[3], cmd.from);
        default:
            return w.size() == 2 ? MCI_OK : MCI_ERR_UNRECOGNIZED_KEYWORD;
    }
}

}  // namespace quorvex::mci
