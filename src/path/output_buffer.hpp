#pragma once

// A large buffer in front of an output stream: the program's output goes
// out in few large writes instead of one per row, and the first write
// error is kept for the caller to report.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

namespace walk {

class OutputBuffer {
public:
    static constexpr std::size_t kCapacity = std::size_t{1} << 20;

    explicit OutputBuffer(std::FILE* out);

    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;

    // Room for `bytes` (at most kCapacity) at the returned pointer; say with
    // commit() where the text written there ends.
    char* reserve(std::size_t bytes) {
        if (kCapacity - used_ < bytes) write_out();
        return buffer_.get() + used_;
    }
    void commit(const char* end) { used_ = static_cast<std::size_t>(end - buffer_.get()); }

    void append(std::string_view text);

    // Writes out what is held and flushes the stream. Returns 0, or the
    // errno of the first failure (then nothing more is written).
    int flush();

    // Whether a write has failed already: a writer with much more to say
    // stops there.
    bool failed() const { return error_ != 0; }
    // On Windows, the Win32 error behind the first failure, where there is one.
    std::uint32_t windows_error() const { return windows_error_; }

private:
    void write_out();

    std::FILE* out_;
    std::unique_ptr<char[]> buffer_;
    std::size_t used_ = 0;
    int error_ = 0;
    std::uint32_t windows_error_ = 0;
};

}  // namespace walk
