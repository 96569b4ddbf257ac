// SPDX-License-Identifier: MIT
#include "cli/ArgumentParser.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace brimlux::cli {

// Turns a list of argument strings into option values and positional arguments, and checks numbers
// given as text. The parser walks the arguments once, looks each option up by its long or short
// name and stores the value under the long name, so both spellings share one entry. It stops at
// the first mistake and leaves the message in error_; what was stored before that stays. The
// number functions share one syntax check, which also lets the error text tell a malformed number
// from one out of range.
const ArgumentParser::Option* ArgumentParser::find(const std::string& longName) const {
    for (const Option& o : options_)
        if (o.longName == longName) return &o;
    return nullptr;
}

const ArgumentParser::Option* ArgumentParser::find(char shortName) const {
    // A shortName of 0 means the option has no short form, so it must not match even a NUL
    // character.
    for (const Option& o : options_)
        if (o.shortName && o.shortName == shortName) return &o;
    return nullptr;
}

bool ArgumentParser::parse(const std::vector<std::string>& args) {
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // An empty string and a lone "-" are too short to be options, so they count as positional.
        if (optionsEnded || a.size() < 2 || a[0] != '-') {
            positional_.push_back(a);
            continue;
        }
        if (a == "--") {
            optionsEnded = true;
            continue;
        }
        const Option* option = nullptr;
        std::optional<std::string> inlineValue;
        std::string shown = a;
        if (a[1] == '-') {
            const size_t eq = a.find('=');
            // The first '=' splits: "--quality=92" has it at index 9, so the name is the 7
            // characters from index 2 and the value is "92". Later '=' signs stay in the value.
            const std::string name = a.substr(2, eq == std::string::npos ? std::string::npos : eq - 2);
            if (eq != std::string::npos) inlineValue = a.substr(eq + 1);
            option = find(name);
            shown = "--" + name;
        } else if (a.size() == 2) {
            // Short options stand alone: "-q92" is not looked up and ends as an unknown option.
            option = find(a[1]);
        }
        if (!option) {
            error_ = "unknown option '" + shown + "'";
            return false;
        }
        if (!option->takesValue) {
            if (inlineValue) {
                error_ = "option '" + shown + "' takes no value";
                return false;
            }
            values_[option->longName] = "";
            continue;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error_ = "option '" + shown + "' needs a value";
                return false;
            }
            // "--" always ends the options, so `--out-dir -- a.jpg` is a missing
            // folder rather than a folder named "--" and no input.
            if (args[i + 1] == "--") {
                error_ = "option '" + shown + "' needs a value";
                return false;
            }
            // Taken even when it starts with '-', so "--quality -5" stores "-5"; advancing i keeps
            // it from being parsed again.
            inlineValue = args[++i];
        }
        // A repeated option overwrites its entry, so the last value wins.
        values_[option->longName] = *inlineValue;
    }
    return true;
}

std::optional<std::string> ArgumentParser::value(const std::string& longName) const {
    auto it = values_.find(longName);
    if (it == values_.end()) return std::nullopt;
    return it->second;
}

namespace {

/// Plain decimal notation only: the C parsers would also take leading blanks,
/// hexadecimal, exponents and "inf", none of which a user means on purpose.
bool isPlainDecimal(const std::string& text, bool allowFraction) {
    size_t i = text.size() > 1 && text[0] == '-' ? 1 : 0;
    size_t digits = 0;
    bool point = false;
    for (; i < text.size(); ++i) {
        const char c = text[i];
        if (c >= '0' && c <= '9') {
            ++digits;
        } else if (c == '.' && allowFraction && !point) {
            point = true;
        } else {
            return false;
        }
    }
    // ".5" and "5." pass, while "." and "-." have no digit and fail.
    return digits > 0;
}

}  // namespace

std::optional<int> parseInt(const std::string& text, int low, int high) {
    if (!isPlainDecimal(text, false)) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The range is tested on the long, before the cast, so the int cannot wrap; errno catches text
    // too large even for a long.
    if (errno || *end || v < low || v > high) return std::nullopt;
    return int(v);
}

namespace {

/// A bound as a person writes it: 100, 0.5.
std::string formatNumber(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

}  // namespace

std::string numberError(const std::string& option, const std::string& text, double low, double high, bool whole) {
    const std::string range = "from " + formatNumber(low) + " to " + formatNumber(high);
    const std::string shown = "--" + option + " '" + text + "'";
    // The text was refused already, so one with valid syntax can only be out of range. With whole
    // set, "2.5" fails the syntax check and gets the other message.
    if (isPlainDecimal(text, !whole)) return shown + " is out of range: give a number " + range;
    return shown + " is not a " + (whole ? "whole decimal number " : "decimal number ") + range;
}

std::optional<double> parseNumber(const std::string& text, double low, double high) {
    if (!isPlainDecimal(text, true)) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (errno || *end || !std::isfinite(v) || v < low || v > high) return std::nullopt;
    return v;
}

}  // namespace brimlux::cli
