#include "platform/temporary_file.hpp"

#include <cerrno>
#include <cstdlib>
#include <string>

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace walk {

#if defined(_WIN32)

namespace {

TemporaryFile windows_failure(DWORD code) {
    TemporaryFile failed;
    failed.error_number = EIO;
    failed.windows_error = static_cast<std::uint32_t>(code);
    return failed;
}

}  // namespace

TemporaryFile open_temporary_file() {
    // tmpfile() makes its file in the root of the current drive, where an
    // ordinary user may not write.
    wchar_t folder[MAX_PATH + 1];
    const DWORD folder_length = GetTempPathW(MAX_PATH + 1, folder);
    if (folder_length == 0 || folder_length > MAX_PATH) return windows_failure(GetLastError());
    wchar_t name[MAX_PATH + 1];
    if (GetTempFileNameW(folder, L"wlk", 0, name) == 0) return windows_failure(GetLastError());
    // GetTempFileName made the file; it is opened again, to be deleted on
    // its last close, and shared with no one.
    const HANDLE handle = CreateFileW(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                      FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        DeleteFileW(name);
        return windows_failure(code);
    }
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (descriptor < 0) {
        CloseHandle(handle);
        TemporaryFile failed;
        failed.error_number = errno != 0 ? errno : EMFILE;
        return failed;
    }
    TemporaryFile file;
    file.stream = _fdopen(descriptor, "w+b");
    if (file.stream == nullptr) {
        file.error_number = errno != 0 ? errno : ENOMEM;
        _close(descriptor);
    }
    return file;
}

#else

TemporaryFile open_temporary_file() {
    TemporaryFile file;
    const char* folder = std::getenv("TMPDIR");
    std::string pattern = folder != nullptr && *folder != '\0' ? folder : "/tmp";
    pattern += "/walk-path.XXXXXX";
    errno = 0;
    const int descriptor = mkstemp(pattern.data());
    if (descriptor < 0) {
        file.error_number = errno != 0 ? errno : EIO;
        return file;
    }
    // Nameless from here on: the system frees it once the descriptor is
    // closed, however the process ends.
    unlink(pattern.c_str());
    fcntl(descriptor, F_SETFD, FD_CLOEXEC);
    errno = 0;
    file.stream = fdopen(descriptor, "w+b");
    if (file.stream == nullptr) {
        file.error_number = errno != 0 ? errno : ENOMEM;
        close(descriptor);
    }
    return file;
}

#endif

}  // namespace walk
