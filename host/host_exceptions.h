// The hosting layer's own exceptions.
#pragma once

#include <cstdint>
#include <exception>
#include <string>

// An error with a code and a text. what() is the given text when there is one,
// else the message followed by the system's error text for a non-zero code
// (": " between them when both are present). It is composed once, at
// construction, so what() never allocates and returns the same data each call.
class BaseException : public std::exception {
public:
    explicit BaseException(uint32_t code);
    BaseException(uint32_t code, std::string what_text);
    explicit BaseException(std::string what_text);
    BaseException(std::string message, uint32_t code);
    ~BaseException() override;

    const char* what() const noexcept override;
    uint32_t error_code() const noexcept { return error_code_; }
    const std::string& message() const noexcept { return message_; }

private:
    void compose();

    std::string message_;
    uint32_t error_code_ = 0;
    std::string what_text_;
};

class HostException : public BaseException {
public:
    using BaseException::BaseException;
};
