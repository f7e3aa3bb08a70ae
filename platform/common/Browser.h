#pragma once

// The file browser's logic, once for both toolkits: which folder each list
// shows, its readings (all of them off the window's thread, each bounded),
// what stays selected when a folder is read again, the drive box's visits
// and remembered folders, and the filter's masks. Each toolkit's controls
// show what it says through a small view and pass their user's gestures on.

#include "DriveQuestions.h"
#include "FileNames.h"
#include "FolderReading.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace browser {

using filenames::FolderListing;
using filenames::FolderRow;

// How long a folder is given to answer before it is reported as unreadable.
inline constexpr std::chrono::milliseconds readingBound{5000};

// What reads folders, on the reading's own thread; tests put their own in
// place of the system's (a folder that never answers).
struct Reader {
    // The subfolders of a folder and, with a mask, its files that match.
    std::function<FolderListing(const std::string& folder,
                                const std::optional<filenames::FileMask>& mask)>
        folder;
    // The files alone.
    std::function<FolderListing(const std::string& folder, const filenames::FileMask& mask)> files;
};
Reader systemReader();

// Where a list was scrolled, in its toolkit's own units.
struct Scroll {
    int across = 0;
    int down = 0;
};

// Posts to the window's thread, from any thread: the list's takeReading()
// is to run there soon. Never called once the list's core is gone.
using Wake = std::function<void()>;

class FileListView {
public:
    // The names in place of all the list held; `selected` -1 for none; the
    // scroll position kept when there is one, else the top.
    virtual void showNames(const std::vector<std::string>& names, int selected,
                           std::optional<Scroll> kept) = 0;
    // A greyed line that cannot be selected in place of the entries.
    virtual void showReading() = 0;
    virtual int selectedRow() const = 0;
    virtual Scroll scroll() const = 0;
    // Says that `folder` has not answered ("Cannot open the folder").
    virtual void report(const std::string& folder, int error) = 0;

protected:
    ~FileListView() = default;
};

class FolderListView {
public:
    // `directoryRow` is the list's own folder; without a kept scroll
    // position, the view scrolls so that that folder's name is in view.
    virtual void showRows(const std::vector<FolderRow>& rows, int directoryRow, int highlighted,
                          std::optional<Scroll> kept) = 0;
    virtual void highlight(int row) = 0;
    virtual int highlightedRow() const = 0;
    virtual Scroll scroll() const = 0;
    // The folders whose changes read the list again; none to stop.
    virtual void watch(const std::vector<std::string>& folders) = 0;
    // Says why `folder` could not be opened ("Cannot open the folder").
    virtual void report(const std::string& folder, int error) = 0;

protected:
    ~FolderListView() = default;
};

// When a folder was last written, in the system's own units; none when it
// cannot be told (the folder gone).
using WriteTime = std::function<std::optional<std::int64_t>(const std::string& folder)>;

class FolderList;

// The file list: the ordinary files of one folder that its mask matches.
class FileList {
public:
    FileList(FileListView& view, Wake wake, std::string folder, Reader reader = systemReader(),
             std::chrono::milliseconds bound = readingBound);
    FileList(const FileList&) = delete;
    FileList& operator=(const FileList&) = delete;
    ~FileList();

    const std::string& mask() const { return mask_; }
    void setMask(const std::string& mask);
    const std::string& directory() const { return directory_; }
    void setDirectory(const std::string& folder);
    // Reads the folder again.
    void update();
    // From the first showing on, a change of folder or mask is read at once;
    // before, the list is read when first asked, so that loading reads once.
    // A list shown before it has anything to show reads its folder now
    // unless told to wait for the next change.
    void show(bool readNow = true);

    // Whether the list waits for a reading, its own or its folder list's;
    // it then holds no entries.
    bool reading() const;
    int count() const;
    // std::out_of_range for an index not listed.
    const std::string& item(int index) const;
    // The full path of the entry `index`; empty for none.
    std::string fileName(int index) const;

