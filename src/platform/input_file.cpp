#include "platform/input_file.hpp"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>

#if defined(_WIN32)
#include <io.h>
#else
#include <unistd.h>
#endif

namespace walk {

#if defined(_WIN32)

int open_input_file(const char* path) {
    // Without _O_CREAT the file is never made; _O_BINARY keeps the C
    // library from translating line ends or stopping at Ctrl-Z: the reader
    // does both itself, the same everywhere.
    const int descriptor = _open(path, _O_RDONLY | _O_BINARY);
    return descriptor < 0 ? kNoInputFile : descriptor;
}

InputRead read_input_file(int descriptor, unsigned char* buffer, std::size_t capacity) {
    const unsigned count = capacity > INT_MAX ? unsigned{INT_MAX} : static_cast<unsigned>(capacity);
    for (;;) {
        errno = 0;
        const int got = _read(descriptor, buffer, count);
        if (got >= 0) return InputRead{static_cast<std::size_t>(got), 0};
        if (errno != EINTR) return InputRead{0, errno != 0 ? errno : EIO};
    }
}

int input_file_of_stream(std::FILE* stream) {
    const int descriptor = _fileno(stream);
    if (descriptor < 0) return kNoInputFile;
    _setmode(descriptor, _O_BINARY);
    // The stream may have read ahead of where it stands: the descriptor is
    // put where the stream is, where it can seek.
    const long long at = _ftelli64(stream);
    if (at >= 0) _lseeki64(descriptor, at, SEEK_SET);
    return descriptor;
}

bool is_regular_input_file(int descriptor, std::uint64_t& size) {
    struct _stat64 status;
    if (_fstat64(descriptor, &status) != 0 || (status.st_mode & _S_IFMT) != _S_IFREG) return false;
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

void close_input_file(int descriptor) { _close(descriptor); }

#else

// Without 64-bit offsets a 32-bit build fails to open a file over 2 GiB
// (EOVERFLOW), and cannot say where in it the stream stands.
static_assert(sizeof(off_t) >= 8, "build with _FILE_OFFSET_BITS=64: a step file may pass 2 GiB");

int open_input_file(const char* path) {
    // Without O_CREAT the file is never made.
    int descriptor;
    do {
        descriptor = open(path, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    } while (descriptor < 0 && errno == EINTR);
    return descriptor < 0 ? kNoInputFile : descriptor;
}

InputRead read_input_file(int descriptor, unsigned char* buffer, std::size_t capacity) {
    // POSIX leaves a read of more than SSIZE_MAX bytes to the system.
    const std::size_t count = capacity > SSIZE_MAX ? std::size_t{SSIZE_MAX} : capacity;
    for (;;) {
        const ssize_t got = read(descriptor, buffer, count);
        if (got >= 0) return InputRead{static_cast<std::size_t>(got), 0};
        if (errno != EINTR) return InputRead{0, errno != 0 ? errno : EIO};
    }
}

int input_file_of_stream(std::FILE* stream) {
    const int descriptor = fileno(stream);
    if (descriptor < 0) return kNoInputFile;
    // The stream may have read ahead of where it stands (glibc's fseek
    // fills its buffer from a block's start): the descriptor is put where
    // the stream is, where it can seek.
    const off_t at = ftello(stream);
    if (at >= 0) lseek(descriptor, at, SEEK_SET);
    return descriptor;
}

bool is_regular_input_file(int descriptor, std::uint64_t& size) {
    struct stat status;
    if (fstat(descriptor, &status) != 0 || !S_ISREG(status.st_mode)) return false;
    size = static_cast<std::uint64_t>(status.st_size);
    return true;
}

void close_input_file(int descriptor) { close(descriptor); }

#endif

}  // namespace walk
