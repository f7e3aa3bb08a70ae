#pragma once

// A temporary folder for one test function, addressed by the bytes of its
// real path. Whatever a test made in it goes with it, also names that are not
// UTF-8, and folders the test locked are opened again first.

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include <sys/stat.h>

namespace testsupport {

class TemporaryFolder {
public:
    TemporaryFolder() {
        if (folder_.isValid())
            root_ = QFile::encodeName(QFileInfo(folder_.path()).canonicalFilePath()).toStdString();
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    ~TemporaryFolder() {
        for (const std::string& folder : locked_)
            ::chmod(folder.c_str(), 0755);
        // QTemporaryDir goes through QString and misses names that are not UTF-8.
        std::error_code ignored;
        if (!root_.empty())
            std::filesystem::remove_all(root_, ignored);
    }

    bool isValid() const { return !root_.empty(); }

    // The folder's real path, with no link in it.
    const std::string& root() const { return root_; }
    std::string path(const std::string& relative) const { return root_ + "/" + relative; }

    // Gives a folder in here the permissions `mode`, none unless told, until
    // the whole is removed.
    bool lock(const std::string& folder, mode_t mode = 0) {
        locked_.push_back(folder);
        return ::chmod(folder.c_str(), mode) == 0;
    }

private:
    QTemporaryDir folder_;
    std::string root_;
    std::vector<std::string> locked_;
};

} // namespace testsupport
