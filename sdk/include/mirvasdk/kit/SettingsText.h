#pragma once

// Authoring kit: the "key=value" settings text a surface hands the host to keep. One lexer
// for every surface; what differs between stored texts is how ';' is written, so that is a
// parameter (texts saved before must read as they did). Header-only.

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace mirvasdk::kit {

// One stored format. Both formats escape the escape character, line breaks ("\n", "\r") and
// ';'; any other escaped character stands for itself, and an escape never swallows a line
// break.
class SettingsText {
public:
    // semicolonEscape: ';' in a value is written as '\' followed by it. semicolonAlwaysSeparates:
    // an unescaped ';' ends an entry wherever it is; when false only in a text of one line (so
    // that a whole text fits on a command line), and a text of several lines keeps its ';'
    // inside values, as texts saved before ';' was escaped have them.
    constexpr SettingsText(char semicolonEscape, bool semicolonAlwaysSeparates)
        : semicolonEscape_(semicolonEscape), semicolonAlwaysSeparates_(semicolonAlwaysSeparates)
    {
    }
    // One entry per line, ';' written "\;" (the OSC and browser surfaces).
    static constexpr SettingsText Lines() { return {';', false}; }
    // Entries on lines or between ';', ';' written "\s" (the MIDI surfaces).
    static constexpr SettingsText Semicolons() { return {'s', true}; }

    struct Entry {
        std::string_view key;
        std::string_view value; // as written: Unescape what may hold any text
    };

    // The entries of text that hold a '=' (the key is what comes before the first), in order;
    // anything else is skipped. A line's trailing '\r' is dropped.
    std::vector<Entry> Entries(std::string_view text) const
    {
        std::vector<Entry> entries;
        const bool semicolons = semicolonAlwaysSeparates_ || text.find('\n') == std::string_view::npos;
        std::size_t start = 0;
        for (std::size_t i = 0; i <= text.size(); ++i) {
            if (i + 1 < text.size() && text[i] == '\\' && text[i + 1] != '\n') {
                ++i;
                continue;
            }
            if (i < text.size() && text[i] != '\n' && !(semicolons && text[i] == ';'))
                continue;
            std::string_view entry = text.substr(start, i - start);
            start = i + 1;
            if (!entry.empty() && entry.back() == '\r')
                entry.remove_suffix(1);
            if (const std::size_t eq = entry.find('='); eq != std::string_view::npos)
                entries.push_back({entry.substr(0, eq), entry.substr(eq + 1)});
        }
        return entries;
    }

    std::string Escape(std::string_view value) const
    {
        std::string out;
        out.reserve(value.size());
        for (char c : value) {
            switch (c) {
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case ';': out += '\\', out += semicolonEscape_; break;
            default: out += c;
            }
        }
        return out;
    }

    std::string Unescape(std::string_view value) const
    {
        std::string out;
        out.reserve(value.size());
        for (std::size_t i = 0; i < value.size(); ++i) {
            if (value[i] != '\\' || i + 1 == value.size()) {
                out += value[i];
                continue;
            }
            const char next = value[++i];
            out += next == 'n' ? '\n' : next == 'r' ? '\r' : next == semicolonEscape_ ? ';' : next;
        }
        return out;
    }

    // "key=value" and its line break, the value escaped.
    std::string Line(std::string_view key, std::string_view value) const
    {
        return std::string(key) + "=" + Escape(value) + "\n";
    }
    // A user button's "<key>.data" and "<key>.command" lines, each only when it is set.
    std::string ButtonLines(std::string_view key, std::string_view commandData, std::string_view commandID) const
    {
        std::string out;
        if (!commandData.empty())
            out += Line(std::string(key) + ".data", commandData);
        if (!commandID.empty())
            out += Line(std::string(key) + ".command", commandID);
        return out;
    }

    // The message for a value refused while reading, whose key keeps what it had.
    static void KeptPrevious(std::vector<std::string>* messages, std::string_view key, const std::string& why)
    {
        if (messages)
            messages->push_back(std::string(key) + ": " + why + "; kept the previous value");
    }

    // A decimal number lo..hi, the whole text; false leaves out alone.
    static bool ParseNumber(std::string_view text, std::uint32_t lo, std::uint32_t hi, std::uint32_t& out)
    {
        std::uint32_t value = 0;
        const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || value < lo || value > hi)
            return false;
        out = value;
        return true;
    }

private:
    char semicolonEscape_;
    bool semicolonAlwaysSeparates_;
};

} // namespace mirvasdk::kit