    // Takes in a reading that has come back, or one overdue.
    void takeReading();
    // Waits for the reading under way, the linked folder list's included, or
    // reads a folder not read yet, and shows what it read.
    void finishReading();
    // Runs once a reading has been shown or given up on.
    std::function<void()> onSettled;

    // For the linked folder list, whose reading brings this list's files.
    void setFolderList(FolderList* folders) { folders_ = folders; }
    // What reads the folders from now on, in place of the system, and how
    // long each is given.
    void setReader(Reader reader, std::chrono::milliseconds bound) {
        reader_ = std::move(reader);
        bound_ = bound;
    }
    bool awaited() const { return awaited_; }
    bool stale() const { return stale_; }
    void awaitFolderList(const std::string& folder);
    void showFiles(const std::string& folder, std::vector<std::string> names);
    // The folder list's reading was given up on: back to `folder` as shown.
    void stopAwaiting(const std::string& folder);

private:
    void read();
    // Shows the list's own reading, which has come.
    void showRead();
    void settled();

    FileListView& view_;
    FolderList* folders_ = nullptr;
    Wake wake_;
    Reader reader_;
    std::chrono::milliseconds bound_;
    std::string mask_ = "*";
    std::string directory_;
    std::vector<std::string> names_;
    // Not read since the folder or the mask changed.
    mutable bool stale_ = true;
    bool shown_ = false;
    // The linked folder list reads this list's files.
    bool awaited_ = false;
    filenames::FolderReading reading_;
    std::chrono::steady_clock::time_point readingSince_;
    std::shared_ptr<void> alarm_;
};

// The folder list: the way down to its folder and the folders inside it.
class FolderList {
public:
    FolderList(FolderListView& view, Wake wake, std::string folder, Reader reader = systemReader(),
               std::chrono::milliseconds bound = readingBound);
    FolderList(const FolderList&) = delete;
    FolderList& operator=(const FolderList&) = delete;
    ~FolderList();

    void setFileList(FileList* files);
    // What reads the folders from now on, and how long each is given.
    void setReader(Reader reader, std::chrono::milliseconds bound) {
        reader_ = std::move(reader);
        bound_ = bound;
    }
    // The folder as the user browsed it, symbolic links kept; while a
    // reading goes on, the folder being read.
    const std::string& directory() const { return directory_; }
    const std::vector<FolderRow>& rows() const { return rows_; }
    int directoryRow() const { return directoryRow_; }

    // Reads the starting folder, or the nearest one above it still there.
    void start();
    bool started() const { return started_; }
    // Moves to `folder`. One that cannot be read, or does not answer within
    // the bound, is reported and the lists go back to the folder shown before.
    void open(const std::string& folder);
    void openRow(int row);
    // Moves to the first of `folders` that can be read; reports the last.
    void visit(std::vector<std::string> folders);
    // Reads the folder shown again after a change on the disk.
    void followDisk();
    // Tells changes by the last-write times of the folder shown and its
    // parent, asked when checkDisk() is called: no handle is held in them.
    void setWriteTime(WriteTime writeTime) { writeTime_ = std::move(writeTime); }
    // Reads the folder shown again when either time differs from the one it
    // had before the folder was last read; whether it does.
    bool checkDisk();

    bool reading() const { return reading_.pending(); }
    void takeReading();
    // Waits for the reading under way and shows it: whether it was shown,
    // not given up on.
    bool finishReading();

    // Told whenever a folder opened is shown, or the folder shown gave way
    // to another: the linked drive box.
    std::function<void(const std::string&)> onMoved;
    // Told when a folder opened could not be, and the lists went back.
    std::function<void(const std::string&)> onReturned;
    std::function<void()> onSettled;

private:
    enum class Purpose { start, open, follow };

    void read(Purpose purpose, std::vector<std::string> folders);
    // Shows the reading that has come: false when it was an opening that failed.
    bool answer();
    void giveUp();
    void show(FolderListing listing, bool handFiles);
    void goBack();
    void moveTo(const std::string& folder);
    void settled();
    std::vector<std::optional<std::int64_t>> writeTimesOf(const std::string& folder) const;

