#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace veltoria::test {

/// A folder of its own under the temporary folder, removed with everything in it at the end.
class TemporaryFolder {
public:
    explicit TemporaryFolder(std::string_view prefix = "veltoria-test") {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
        if (::mkdtemp(pattern.data()) == nullptr) {
            throw std::runtime_error("cannot create a temporary folder");
        }
        path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code error;
        std::filesystem::remove_all(path_, error);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& relative) const {
        return path_ / relative;
    }

    /// Writes `bytes` to the file at `relative`, making its folders.
    void write(const std::filesystem::path& relative, std::span<const std::uint8_t> bytes) const {
        std::filesystem::create_directories((path_ / relative).parent_path());
        std::ofstream out(path_ / relative, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    void write(const std::filesystem::path& relative, std::string_view text) const {
        write(relative, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
    }

private:
    std::filesystem::path path_;
};

/// Keeps a regular file where a folder was, so that nothing can be written below it even by
/// root, and puts the folder back when dropped.
class FileInPlaceOfFolder {
public:
    explicit FileInPlaceOfFolder(std::filesystem::path folder) : folder_(std::move(folder)) {
        std::filesystem::rename(folder_, away());
        std::ofstream(folder_) << "not a folder";
    }
    ~FileInPlaceOfFolder() {
        std::error_code error;
        std::filesystem::remove(folder_, error);
        std::filesystem::rename(away(), folder_, error);
    }
    FileInPlaceOfFolder(const FileInPlaceOfFolder&) = delete;
    FileInPlaceOfFolder& operator=(const FileInPlaceOfFolder&) = delete;

private:
    std::filesystem::path away() const { return folder_.string() + ".away"; }
    std::filesystem::path folder_;
};

/// The whole content of a file; empty when it can't be read.
inline std::vector<std::uint8_t> readBytes(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace veltoria::test
