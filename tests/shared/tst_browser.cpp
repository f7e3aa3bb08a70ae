// The browser's logic as both builds' file controls share it, driven through
// scripted views: which folder the lists show, what is read and when, what
// stays selected, what is reported, where the drive box moves the lists and
// which files the filter lets through. A scripted disk answers the readings,
// one of its folders as late as a row says, or never; the test's own loop
// stands for the window's, and waits on the browser's notices alone.

#include "Browser.h"
#include "DriveQuestions.h"
#include "Gate.h"
#include "Paths.h"
#include "Rows.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace std::chrono_literals;
using Names = std::vector<std::string>;

// A system's reason, as a scripted folder gives it.
constexpr int missing = 2;
// Unlike a missing folder, a folder with this error gets a real folder in SetUp, so it exists and
// merely refuses to be read.
constexpr int locked = 13;
// Stands in a row for the system's own reason of a folder that did not answer.
constexpr int timedOut = -1;

// How long a scripted folder list gives a folder to answer.
constexpr auto bound = 300ms;

// One folder's answer to a reading. A nonzero `error` wins over the names: the reader then returns
// the error alone, with both lists empty. `files` may stand in any order and of any type, as the
// reader filters them by the mask and sorts them.
struct ScriptedFolder {
    Names subfolders = {};
    Names files = {};
    int error = 0;
    // Answers only once the row lets it, if ever.
    bool late = false;
    // Its last-write time: each change of its names moves it on.
    int written = 0;
};

// The folders of the scripted disk, by their names below the test's folder
// ("" for the folder itself, "a/b" a step further), as the readings find them.
using Disk = std::map<std::string, ScriptedFolder>;

// Both names are below the test's folder, like the keys of Disk: a drive here is just a folder
// such as "dA", and `remembered` may name one that the disk does not hold, such as "dA/deep", to
// play a folder that has gone.
struct DriveRow {
    std::string root;
    std::string remembered;
};

// What one step of a row does. Results of readings reach the lists only in `settle`, the one step
// that takes wakes; between other steps an answer may be ready on its thread but stays unseen.
// That is why `expectReading` straight after `start` does not depend on how fast the reading was.
enum class Act {
    start,
    open,
    followDisk,
    // The scripted disk changes: `what` is "folder/name"; a file added, or removed.
    addFile,
    removeFile,
    // A file added that leaves its folder's last-write time as it was.
    addFileQuietly,
    // The lists compare the last-write times of the folder shown and its parent.
    checkDisk,
    // The folder `what` goes, from the disk and from its parent's subfolders.
    removeFolder,
    // The user selects the file `what` of the file list.
    select,
    chooseDrive,
    chooseFilter,
    // The window's loop runs until no reading is under way.
    settle,
    // The late folders answer at last.
    answerLate,
    // A late folder has been read, and its answer waits.
    lateRead,
    // The folder `what` answers late from now on.
    becomeLate,
    // Meanwhile: the lists are reading `what`, the file list holding nothing.
    expectReading,
};

// `index` serves `chooseDrive` and `chooseFilter` alone, counted from 0: a drive in the row's own
// order, or a type of the filter, where 1 is "Texts". The other steps that need an argument take
// it from `what`.
struct Step {
    Act act;
    std::string what = {};
    int index = -1;
};

// Compared whole and in order, so a folder reported twice fails a row that expects it once.
struct Report {
    std::string folder;
    int error;
    friend bool operator==(const Report&, const Report&) = default;
};

void PrintTo(const Report& report, std::ostream* out) {
    *out << '"' << report.folder << "\": " << report.error;
}

// One scenario: the disk at its start, the folder both lists begin in, the steps, and what must be
// seen after the last of them. `start` may name a folder that is not on the disk. The end is
// checked without a further wait, so a row whose steps begin a reading finishes with `settle`.
struct BrowserRow {
    const char* name;
    Disk disk;
    std::string start;
    std::vector<Step> steps;
    // What the lists show in the end.
    std::string directory;
    // The rows of the folder list that are not open, by name and in the order shown.
    Names subfolders;
    Names files;
    // Grouped by who reported, not by time: first the folder list's, then the file list's, then
    // the drive box's. Folders are named below the test's folder, and `timedOut` stands for the
    // system's own number.
    std::vector<Report> reports;
    // The file selected in the end; empty for none.
    std::string selected;
    std::vector<DriveRow> drives = {};
    // The drive the box shows in the end, when it has drives.
    int drive = -1;
};

