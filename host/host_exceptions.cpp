#include "host/host_exceptions.h"

#include <utility>

#include "host/pal.h"

BaseException::BaseException(uint32_t code) : error_code_(code) { compose(); }

BaseException::BaseException(uint32_t code, std::string what_text)
    : error_code_(code), what_text_(std::move(what_text)) {
    compose();
}

BaseException::BaseException(std::string what_text) : what_text_(std::move(what_text)) { compose(); }

BaseException::BaseException(std::string message, uint32_t code) : message_(std::move(message)), error_code_(code) {
    compose();
}

BaseException::~BaseException() = default;

void BaseException::compose() {
    if (!what_text_.empty()) return;
    what_text_ = message_;
    // A zero code means "no system error": appending strerror(0) ("Success")
    // to the message would report a failure as a success.
    if (error_code_ != 0) {
        if (!message_.empty()) what_text_ += ": ";
        what_text_ += pal::to_error_string(static_cast<int>(error_code_));
    }
}

const char* BaseException::what() const noexcept { return what_text_.c_str(); }
