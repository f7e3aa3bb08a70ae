// The reading of a folder list's starting folder on a thread of its own.

#include "FolderReading.h"
#include "TestSystem.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

// The listing comes back whole with the folder it lists, read on a thread
// that ranks below the window's, so that a large folder does not hold up
// the window's first drawing on a processor the two share.
TEST(FolderReading, ReadsOnAThreadBelowTheWindows) {
    const int windowPriority = testsupport::threadPriority();
    if (windowPriority <= testsupport::lowestThreadPriority())
        GTEST_SKIP() << "the tests run at the lowest priority already (nice 19)";
    // The folder read in place of the starting one, which has gone.
    const std::string nearest = "/";
    std::thread::id readBy;
    int readingPriority = windowPriority;
    filenames::FolderReading reading(
        "/gone",
        [&](std::string& folder) {
            readBy = std::this_thread::get_id();
            readingPriority = testsupport::threadPriority();
            folder = nearest;
            filenames::FolderListing listing;
            listing.files = {"a.icl", "b.icl"};
            return listing;
        },
        [] {});
    std::string folder;
    const filenames::FolderListing listing = reading.take(folder);
    EXPECT_FALSE(reading.pending());
    EXPECT_EQ(folder, nearest);
    EXPECT_EQ(listing.files, (std::vector<std::string>{"a.icl", "b.icl"}));
    EXPECT_NE(readBy, std::this_thread::get_id());
    EXPECT_LT(readingPriority, windowPriority);
    // The window's own thread keeps its rank.
    EXPECT_EQ(testsupport::threadPriority(), windowPriority);
}

} // namespace