// GoogleTest finds this by the row's namespace when it prints a parameter.
void PrintTo(const BrowserRow& row, std::ostream* out) {
    testsupport::printRowName(row, out);
}

// The window's thread: wakes posted from the readings' threads, taken in turn.
class Loop {
public:
    // The returned function may be called on any thread: it touches nothing but the count, under
    // the mutex, and leaves the work to the thread in `runUntil`. It holds a bare pointer to this
    // Loop, so the test declares the Loop before the lists and it is destroyed after them.
    browser::Wake wake() {
        return [this] {
            const std::lock_guard lock(mutex_);
            ++posted_;
            woken_.notify_all();
        };
    }

    // Takes each wake with `take` until `done`; false when nothing came for
    // a while with `done` still false.
    template <typename Take, typename Done> bool runUntil(Take take, Done done) {
        // `done` is asked before the first wait: with no reading under way the call returns true
        // at once, though no wake will ever come. The limit of 10 seconds holds for each wait, not
        // for the whole run, and lies far above the 300 ms a folder is given, so a timed-out
        // folder still wakes the loop in time.
        while (!done()) {
            std::unique_lock lock(mutex_);
            if (!woken_.wait_for(lock, 10s, [this] { return posted_ > 0; }))
                return false;
            // Wakes that came together are taken as one: with 2 posted, `take` runs once and asks
            // both lists. A wake that comes after this line counts from 0 again and so brings
            // another round; clearing the count after `take` instead could lose it.
            posted_ = 0;
            // `take` runs the browser's code, which may start new readings. Their wakes lock the
            // same mutex, so holding it here would stall them, or deadlock if one were posted on
            // this thread.
            lock.unlock();
            take();
        }
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable woken_;
    // Counted rather than just signalled, so that a wake posted while nobody waits is still found
    // by the next wait.
    int posted_ = 0;
};

// Plays the file control: it keeps what the browser last told it to show and answers the browser's
// questions about selection and scroll from that same state. `showReading` and `showNames` undo
// each other's `reading_`, so the test can tell a list that is empty from one that is still being
// read.
class ScriptedFiles : public browser::FileListView {
public:
    virtual ~ScriptedFiles() = default;
    void showNames(const Names& names, int selected, std::optional<browser::Scroll> kept) override {
        names_ = names;
        reading_ = false;
        selected_ = selected;
        // Without a kept position the old one stays; a row's outcome does not rest on it.
        if (kept)
            scroll_ = *kept;
    }
    // Empties the list as well as the selection, so that no name of the folder left behind can be
    // taken for one of the folder being read.
    void showReading() override {
        names_.clear();
        reading_ = true;
        selected_ = -1;
    }
    int selectedRow() const override { return selected_; }
    browser::Scroll scroll() const override { return scroll_; }
    void report(const std::string& folder, int error) override {
        reports_.push_back({folder, error});
    }

    // Acts as the user's click: it changes the view alone, and the browser learns of it when it
    // asks for `selectedRow`. A name that is not listed clears the selection.
    void select(const std::string& name) {
        const auto found = std::ranges::find(names_, name);
        selected_ = found == names_.end() ? -1 : static_cast<int>(found - names_.begin());
    }
    std::string selected() const {
        // `at` throws if the browser selects a row past the names it gave, instead of reading
        // beyond them.
        return selected_ >= 0 ? names_.at(static_cast<std::size_t>(selected_)) : std::string();
    }

