/*
 * Gathers output in one block and hands it to the stream when the block fills or flush is called.
 * The first failure is kept, and after it nothing more reaches the stream. Callers must end with
 * flush, since the destructor writes nothing.
 */
#include "path/output_buffer.hpp"

#include <cerrno>
#include <cstring>

#include "platform/system_error.hpp"

namespace walk {

OutputBuffer::OutputBuffer(std::FILE* out) : out_(out), buffer_(new char[kCapacity]) {}

void OutputBuffer::append(std::string_view text) {
    while (!text.empty()) {
        const std::size_t room = kCapacity - used_;
        const std::size_t piece = text.size() < room ? text.size() : room;
        std::memcpy(buffer_.get() + used_, text.data(), piece);
        used_ += piece;
        text.remove_prefix(piece);
        if (used_ == kCapacity) write_out();
    }
}

void OutputBuffer::write_out() {
    if (error_ == 0 && used_ != 0) {
        errno = 0;
        clear_windows_error();
        if (std::fwrite(buffer_.get(), 1, used_, out_) != used_) {
            // A short write may leave errno at 0, which would read as success.
            error_ = errno != 0 ? errno : EIO;
            windows_error_ = last_windows_error();
        }
    }
    // Emptied even after a failure, so append and reserve still find room.
    used_ = 0;
}

int OutputBuffer::flush() {
    write_out();
    if (error_ == 0) {
        errno = 0;
        clear_windows_error();
        if (std::fflush(out_) != 0 || std::ferror(out_)) {
            error_ = errno != 0 ? errno : EIO;
            windows_error_ = last_windows_error();
        }
    }
    return error_;
}

}  // namespace walk
