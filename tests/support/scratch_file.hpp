#pragma once

// A file of given bytes in the temporary directory, removed again when it
// goes out of scope, for reading through the file reader.

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include <unistd.h>

namespace walk::reference {

class ScratchFile {
public:
    explicit ScratchFile(std::string_view bytes) {
        path_ = std::filesystem::temp_directory_path() /
                ("walk_scratch_" + std::to_string(::getpid()) + "_" + std::to_string(++count_) + ".dat");
        std::ofstream out(path_, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    ~ScratchFile() { std::filesystem::remove(path_); }
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    std::string path() const { return path_.string(); }

private:
    static inline int count_ = 0;
    std::filesystem::path path_;
};

}  // namespace walk::reference
