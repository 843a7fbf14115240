/*
 * Copies a reader's blocks into a temporary file through a callback and hands the file back for a
 * second reading. copy_reads_of has to succeed first, then the reading runs, then rewound is
 * called; the object must outlive both readings, since it owns the file.
 */
#include "path/spooled_input.hpp"

#include <cerrno>

#include "cli/diagnostic.hpp"
#include "platform/system_error.hpp"
#include "platform/temporary_file.hpp"

namespace walk {
namespace {

constexpr const char* kCopyName = "temporary file";

}  // namespace

SpooledInput::~SpooledInput() {
    if (copy_ != nullptr) std::fclose(copy_);
}

std::string SpooledInput::copy_reads_of(StepReader& reader) {
    const TemporaryFile file = open_temporary_file();
    if (file.stream == nullptr) return describe_system_error(kCopyName, file.error_number, file.windows_error);
    copy_ = file.stream;
    reader.copy_reads_to(&SpooledInput::keep, this);
    return {};
}

void SpooledInput::keep(void* context, const unsigned char* bytes, std::size_t count) {
    auto& spool = *static_cast<SpooledInput*>(context);
    if (spool.error_ != 0) return;
    // Cleared so that an old error is not reported as this one; EIO stands in when the failure
    // sets none.
    errno = 0;
    clear_windows_error();
    if (std::fwrite(bytes, 1, count, spool.copy_) != count) {
        spool.error_ = errno != 0 ? errno : EIO;
        spool.windows_error_ = last_windows_error();
    }
}

std::FILE* SpooledInput::rewound(std::string& problem) {
    if (error_ == 0) {
        errno = 0;
        clear_windows_error();
        // Buffered bytes may fail only here, so success is not known until the flush.
        if (std::fflush(copy_) != 0) {
            error_ = errno != 0 ? errno : EIO;
            windows_error_ = last_windows_error();
        }
    }
    if (error_ != 0) {
        problem = describe_system_error(kCopyName, error_, windows_error_);
        return nullptr;
    }
    std::rewind(copy_);
    return copy_;
}

}  // namespace walk