    FolderListView& view_;
    Wake wake_;
    Reader reader_;
    std::chrono::milliseconds bound_;
    WriteTime writeTime_;
    // The last-write times of the folder shown and its parent, as they were
    // before its reading; those of the folder being read, and which it is.
    std::vector<std::optional<std::int64_t>> written_;
    std::vector<std::optional<std::int64_t>> writtenBeforeReading_;
    std::string writtenFolder_;
    std::string directory_;
    std::vector<FolderRow> rows_;
    int directoryRow_ = -1;
    bool stale_ = true;
    bool started_ = false;
    FileList* files_ = nullptr;
    // What the lists showed before the reading, to go back to.
    std::string shownDirectory_;
    std::vector<FolderRow> shownRows_;
    // Whether what was shown had been read, or was the way down alone.
    bool shownRead_ = false;
    Purpose purpose_ = Purpose::start;
    filenames::FolderReading reading_;
    // The folders of a visit that could not be read, before the one that was.
    std::shared_ptr<std::vector<std::pair<std::string, int>>> passedOver_;
    std::chrono::steady_clock::time_point readingSince_;
    std::shared_ptr<void> alarm_;
};

// One drive: its root, and the folder last current on it.
struct Drive {
    // What the box shows for it.
    std::string label;
    std::string root;
    std::string remembered;
};

class DriveBoxView {
public:
    virtual void showDrive(int index) = 0;
    // Whether the drive box needs settle() called now and then.
    virtual void keepAsking(bool asking) = 0;
    virtual void report(const std::string& root, int error) = 0;
    // A drive's remembered folder changed (the Win32 build keeps it where the system does).
    virtual void remember(const std::string& /*root*/, const std::string& /*folder*/) {}
    // The folder to go to on `drive`, as the box last remembered it unless
    // the system keeps its own.
    virtual std::string rememberedOn(const Drive& drive) const { return drive.remembered; }

protected:
    ~DriveBoxView() = default;
};

// The drive box: the drive of the folder browsed, and moves onto others.
class DriveBox {
public:
    DriveBox(DriveBoxView& view, sys::DriveQuestions questions, std::chrono::milliseconds bound);

    void setQuestions(sys::DriveQuestions questions, std::chrono::milliseconds bound);
    const sys::DriveQuestions& questions() const { return questions_; }
    std::chrono::milliseconds bound() const { return bound_; }
    // The toolkit passes on the folder list's onMoved to follow().
    void setFolderList(FolderList* folders);

    const std::vector<Drive>& drives() const { return drives_; }
    // A drive listed again, by its root and label, keeps its remembered folder.
    void setDrives(std::vector<Drive> drives);
    int index() const { return index_; }

    // The user chose drive `index`: it is asked whether it answers, and the
    // folder list moves there once it has.
    void choose(int index);
    // Takes in the drive's answer: whether a visit is still waiting.
    bool settle();
    bool visiting() const { return visit_.pending(); }

    // The folder list moved to `folder`.
    void follow(const std::string& folder);
    // The folder list went back to `folder`: so does the box.
    void returned(const std::string& folder);
    // The drive whose root holds `folder`, the longest; -1 for none.
    int driveHolding(const std::string& folder) const;

private:
    DriveBoxView& view_;
    sys::DriveQuestions questions_;
    std::chrono::milliseconds bound_;
    std::vector<Drive> drives_;
    int index_ = -1;
    sys::DriveVisit visit_;
    int visited_ = -1;
    // The drive chosen, shown rather than another with the same root.
    int chosen_ = -1;
    FolderList* folders_ = nullptr;
};

// The masks of a filter of "description|mask" pairs, the chosen one applied
// to the linked file list.
class Filter {
public:
    // The descriptions, for the box to show; the first is chosen.
    std::vector<std::string> setFilter(const std::string& filter);
    void choose(int index);
    int index() const { return index_; }
    // "*" while none is chosen.
    std::string mask() const;
    void setFileList(FileList* files);

private:
    void apply();

    std::vector<std::string> masks_;
    int index_ = -1;
    FileList* files_ = nullptr;
};

} // namespace browser
