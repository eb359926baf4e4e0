#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>

namespace veltoria::fuzz {

/// Makes a fresh folder "<prefix>-XXXXXX" in the temporary folder for the files a target lays
/// out, removed with everything in it when the run ends; stops the run when it cannot be made.
/// Call it once, from LLVMFuzzerInitialize.
inline std::filesystem::path makeRunFolder(std::string_view prefix) {
    namespace fs = std::filesystem;
    static fs::path folder;
    std::string pattern = (fs::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mkdtemp");
        std::abort();
    }
    folder = pattern;
    std::atexit([] {
        std::error_code error;
        fs::remove_all(folder, error);
    });
    return folder;
}

} // namespace veltoria::fuzz
