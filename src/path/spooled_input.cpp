#include "path/spooled_input.hpp"

#include <cerrno>
#include <memory>

#include "cli/diagnostic.hpp"

namespace walk {
namespace {

constexpr std::size_t kCopyBlock = std::size_t{1} << 16;

}  // namespace

SpooledInput::~SpooledInput() {
    if (copy_ != nullptr) std::fclose(copy_);
}

std::string SpooledInput::copy_from(std::FILE* in, const std::string& in_name) {
    // tmpfile's file has no name: it is gone once closed, or if the process dies.
    errno = 0;
    copy_ = std::tmpfile();
    if (copy_ == nullptr) return describe_system_error("temporary file", errno != 0 ? errno : EIO);
    std::unique_ptr<char[]> block(new char[kCopyBlock]);
    for (;;) {
        errno = 0;
        const std::size_t got = std::fread(block.get(), 1, kCopyBlock, in);
        if (got == 0) {
            if (std::ferror(in)) return describe_system_error(in_name, errno != 0 ? errno : EIO);
            break;
        }
        errno = 0;
        if (std::fwrite(block.get(), 1, got, copy_) != got) {
            return describe_system_error("temporary file", errno != 0 ? errno : EIO);
        }
    }
    errno = 0;
    if (std::fflush(copy_) != 0) return describe_system_error("temporary file", errno != 0 ? errno : EIO);
    return {};
}

std::FILE* SpooledInput::rewound() {
    std::rewind(copy_);
    return copy_;
}

}  // namespace walk
