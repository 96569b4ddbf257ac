// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brimlux::cli {

/// Options in the usual style: `--name value`, `--name=value`, `-n value`, flags,
/// positional arguments, and `--` ending the options.
class ArgumentParser {
public:
    struct Option {
        std::string longName;
        char shortName = 0;
        bool takesValue = true;
    };

    explicit ArgumentParser(std::vector<Option> options) : options_(std::move(options)) {}

    /// False with `error()` set for an unknown option or a missing value.
    /// Everything after `--` is positional; `--` itself is never a value.
    bool parse(const std::vector<std::string>& args);

    bool has(const std::string& longName) const { return values_.count(longName) > 0; }
    std::optional<std::string> value(const std::string& longName) const;
    const std::vector<std::string>& positional() const { return positional_; }
    const std::string& error() const { return error_; }

private:
    const Option* find(const std::string& longName) const;
    const Option* find(char shortName) const;

    std::vector<Option> options_;
    std::map<std::string, std::string> values_;
    std::vector<std::string> positional_;
    std::string error_;
};

/// A whole number in [low, high] written in plain decimal digits, or nothing.
std::optional<int> parseInt(const std::string& text, int low, int high);
/// A number in [low, high] written in plain decimal (digits, one optional
/// point), or nothing.
std::optional<double> parseNumber(const std::string& text, double low, double high);
/// What is wrong with `text` as the value of `option` that parseInt (`whole`)
/// or parseNumber refused: not such a number at all, or one out of range.
std::string numberError(const std::string& option, const std::string& text, double low, double high, bool whole);

}  // namespace brimlux::cli