    Names names_;
    bool reading_ = false;
    int selected_ = -1;
    browser::Scroll scroll_;
    std::vector<Report> reports_;
};

// Plays the folder control. The rows hold the open folders on the way down as well as the
// subfolders, and the highlight may move without new rows, so the test looks up the highlighted
// folder in `rows_` by the last index given through either call.
class ScriptedFolders : public browser::FolderListView {
public:
    virtual ~ScriptedFolders() = default;
    void showRows(const std::vector<browser::FolderRow>& rows, int directoryRow, int highlighted,
                  std::optional<browser::Scroll> /*kept*/) override {
        rows_ = rows;
        directoryRow_ = directoryRow;
        highlighted_ = highlighted;
    }
    void highlight(int row) override { highlighted_ = row; }
    int highlightedRow() const override { return highlighted_; }
    browser::Scroll scroll() const override { return {}; }
    void watch(const Names& folders) override { watched_ = folders; }
    void report(const std::string& folder, int error) override {
        reports_.push_back({folder, error});
    }

    std::vector<browser::FolderRow> rows_;
    int directoryRow_ = -1;
    int highlighted_ = -1;
    Names watched_;
    std::vector<Report> reports_;
};

// Plays the drive box: the last index shown is what a row's `drive` is compared with. Requests to
// keep asking are ignored, since the scripted drives answer at once.
class ScriptedDrives : public browser::DriveBoxView {
public:
    virtual ~ScriptedDrives() = default;
    void showDrive(int index) override { shown_ = index; }
    void keepAsking(bool /*asking*/) override {}
    void report(const std::string& root, int error) override { reports_.push_back({root, error}); }

    int shown_ = -1;
    std::vector<Report> reports_;
};

// Holds the disk that the steps change on the test's thread and the readings ask on theirs. The
// temporary folder beside it supplies real paths and real folders; the file names and errors come
// from the script alone, and no file is made on disk.
class Browser : public ::testing::TestWithParam<BrowserRow> {
protected:
    void SetUp() override {
        ASSERT_TRUE(temporary_.isValid());
        root_ = testsupport::nameOf(temporary_.root());
        disk_->folders = GetParam().disk;
        // Real folders where the scripted ones stand, so that a folder that
        // cannot be read is told from one that has gone.
        for (const auto& [name, folder] : disk_->folders)
            if (folder.error != missing)
                std::filesystem::create_directories(std::filesystem::path(at(name)));
    }

    // GoogleTest calls this after a failed ASSERT too, so a row that breaks off early also frees
    // its waiting threads.
    void TearDown() override {
        // A reading still waiting for its folder ends, and with it its thread.
        disk_->gate.open();
    }

    // Builds the path step by step with the system's own separator. For "a/b" the first round
    // takes "a" and sets `start` to 2; the second finds no slash, takes "b" up to the size 3 and
    // ends the loop with 4. An empty name gives the test's folder itself.
    std::string at(const std::string& name) const {
        std::string path = root_;
        for (std::size_t start = 0; start < name.size();) {
            const std::size_t end = std::min(name.find('/', start), name.size());
            path = paths::childPath(path, name.substr(start, end - start));
            start = end + 1;
        }
        return path;
    }

    // The name below the test's folder `root` of a path the browser gives.
    // Static, as readings whose lists have let go of them may still run on
    // their threads after the test has ended.
    static std::string nameBelow(const std::string& root, const std::string& path) {
        if (path == root)
            return "";
        // Undoes `at`: with the root "/tmp/t", the path "/tmp/t/a/inner" loses the root, then its
        // leading slash, and becomes the key "a/inner". Backslashes turn into slashes, so one
        // table of rows serves both systems. A path outside the root keeps its folders and so
        // shows up in a failed comparison.
        std::string name = path.starts_with(root) ? path.substr(root.size()) : path;
        while (!name.empty() && (name.front() == '/' || name.front() == '\\'))
            name.erase(0, 1);
        std::ranges::replace(name, '\\', '/');
        return name;
    }
    std::string nameOf(const std::string& path) const { return nameBelow(root_, path); }

    // `mutex` guards `folders`, which the steps change while readings look names up. The gate has
    // a lock of its own and must be waited at with `mutex` free.
    struct SharedDisk {
        std::mutex mutex;
        Disk folders;
        testsupport::Gate gate;
    };

