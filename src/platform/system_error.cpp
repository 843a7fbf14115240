#include "platform/system_error.hpp"

#include <cstdlib>
#include <cstring>

#if defined(_WIN32)
#include <windows.h>
#endif

namespace walk {

#if defined(_WIN32)

void clear_windows_error() { _doserrno = 0; }

std::uint32_t last_windows_error() { return static_cast<std::uint32_t>(_doserrno); }

namespace {

// Windows' text for a Win32 error in the user's language, or empty when it
// has none. The text ends in a line end (and now and then a space), which a
// one-line message must not carry.
std::string windows_error_text(std::uint32_t code) {
    char* text = nullptr;
    const DWORD length =
        FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string result;
    if (length != 0 && text != nullptr) result.assign(text, length);
    if (text != nullptr) LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
        result.pop_back();
    }
    return result;
}

}  // namespace

std::string system_error_text(int error_number, std::uint32_t windows_error) {
    if (windows_error != 0) {
        std::string text = windows_error_text(windows_error);
        if (!text.empty()) return text;
    }
    return std::strerror(error_number);
}

#else

void clear_windows_error() {}

std::uint32_t last_windows_error() { return 0; }

std::string system_error_text(int error_number, std::uint32_t) { return std::strerror(error_number); }

#endif

}  // namespace walk
