#include "Browser.h"

#include "Folders.h"
#include "Paths.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>
#include <utility>

namespace browser {
namespace {

using Clock = std::chrono::steady_clock;

// A drive that answers at once is moved onto at once, without the box
// showing a choice that the browser has not followed yet.
constexpr std::chrono::milliseconds answerAtOnce{200};

// Wakes the window's thread once the bound of a reading has passed, unless
// let go of first; letting go waits for a wake under way, never for the bound.
struct Alarm {
    std::mutex mutex;
    std::condition_variable cancelled;
    bool off = false;
};

std::shared_ptr<void> alarmAt(Clock::time_point deadline, const Wake& wake) {
    auto alarm = std::make_shared<Alarm>();
    try {
        std::thread([alarm, deadline, wake] {
            std::unique_lock lock(alarm->mutex);
            if (!alarm->cancelled.wait_until(lock, deadline, [&alarm] { return alarm->off; }))
                wake();
        }).detach();
    } catch (const std::system_error&) {
        // No thread: the reading is then only ever ended by its answer.
    }
    // Let go of by switching it off, so that a late wake is never posted.
    return std::shared_ptr<void>(alarm.get(), [alarm](void*) {
        const std::lock_guard lock(alarm->mutex);
        alarm->off = true;
        alarm->cancelled.notify_all();
    });
}

std::vector<std::string> foldersToWatch(const std::string& folder) {
    // The folder for what it holds; its parent for the folder itself, whose
    // renaming its own watch does not report.
    std::vector<std::string> folders{folder};
    if (std::string parent = paths::parentFolder(folder); parent != folder)
        folders.push_back(std::move(parent));
    return folders;
}

int directoryRowOf(const std::vector<FolderRow>& rows) {
    // The list's own folder is the last of the open rows, the way down to it.
    return static_cast<int>(std::ranges::count_if(rows, &FolderRow::open)) - 1;
}

} // namespace

Reader systemReader() {
    return {
        .folder =
            [](const std::string& folder, const std::optional<filenames::FileMask>& mask) {
                return mask ? filenames::listFolder(folder, *mask) : filenames::listFolder(folder);
            },
        .files = [](const std::string& folder,
                    const filenames::FileMask& mask) { return filenames::listFiles(folder, mask); },
    };
}

// ---------------------------------------------------------------------------

FileList::FileList(FileListView& view, Wake wake, std::string folder, Reader reader,
                   std::chrono::milliseconds bound)
    : view_(view)
    , wake_(std::move(wake))
    , reader_(std::move(reader))
    , bound_(bound)
    , directory_(std::move(folder)) {}

FileList::~FileList() {
    if (folders_)
        folders_->setFileList(nullptr);
}

void FileList::setMask(const std::string& mask) {
    if (mask == mask_)
        return;
    mask_ = mask;
    update();
}

void FileList::setDirectory(const std::string& folder) {
    directory_ = folder;
    update();
}

void FileList::update() {
    // What the folder list is reading was read for the folder or mask before.
    awaited_ = false;
    stale_ = true;
    // Nothing stays selected that the new reading may not hold.
    names_.clear();
    if (shown_)
        read();
    else
        view_.showNames(names_, -1, std::nullopt);
}

void FileList::show(bool readNow) {
    shown_ = true;
    if (readNow && stale_ && !reading())
        read();
}

bool FileList::reading() const {
    return awaited_ || reading_.pending();
}

int FileList::count() const {
    if (stale_ && !reading())
        // Asked before it was ever shown: the answer comes with the notice.
        const_cast<FileList*>(this)->read();
    return reading() ? 0 : static_cast<int>(names_.size());
}

const std::string& FileList::item(int index) const {
    if (reading() || index < 0 || static_cast<std::size_t>(index) >= names_.size())
        throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return names_[static_cast<std::size_t>(index)];
}

std::string FileList::fileName(int index) const {
    if (reading() || index < 0 || static_cast<std::size_t>(index) >= names_.size())
        return {};
    return paths::childPath(directory_, item(index));
}

void FileList::read() {
    stale_ = false;
    awaited_ = false;
    reading_ = filenames::FolderReading(
        directory_,
        [files = reader_.files, mask = filenames::FileMask(mask_)](std::string& folder) {
            return files(folder, mask);
        },
        wake_);
    readingSince_ = Clock::now();
    alarm_ = alarmAt(readingSince_ + bound_, wake_);
    view_.showReading();
}

void FileList::takeReading() {
    if (!reading_.pending())
        return;
    if (reading_.ready()) {
        showRead();
    } else if (Clock::now() - readingSince_ >= bound_) {
        reading_ = {};
        alarm_.reset();
        names_.clear();
        view_.showNames(names_, -1, std::nullopt);
        view_.report(directory_, sys::driveTimedOut());
    } else {
        return;
    }
    settled();
}

void FileList::finishReading() {
    if (awaited_ && folders_)
        folders_->finishReading();
    if (stale_ && !reading())
        read();
    if (!reading_.pending())
        return;
    showRead();
    settled();
}

void FileList::showRead() {
    std::string folder;
    FolderListing listing = reading_.take(folder);
    alarm_.reset();
    // An unreadable folder lists nothing; the folder list reports why.
    names_ = std::move(listing.files);
    view_.showNames(names_, -1, std::nullopt);
}

void FileList::awaitFolderList(const std::string& folder) {
    reading_ = {};
    alarm_.reset();
    directory_ = folder;
    awaited_ = true;
    stale_ = false;
    view_.showReading();
}

void FileList::showFiles(const std::string& folder, std::vector<std::string> names) {
    // The same folder read again keeps the selected entry, where it is still
    // listed, and the scroll position.
    const bool again = folder == directory_ && !reading() && !stale_;
    const int selected = again ? view_.selectedRow() : -1;
    const std::string selectedName = selected >= 0 && static_cast<std::size_t>(selected) < names_.size()
                                         ? names_[static_cast<std::size_t>(selected)]
                                         : std::string();
    const std::optional<Scroll> scrolled = again ? std::optional(view_.scroll()) : std::nullopt;
    reading_ = {};
    alarm_.reset();
    directory_ = folder;
    names_ = std::move(names);
    awaited_ = false;
    stale_ = false;
    const auto kept = selectedName.empty() ? names_.end() : std::ranges::find(names_, selectedName);
    view_.showNames(names_, kept == names_.end() ? -1 : static_cast<int>(kept - names_.begin()),
                    scrolled);
}

void FileList::stopAwaiting(const std::string& folder) {
    if (!awaited_)
        return;
    directory_ = folder;
    awaited_ = false;
    view_.showNames(names_, -1, std::nullopt);
}

void FileList::settled() {
    if (onSettled)
        onSettled();
}

// ---------------------------------------------------------------------------

FolderList::FolderList(FolderListView& view, Wake wake, std::string folder, Reader reader,
                       std::chrono::milliseconds bound)
    : view_(view)
    , wake_(std::move(wake))
    , reader_(std::move(reader))
    , bound_(bound)
    , directory_(std::move(folder)) {}

FolderList::~FolderList() {
    if (files_)
        files_->setFolderList(nullptr);
}

void FolderList::setFileList(FileList* files) {
    if (files_)
        files_->setFolderList(nullptr);
    files_ = files;
    if (!files_)
        return;
    files_->setFolderList(this);
    files_->setDirectory(directory_);
}

void FolderList::start() {
    if (std::exchange(started_, true) || !stale_ || reading())
        return;
    read(Purpose::start, {directory_});
    // The way down to the folder shows at once; what it holds follows.
    rows_ = filenames::folderRows(directory_, {});
    directoryRow_ = static_cast<int>(rows_.size()) - 1;
    shownDirectory_ = directory_;
    shownRows_ = rows_;
    shownRead_ = false;
    view_.showRows(rows_, directoryRow_, directoryRow_, std::nullopt);
    if (files_)
        files_->awaitFolderList(directory_);
}

void FolderList::open(const std::string& folder) {
    visit({folder});
}

void FolderList::openRow(int row) {
    if (row >= 0 && static_cast<std::size_t>(row) < rows_.size())
        open(rows_[static_cast<std::size_t>(row)].path);
}

void FolderList::visit(std::vector<std::string> folders) {
    if (folders.empty())
        return;
    for (std::string& folder : folders)
        folder = sys::browsedFolderPath(folder);
    // A reading still on its way was never shown: the lists go back past it.
    if (!reading() || purpose_ == Purpose::follow) {
        shownDirectory_ = directory_;
        shownRows_ = rows_;
        shownRead_ = !stale_;
    }
    started_ = true;
    read(Purpose::open, folders);
    directory_ = folders.front();
    rows_ = filenames::folderRows(directory_, {});
    directoryRow_ = static_cast<int>(rows_.size()) - 1;
    stale_ = true;
    view_.showRows(rows_, directoryRow_, directoryRow_, std::nullopt);
    sys::setWorkingFolder(directory_);
    if (files_)
        files_->awaitFolderList(directory_);
}

void FolderList::followDisk() {
    // A reading on its way shows the disk as it is anyway.
    if (reading() || !started_)
        return;
    read(Purpose::follow, {directory_});
}

bool FolderList::checkDisk() {
    if (!writeTime_ || reading() || !started_ || stale_)
        return false;
    std::vector<std::optional<std::int64_t>> now = writeTimesOf(directory_);
    if (now == written_)
        return false;
    followDisk();
    return true;
}

std::vector<std::optional<std::int64_t>> FolderList::writeTimesOf(const std::string& folder) const {
    std::vector<std::optional<std::int64_t>> times;
    if (writeTime_)
        for (const std::string& watched : foldersToWatch(folder))
            times.push_back(writeTime_(watched));
    return times;
}

void FolderList::read(Purpose purpose, std::vector<std::string> folders) {
    purpose_ = purpose;
    // Taken before the reading, so that a change while it goes on is read
    // again after it.
    writtenFolder_ = folders.front();
    writtenBeforeReading_ = writeTimesOf(writtenFolder_);
    std::optional<filenames::FileMask> mask;
    if (files_)
        mask.emplace(files_->mask());
    const bool nearest = purpose != Purpose::open;
    passedOver_ = std::make_shared<std::vector<std::pair<std::string, int>>>();
    reading_ = filenames::FolderReading(
        folders.front(),
        [read = reader_.folder, mask = std::move(mask), folders, nearest,
         passedOver = passedOver_](std::string& folder) {
            const auto readOne = [&](const std::string& path) { return read(path, mask); };
            // A starting folder gone (a current directory deleted under the
            // program) gives way to the nearest one there.
            if (nearest)
                return filenames::nearestListing(folder, readOne);
            FolderListing listing;
            for (const std::string& candidate : folders) {
                folder = candidate;
                listing = readOne(candidate);
                if (listing.error == 0 || &candidate == &folders.back())
                    break;
                passedOver->emplace_back(candidate, listing.error);
            }
            return listing;
        },
        wake_);
    readingSince_ = Clock::now();
    alarm_ = alarmAt(readingSince_ + bound_, wake_);
}

void FolderList::takeReading() {
    if (!reading())
        return;
    if (reading_.ready())
        answer();
    else if (Clock::now() - readingSince_ >= bound_)
        giveUp();
    else
        return;
    settled();
}

bool FolderList::finishReading() {
    if (!reading())
        return true;
    const bool shown = answer();
    settled();
    return shown;
}

bool FolderList::answer() {
    std::string folder;
    FolderListing listing = reading_.take(folder);
    alarm_.reset();
    const int error = listing.error;
    // Each folder tried before the one read is reported, as it was passed over.
    for (const auto& [passed, why] : *passedOver_)
        view_.report(passed, why);
    const bool handFiles = files_ && (files_->awaited() || (purpose_ == Purpose::follow &&
                                                           !files_->reading() && !files_->stale()));
    if (purpose_ == Purpose::open && error != 0) {
        goBack();
        view_.report(folder, error);
        return false;
    }
    // A folder unreadable for now keeps what it showed.
    if (purpose_ == Purpose::follow && error != 0)
        return true;
    const bool moved = folder != directory_;
    directory_ = folder;
    show(std::move(listing), handFiles);
    if (moved || purpose_ == Purpose::open)
        moveTo(directory_);
    // A starting folder that cannot be read still shows the way down to it.
    if (error != 0)
        view_.report(directory_, error);
    return true;
}

void FolderList::giveUp() {
    reading_ = {};
    alarm_.reset();
    const std::string unanswered = directory_;
    if (purpose_ == Purpose::open) {
        goBack();
    } else if (purpose_ == Purpose::start) {
        stale_ = false;
        if (files_ && files_->awaited())
            files_->showFiles(directory_, {});
    }
    if (purpose_ != Purpose::follow)
        view_.report(unanswered, sys::driveTimedOut());
}

void FolderList::show(FolderListing listing, bool handFiles) {
    // The same folder read again keeps the highlighted row, where it is still
    // listed, and the scroll position.
    const bool again = !stale_ && directoryRow_ >= 0 &&
                       static_cast<std::size_t>(directoryRow_) < rows_.size() &&
                       rows_[static_cast<std::size_t>(directoryRow_)].path == directory_;
    const int highlighted = again ? view_.highlightedRow() : -1;
    const std::string highlightedPath = highlighted >= 0 && static_cast<std::size_t>(highlighted) < rows_.size()
                                            ? rows_[static_cast<std::size_t>(highlighted)].path
                                            : std::string();
    const std::optional<Scroll> scrolled = again ? std::optional(view_.scroll()) : std::nullopt;

    rows_ = filenames::folderRows(directory_, std::move(listing.subfolders));
    directoryRow_ = directoryRowOf(rows_);
    stale_ = false;
    const auto kept = highlightedPath.empty() ? rows_.end()
                                              : std::ranges::find(rows_, highlightedPath, &FolderRow::path);
    view_.showRows(rows_, directoryRow_,
                   kept == rows_.end() ? directoryRow_ : static_cast<int>(kept - rows_.begin()),
                   scrolled);
    sys::setWorkingFolder(directory_);
    written_ = directory_ == writtenFolder_ ? writtenBeforeReading_ : writeTimesOf(directory_);
    view_.watch(foldersToWatch(directory_));
    if (handFiles)
        files_->showFiles(directory_, std::move(listing.files));
}

void FolderList::goBack() {
    directory_ = shownDirectory_;
    rows_ = shownRows_;
    directoryRow_ = directoryRowOf(rows_);
    // Nothing shown yet: the folder is read when first needed.
    stale_ = !shownRead_;
    view_.showRows(rows_, directoryRow_, directoryRow_, std::nullopt);
    sys::setWorkingFolder(directory_);
    if (!shownRead_ && !rows_.empty()) {
        // The starting folder's reading gave way to the folder that failed.
        read(Purpose::start, {directory_});
        if (files_)
            files_->awaitFolderList(directory_);
    } else if (files_) {
        if (files_->awaited())
            files_->stopAwaiting(directory_);
        else
            files_->setDirectory(directory_);
    }
    if (onReturned)
        onReturned(directory_);
}

void FolderList::moveTo(const std::string& folder) {
    if (onMoved)
        onMoved(folder);
}

void FolderList::settled() {
    if (onSettled)
        onSettled();
}

// ---------------------------------------------------------------------------

DriveBox::DriveBox(DriveBoxView& view, sys::DriveQuestions questions,
                   std::chrono::milliseconds bound)
    : view_(view)
    , questions_(std::move(questions))
    , bound_(bound) {}

void DriveBox::setQuestions(sys::DriveQuestions questions, std::chrono::milliseconds bound) {
    questions_ = std::move(questions);
    bound_ = bound;
}

void DriveBox::setFolderList(FolderList* folders) {
    folders_ = folders;
    if (folders_)
        follow(folders_->directory());
}

void DriveBox::setDrives(std::vector<Drive> drives) {
    // A drive listed again keeps the folder it remembers.
    for (Drive& drive : drives)
        for (const Drive& known : drives_)
            if (known.root == drive.root && known.label == drive.label)
                drive.remembered = known.remembered;
    drives_ = std::move(drives);
    index_ = -1;
    view_.showDrive(index_);
    follow(folders_ ? folders_->directory() : sys::workingFolder());
}

void DriveBox::choose(int index) {
    if (index < 0 || static_cast<std::size_t>(index) >= drives_.size() || !folders_)
        return;
    visited_ = index;
    visit_ = sys::DriveVisit(questions_.reach, drives_[static_cast<std::size_t>(index)].root, bound_);
    visit_.waitFor(answerAtOnce);
    view_.keepAsking(settle());
}

bool DriveBox::settle() {
    if (!visit_.pending() || !folders_)
        return false;
    int error = 0;
    const sys::DriveVisit::Outcome outcome = visit_.outcome(error);
    if (outcome == sys::DriveVisit::Outcome::waiting)
        return true;
    // Settled before anything is shown: a message box runs the box's timer.
    visit_.finish();
    const Drive drive = drives_.at(static_cast<std::size_t>(visited_));
    if (outcome == sys::DriveVisit::Outcome::reached) {
        chosen_ = visited_;
        const std::string remembered = view_.rememberedOn(drive);
        std::vector<std::string> folders{remembered.empty() ? drive.root : remembered};
        if (folders.front() != drive.root)
            folders.push_back(drive.root);
        folders_->visit(std::move(folders));
    } else {
        view_.showDrive(index_);
        view_.report(drive.root, error);
    }
    return false;
}

void DriveBox::follow(const std::string& folder) {
    const int index = driveHolding(folder);
    chosen_ = -1;
    if (index < 0)
        return;
    Drive& drive = drives_[static_cast<std::size_t>(index)];
    drive.remembered = folder;
    view_.remember(drive.root, folder);
    index_ = index;
    view_.showDrive(index_);
}

void DriveBox::returned(const std::string& folder) {
    chosen_ = -1;
    follow(folder);
}

int DriveBox::driveHolding(const std::string& folder) const {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < drives_.size(); ++i) {
        const std::string& root = drives_[i].root;
        if (paths::holdsPath(root, folder) && (best < 0 || root.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = root.size();
        }
    }
    // "z:" leads to "/" as the first drive does: the one chosen stays shown.
    const int shown = chosen_ >= 0 ? chosen_ : index_;
    if (best >= 0 && shown >= 0 && static_cast<std::size_t>(shown) < drives_.size() &&
        drives_[static_cast<std::size_t>(shown)].root == drives_[static_cast<std::size_t>(best)].root)
        return shown;
    return best;
}

// ---------------------------------------------------------------------------

std::vector<std::string> Filter::setFilter(const std::string& filter) {
    std::vector<std::string> descriptions;
    masks_.clear();
    for (filenames::FileType& type : filenames::splitFilter(filter)) {
        descriptions.push_back(std::move(type.description));
        masks_.push_back(std::move(type.mask));
    }
    index_ = masks_.empty() ? -1 : 0;
    apply();
    return descriptions;
}

void Filter::choose(int index) {
    index_ = index >= 0 && static_cast<std::size_t>(index) < masks_.size() ? index : -1;
    apply();
}

std::string Filter::mask() const {
    return index_ < 0 ? std::string("*") : masks_[static_cast<std::size_t>(index_)];
}

void Filter::setFileList(FileList* files) {
    files_ = files;
    apply();
}

void Filter::apply() {
    if (files_ && !masks_.empty())
        files_->setMask(mask());
}

} // namespace browser