    // The readings of both lists go through one function that owns a share of the disk and a copy
    // of the root, not the fixture: a reading that was given up may still be waiting at the gate
    // when the fixture is destroyed.
    browser::Reader reader() {
        const auto disk = disk_;
        const auto read = [disk, root = root_](const std::string& path,
                                               const filenames::FileMask* mask) {
            ScriptedFolder folder;
            {
                const std::lock_guard lock(disk->mutex);
                // A folder that the script does not hold answers `missing` at once, even where a
                // folder of that name might be late.
                const auto found = disk->folders.find(nameBelow(root, path));
                if (found == disk->folders.end()) {
                    filenames::FolderListing gone;
                    gone.error = missing;
                    return gone;
                }
                // Copied under the lock, so the answer shows the disk as it was at this moment,
                // however late it is given. A file added while the reading waits at the gate is
                // not in it; the row about a change before the folder is shown rests on that.
                folder = found->second;
            }
            // The lock has been let go by now. Waiting with it held would block every step that
            // changes the disk and every look at a write time.
            if (folder.late)
                disk->gate.wait();
            filenames::FolderListing listing;
            listing.error = folder.error;
            if (folder.error != 0)
                return listing;
            // Without a mask the files stay out and the subfolders are given alone. With one, "a"
            // of the plain disk under "*.icl" drops notes.txt, and the sort below turns "two.icl",
            // "one.icl" into "one.icl", "two.icl".
            listing.subfolders = folder.subfolders;
            if (mask)
                std::ranges::copy_if(folder.files, std::back_inserter(listing.files),
                                     [mask](const std::string& file) { return mask->matches(file); });
            filenames::sortNames(listing.files);
            return listing;
        };
        // A reading of a folder may come without a mask, one of files always has one; the pointer
        // lets both share the code above. It points into the caller's argument, which lives until
        // the call returns.
        return {
            .folder =
                [read](const std::string& path, const std::optional<filenames::FileMask>& mask) {
                    return read(path, mask ? &*mask : nullptr);
                },
            .files = [read](const std::string& path,
                            const filenames::FileMask& mask) { return read(path, &mask); },
        };
    }

    // The last-write times of the scripted disk's folders.
    browser::WriteTime writeTime() {
        // Looks only at the script's counter: a late folder answers here without waiting, and a
        // locked one has a time too. No value means that the folder is gone. The numbers mean
        // nothing in themselves; only a change between two looks does.
        return [disk = disk_, root = root_](const std::string& path) -> std::optional<std::int64_t> {
            const std::lock_guard lock(disk->mutex);
            const auto found = disk->folders.find(nameBelow(root, path));
            if (found == disk->folders.end())
                return std::nullopt;
            return found->second.written;
        };
    }

    // Splits at the last slash: "a/new.icl" changes "new.icl" in the folder "a", and a name
    // without a slash belongs to the test's folder, whose key is "". The folder must be on the
    // disk already, as the lookup would otherwise add an empty one. With `seen` false the names
    // change but the counter does not, which `checkDisk` cannot notice.
    void changeFile(const std::string& what, bool add, bool seen = true) {
        const std::size_t slash = what.rfind('/');
        const std::string folder = slash == std::string::npos ? "" : what.substr(0, slash);
        const std::string file = slash == std::string::npos ? what : what.substr(slash + 1);
        const std::lock_guard lock(disk_->mutex);
        Names& files = disk_->folders[folder].files;
        if (seen)
            ++disk_->folders[folder].written;
        if (add)
            files.push_back(file);
        else
            std::erase(files, file);
    }

    // For "a/inner" the key "a/inner" goes and "inner" leaves the subfolders of "a". Without a
    // slash, `slash + 1` wraps round to 0 and the whole name is taken.
    void removeFolder(const std::string& name) {
        // The real folder must go too, or it would look like one that exists but cannot be read.
        // This call throws when the folder is not empty, so a row removes only a folder without
        // subfolders.
        std::filesystem::remove(std::filesystem::path(at(name)));
        const std::size_t slash = name.rfind('/');
        const std::string parent = slash == std::string::npos ? "" : name.substr(0, slash);
        const std::lock_guard lock(disk_->mutex);
        disk_->folders.erase(name);
        // The removed folder has no time left to compare, so the parent's moves on, as on a real
        // disk.
        ++disk_->folders[parent].written;
        std::erase(disk_->folders[parent].subfolders, name.substr(slash + 1));
    }

