#include "cli/report.hpp"

#include <cerrno>
#include <cmath>

namespace walk {

std::int32_t coordinate_to_int32(double coordinate) {
    // A coordinate cannot become infinite or NaN (it would take more steps
    // than a file can hold), but keep the conversion total all the same.
    if (!std::isfinite(coordinate)) return 0;
    // fmod is exact: the result is the truncated value's remainder modulo
    // 2^32 (plus the dropped fraction), with magnitude below 2^32, so the
    // casts below are defined for every input, however large.
    constexpr double kTwoTo32 = 4294967296.0;
    double reduced = std::trunc(std::fmod(coordinate, kTwoTo32));
    auto low_bits = static_cast<std::uint32_t>(static_cast<std::int64_t>(reduced));
    return static_cast<std::int32_t>(low_bits);
}

std::string format_report(Position position) {
    return std::to_string(coordinate_to_int32(position.x)) + '\n' +
           std::to_string(coordinate_to_int32(position.y)) + '\n';
}

int write_report(std::FILE* out, Position position) {
    std::string text = format_report(position);
    errno = 0;
    std::size_t written = std::fwrite(text.data(), 1, text.size(), out);
    int error = 0;
    if (written != text.size() || std::fflush(out) != 0 || std::ferror(out)) {
        error = errno != 0 ? errno : EIO;
    }
    // Some failures show only when the file is closed (a quota on a network
    // file system, a write the system had put off), so the close is part of
    // the write, as in the GNU tools.
    errno = 0;
    if (std::fclose(out) != 0 && error == 0) error = errno != 0 ? errno : EIO;
    return error;
}

}  // namespace walk
