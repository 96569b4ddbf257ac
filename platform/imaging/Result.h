// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <utility>

namespace brimlux {

/// A value or the text of what went wrong. Errors name the file or value at fault;
/// nothing in the imaging layer throws across a render thread.
template <class T>
class Result {
public:
    Result(T value) : value_(std::move(value)) {}
    static Result failure(std::string message) { return Result(std::nullopt, std::move(message)); }

    bool ok() const { return value_.has_value(); }
    explicit operator bool() const { return ok(); }
    const T& value() const& { return *value_; }
    T& value() & { return *value_; }
    T&& value() && { return std::move(*value_); }
    const T& operator*() const& { return *value_; }
    const T* operator->() const { return &*value_; }
    const std::string& error() const { return error_; }

private:
    Result(std::nullopt_t, std::string message) : error_(std::move(message)) {}
    std::optional<T> value_;
    std::string error_;
};

/// Success, or the text of what went wrong.
class Status {
public:
    Status() = default;
    static Status failure(std::string message) {
        Status s;
        s.error_ = std::move(message);
        s.failed_ = true;
        return s;
    }
    bool ok() const { return !failed_; }
    explicit operator bool() const { return ok(); }
    const std::string& error() const { return error_; }

private:
    std::string error_;
    bool failed_ = false;
};

}  // namespace brimlux
