#pragma once

// Files for the tests that run on both systems to make, fill and read back,
// in a temporary folder of their own. Paths are std::filesystem paths; the
// engine takes names as the system layer does: bytes on Linux, UTF-8 on
// Windows.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace testsupport {

namespace fs = std::filesystem;

// The name the engine takes for `path`.
inline std::string nameOf(const fs::path& path) {
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
}

// The path a name given to the engine stands for.
inline fs::path pathOf(std::string_view name) {
    return fs::path(std::u8string(name.begin(), name.end()));
}

// A file's bytes, or a marker where it cannot be read, so that a missing file
// never passes for an empty one.
inline std::string contentsOf(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return "<unreadable>";
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "<unreadable>";
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// Makes `bytes` the whole of a file, creating it where missing.
inline ::testing::AssertionResult put(const fs::path& path, std::string_view bytes) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file.write(bytes.data(), static_cast<std::streamsize>(bytes.size())) || !file.flush())
        return ::testing::AssertionFailure() << "cannot write " << path;
    return ::testing::AssertionSuccess();
}

// The names in a folder, hidden ones too, sorted.
inline std::vector<std::string> entriesOf(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder, error))
        names.push_back(nameOf(entry.path().filename()));
    std::ranges::sort(names);
    return names;
}

// Takes every write permission from a file: on Windows this sets its
// read-only attribute.
inline ::testing::AssertionResult makeReadOnly(const fs::path& path) {
    std::error_code error;
    fs::permissions(path, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                    fs::perm_options::remove, error);
    if (error)
        return ::testing::AssertionFailure()
               << "cannot make " << path << " read-only: " << error.message();
    return ::testing::AssertionSuccess();
}

// A folder of its own for one test, removed with all it holds, read-only
// files and locked folders too.
class TemporaryFolder {
public:
    TemporaryFolder() {
        std::random_device random;
        std::error_code error;
        const fs::path base = fs::temp_directory_path(error);
        for (int tries = 0; !error && tries < 100 && root_.empty(); ++tries) {
            const fs::path candidate = base / ("tolvane-test-" + std::to_string(random()));
            if (fs::create_directory(candidate, error))
                root_ = fs::canonical(candidate, error);
        }
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        if (root_.empty())
            return;
        std::error_code error;
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add, error);
        std::vector<fs::path> files;
        for (auto entry = fs::recursive_directory_iterator(root_, error);
             !error && entry != fs::recursive_directory_iterator(); entry.increment(error)) {
            fs::permissions(entry->path(), fs::perms::owner_all, fs::perm_options::add, error);
            if (!entry->is_directory(error))
                files.push_back(entry->path());
        }
        // Files before folders: under Wine a Unix link whose target went first
        // can no longer be seen, nor removed.
        for (const fs::path& file : files)
            fs::remove(file, error);
        fs::remove_all(root_, error);
    }

    bool isValid() const { return !root_.empty(); }
    const fs::path& root() const { return root_; }
    fs::path path(std::string_view relative) const { return root_ / pathOf(relative); }

private:
    fs::path root_;
};

} // namespace testsupport