    std::vector<Report> named(const std::vector<Report>& reports) const {
        std::vector<Report> names;
        for (const Report& report : reports)
            names.push_back({nameOf(report.folder), report.error});
        return names;
    }

    testsupport::TemporaryFolder temporary_;
    std::string root_;
    // Shared with the readers and the write-time function, each of which holds its own pointer;
    // the last thread still reading releases it.
    std::shared_ptr<SharedDisk> disk_ = std::make_shared<SharedDisk>();
};

// Builds the lists, the filter and the drive box around the scripted views, plays the row's steps
// on this thread and then compares what the views hold. The objects are wired before the first
// step, since `start` already reads with the filter's mask and may move the drive box.
TEST_P(Browser, ShowsWhatWasAskedLast) {
    const BrowserRow& row = GetParam();
    Loop loop;
    ScriptedFiles fileView;
    ScriptedFolders folderView;
    ScriptedDrives driveView;
    browser::FileList files(fileView, loop.wake(), at(row.start), reader(), bound);
    browser::FolderList folders(folderView, loop.wake(), at(row.start), reader(), bound);
    folders.setFileList(&files);
    folders.setWriteTime(writeTime());
    files.show();
    browser::Filter filter;
    // Two types, each a label and its mask: index 0 lists "*.icl", index 1 "*.txt". Rows that
    // choose no filter see the icon libraries alone.
    filter.setFilter("Icon Libraries|*.icl|Texts|*.txt");
    filter.setFileList(&files);

    // Every drive answers at once; whether its folders can be read is the disk's.
    browser::DriveBox drives(driveView, {.name = [](const std::string&) { return std::string(); },
                                         .reach = [](const std::string&) { return 0; }},
                             5s);
    // The folder list tells the drive box where it went and when it fell back. The rows on drives
    // rest on both: one on the folder remembered for each drive, the other on the box going back
    // to the drive browsed.
    folders.onMoved = [&drives](const std::string& folder) { drives.follow(folder); };
    folders.onReturned = [&drives](const std::string& folder) { drives.returned(folder); };
    std::vector<browser::Drive> driveList;
    for (const DriveRow& drive : row.drives)
        driveList.push_back(
            {.label = drive.root, .root = at(drive.root), .remembered = at(drive.remembered)});
    drives.setFolderList(&folders);
    drives.setDrives(std::move(driveList));

    // A wake does not say which list it is for, so both are asked each time.
    const auto take = [&] {
        folders.takeReading();
        files.takeReading();
    };
    // Both lists must be at rest: the file list may still be reading, as after a new filter, when
    // the folder list has nothing under way.
    const auto idle = [&] { return !folders.reading() && !files.reading(); };
    for (const Step& step : row.steps) {
        switch (step.act) {
        case Act::start:
            folders.start();
            break;
        case Act::open:
            folders.open(at(step.what));
            break;
        case Act::followDisk:
            folders.followDisk();
            break;
        case Act::addFile:
        case Act::removeFile:
            changeFile(step.what, step.act == Act::addFile);
            break;
        case Act::addFileQuietly:
            changeFile(step.what, true, false);
            break;
        case Act::checkDisk:
            folders.checkDisk();
            break;
        case Act::removeFolder:
            removeFolder(step.what);
            break;
        case Act::select:
            fileView.select(step.what);
            break;
        case Act::chooseDrive:
            drives.choose(step.index);
            break;
        case Act::chooseFilter:
            filter.choose(step.index);
            break;
        case Act::settle:
            // A folder that never answers ends here by the 300 ms bound, not by the gate. The
            // failure is fatal, as the later steps would build on a state that was never reached.
            ASSERT_TRUE(loop.runUntil(take, idle)) << "a reading never ended";
            break;
        case Act::answerLate:
            disk_->gate.open();
            break;
        case Act::lateRead:
            // The reading copies its folder before it comes to the gate, so once this returns, the
            // next change to the disk is certain to be missing from its answer.
            ASSERT_TRUE(disk_->gate.reached(10s));
            break;
        case Act::becomeLate: {
            // Touches readings that begin after this; one that has copied the folder already keeps
            // its old answer.
            const std::lock_guard lock(disk_->mutex);
            disk_->folders[step.what].late = true;
            break;
        }
        // No wakes are taken here, so this sees the state that the step before left behind. Both
        // lists must name the new folder at once, while the file list gives no names: a count of
        // 0, and an empty string for row 0.
        case Act::expectReading:
            EXPECT_EQ(nameOf(folders.directory()), step.what);
            EXPECT_EQ(nameOf(files.directory()), step.what);
            EXPECT_TRUE(files.reading());
            EXPECT_TRUE(fileView.reading_) << "the file list does not say it is being read";
            EXPECT_EQ(files.count(), 0);
            EXPECT_EQ(files.fileName(0), "");
            EXPECT_EQ(nameOf(folderView.rows_.at(static_cast<std::size_t>(folderView.highlighted_)).path),
                      step.what);
            break;
        }
    }

    EXPECT_EQ(nameOf(folders.directory()), row.directory);
    EXPECT_EQ(nameOf(files.directory()), row.directory);
    EXPECT_FALSE(files.reading());
    EXPECT_FALSE(fileView.reading_);
    Names subfolders;
    // Open rows are the way down to the folder shown; what is left are its subfolders.
    for (const browser::FolderRow& shown : folderView.rows_)
        if (!shown.open)
            subfolders.push_back(shown.name);
    EXPECT_EQ(subfolders, row.subfolders);
    // Fatal, because a highlight of -1 would become a huge index below and `at` would throw.
    ASSERT_GE(folderView.highlighted_, 0);
    EXPECT_EQ(nameOf(folderView.rows_.at(static_cast<std::size_t>(folderView.highlighted_)).path),
              row.directory)
        << "the list's own folder is not highlighted";
    EXPECT_EQ(fileView.names_, row.files);
    EXPECT_EQ(fileView.selected(), row.selected);

    std::vector<Report> expected = row.reports;
    // The marker gives way to the number that the system layer uses, so that the table holds for
    // both builds.
    for (Report& report : expected)
        if (report.error == timedOut)
            report.error = sys::driveTimedOut();
    // Joined in the order that a row lists them in. A folder reported by both lists would stand
    // here twice, which is how "reported once" is checked.
    std::vector<Report> reported = named(folderView.reports_);
    const std::vector<Report> fileReports = named(fileView.reports_);
    reported.insert(reported.end(), fileReports.begin(), fileReports.end());
    const std::vector<Report> driveReports = named(driveView.reports_);
    reported.insert(reported.end(), driveReports.begin(), driveReports.end());
    EXPECT_EQ(reported, expected);
    if (!row.drives.empty()) {
        EXPECT_EQ(driveView.shown_, row.drive);
    }
}

// The tree that most rows start from. A folder needs its own entry and a place among its parent's
// subfolders: the entry answers a reading, the place makes it show. In "a" the names are unsorted
// and of two types, so that sorting and filtering both have something to do.
const Disk plain = {
    {"", {.subfolders = {"a", "b"}, .files = {"top.icl"}}},
    {"a", {.subfolders = {"inner"}, .files = {"two.icl", "one.icl", "notes.txt"}}},
    {"a/inner", {}},
    {"b", {.files = {"b.icl"}}},
};

// Works on a copy, so `plain` stays as it is and calls can be nested to add several folders. An
// existing name is replaced whole: "b" with only an error loses its files. A new one such as "dA"
// is not added to its parent's subfolders, so the lists reach it by a drive or as the start, not
// by browsing down.
Disk with(Disk disk, const std::string& name, ScriptedFolder folder) {
    disk[name] = std::move(folder);
    return disk;
}

// Stands in for "a" of the plain disk, without its text file. It answers only after `answerLate`;
// in a row without that step the reading times out.
const ScriptedFolder lateA = {
    .subfolders = {"inner"}, .files = {"one.icl", "two.icl"}, .late = true};

// Each row runs as a test of its own, with a new folder and disk. RowName turns its sentence into
// the test's name, and GoogleTest wants those names to differ, so two rows may not differ in
// punctuation alone.
INSTANTIATE_TEST_SUITE_P(
    Rows, Browser,
    ::testing::Values(
        BrowserRow{"opening a folder shows its subfolders and the files its mask matches",
                   plain,
                   "",
                   {{Act::start}, {Act::settle}, {Act::open, "a"}, {Act::settle}},
                   "a",
                   {"inner"},
                   {"one.icl", "two.icl"},
                   {},
                   ""},
        BrowserRow{"the starting folder is read once the lists start",
                   plain,
                   "",
                   {{Act::start}, {Act::expectReading, ""}, {Act::settle}},
                   "",
                   {"a", "b"},
                   {"top.icl"},
                   {},
                   ""},
        BrowserRow{"a folder that cannot be read is reported and the lists go back",
                   with(plain, "b", {.error = locked}),
                   "",
                   {{Act::start}, {Act::settle}, {Act::open, "b"}, {Act::settle}},
                   "",
                   {"a", "b"},
                   {"top.icl"},
                   {{"b", locked}},
                   ""},
        BrowserRow{"a folder gone since it was listed is reported and the lists go back",
                   plain,
                   "a",
                   {{Act::start}, {Act::settle}, {Act::open, "a/gone"}, {Act::settle}},
                   "a",
                   {"inner"},
                   {"one.icl", "two.icl"},
                   {{"a/gone", missing}},
                   ""},
        BrowserRow{"while a folder is read the file list holds nothing and the lists name it",
                   with(plain, "a", lateA),
                   "",
                   {{Act::start},
                    {Act::settle},
                    {Act::open, "a"},
                    {Act::expectReading, "a"},
                    {Act::answerLate},
                    {Act::settle}},
                   "a",
                   {"inner"},
                   {"one.icl", "two.icl"},
                   {},
                   ""},
        BrowserRow{"a folder that never answers is reported once and the lists go back",
                   with(plain, "a", lateA),
                   "b",
                   {{Act::start}, {Act::settle}, {Act::open, "a"}, {Act::settle}},
                   "b",
                   {},
                   {"b.icl"},
                   {{"a", timedOut}},
                   ""},
        BrowserRow{"a reading made stale by a newer choice is dropped however late it answers",
                   with(plain, "a", lateA),
                   "",
                   {{Act::start},
                    {Act::settle},
                    {Act::open, "a"},
                    {Act::open, "b"},
                    {Act::settle},
                    {Act::answerLate},
                    {Act::followDisk},
                    {Act::settle}},
                   "b",
                   {},
                   {"b.icl"},
                   {},
                   ""},
        BrowserRow{"a folder that stops answering while its files are read again is reported once",
                   plain,
                   "a",
                   {{Act::start},
                    {Act::settle},
                    {Act::becomeLate, "a"},
                    {Act::chooseFilter, "", 1},
                    {Act::expectReading, "a"},
                    {Act::settle}},
                   "a",
                   {"inner"},
                   {},
                   {{"a", timedOut}},
                   ""},
        BrowserRow{"a starting folder gone gives way to the nearest folder above it",
                   plain,
                   "a/gone/deeper",
                   {{Act::start}, {Act::settle}},
                   "a",
                   {"inner"},
                   {"one.icl", "two.icl"},
                   {},
                   ""},
        BrowserRow{"a starting folder that cannot be read shows the way down and is reported",
                   with(plain, "b", {.error = locked}),
                   "b",
                   {{Act::start}, {Act::settle}},
                   "b",
                   {},
                   {},
                   {{"b", locked}},
                   ""},
        BrowserRow{"the folder read again keeps the selected file where it is still listed",
                   plain,
                   "a",
                   {{Act::start},
                    {Act::settle},
                    {Act::select, "two.icl"},
                    {Act::addFile, "a/new.icl"},
                    {Act::followDisk},
                    {Act::settle}},
                   "a",
                   {"inner"},
                   {"new.icl", "one.icl", "two.icl"},
                   {},
                   "two.icl"},
        BrowserRow{"a selected file that has gone leaves none selected",
                   plain,
                   "a",
                   {{Act::start},
                    {Act::settle},
                    {Act::select, "two.icl"},
                    {Act::removeFile, "a/two.icl"},
                    {Act::followDisk},
                    {Act::settle}},
                   "a",
                   {"inner"},
                   {"one.icl"},
                   {},
                   ""},
        BrowserRow{"the folder shown gone gives way to the nearest folder above it",
                   plain,
                   "a/inner",
                   {{Act::start},
                    {Act::settle},
                    {Act::removeFolder, "a/inner"},
                    {Act::followDisk},
                    {Act::settle}},
                   "a",
                   {},
                   {"one.icl", "two.icl"},
                   {},
                   ""},
        BrowserRow{"a folder's last-write time moved on reads it again, the selection kept",
                   plain,
                   "a",
                   {{Act::start},
                    {Act::settle},
                    {Act::select, "two.icl"},
                    {Act::checkDisk},
                    {Act::settle},
                    {Act::addFile, "a/new.icl"},
                    {Act::checkDisk},
                    {Act::settle}},
                   "a",
                   {"inner"},
                   {"new.icl", "one.icl", "two.icl"},
                   {},
                   "two.icl"},
        BrowserRow{"last-write times as they were read nothing again",
                   plain,
                   "a",
                   {{Act::start},
                    {Act::settle},
                    {Act::addFileQuietly, "a/new.icl"},
                    {Act::checkDisk},
                    {Act::settle}},
                   "a",
                   {"inner"},
                   {"one.icl", "two.icl"},
                   {},
                   ""},
        BrowserRow{"the folder shown gone is told by its parent's last-write time",
                   plain,
                   "a/inner",
                   {{Act::start},
                    {Act::settle},
                    {Act::removeFolder, "a/inner"},
                    {Act::checkDisk},
                    {Act::settle}},
                   "a",
                   {},
                   {"one.icl", "two.icl"},
                   {},
                   ""},
        BrowserRow{"a change after the folder was read, before it is shown, is read again",
                   with(plain, "a", lateA),
                   "a",
                   {{Act::start},
                    {Act::lateRead},
                    {Act::addFile, "a/new.icl"},
                    {Act::answerLate},
                    {Act::settle},
                    {Act::checkDisk},
                    {Act::settle}},
                   "a",
                   {"inner"},
                   {"new.icl", "one.icl", "two.icl"},
                   {},
                   ""},
        BrowserRow{"the filter's chosen type lists its files alone",
                   plain,
                   "a",
                   {{Act::start}, {Act::settle}, {Act::chooseFilter, "", 1}, {Act::settle}},
                   "a",
                   {"inner"},
                   {"notes.txt"},
                   {},
                   ""},
        BrowserRow{"a drive's remembered folder gone: its root, the folder reported",
                   with(with(plain, "dA", {.subfolders = {}, .files = {"da.icl"}}), "dB", {}),
                   "dB",
                   {{Act::start}, {Act::settle}, {Act::chooseDrive, "", 0}, {Act::settle}},
                   "dA",
                   {},
                   {"da.icl"},
                   {{"dA/deep", missing}},
                   "",
                   {{"dA", "dA/deep"}, {"dB", "dB"}},
                   0},
        BrowserRow{"a drive that cannot be read: the box goes back to the drive browsed",
                   with(with(plain, "dA", {.error = locked}), "dB", {.files = {"db.icl"}}),
                   "dB",
                   {{Act::start}, {Act::settle}, {Act::chooseDrive, "", 0}, {Act::settle}},
                   "dB",
                   {},
                   {"db.icl"},
                   {{"dA", locked}},
                   "",
                   {{"dA", "dA"}, {"dB", "dB"}},
                   1},
        BrowserRow{"each drive remembers the folder last shown on it",
                   with(with(with(plain, "dA", {.subfolders = {"deep"}}), "dA/deep",
                             {.files = {"deep.icl"}}),
                        "dB", {}),
                   "dA",
                   {{Act::start},
                    {Act::settle},
                    {Act::open, "dA/deep"},
                    {Act::settle},
                    {Act::chooseDrive, "", 1},
                    {Act::settle},
                    {Act::chooseDrive, "", 0},
                    {Act::settle}},
                   "dA/deep",
                   {},
                   {"deep.icl"},
                   {},
                   "",
                   {{"dA", "dA"}, {"dB", "dB"}},
                   0}),
    testsupport::RowName());

} // namespace
