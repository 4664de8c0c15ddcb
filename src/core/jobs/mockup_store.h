#pragma once
// A history folder's mockups on disk: each mockup with its sidecar, its record of links, its
// links folder and its links, found, written and removed in one place.
//
// Writing: the record comes first, as a run in progress that lists the links about to be
// made, synced before the first one; the mockup, its sidecar and the complete record follow
// together. None of them is ever written through a link.
//
// Removing, for each mockup that goes: the links its record lists that are still the links
// it made, that lie in a music folder its plays name or in its links folder, and that no
// remaining mockup lists; then its links folder once that is empty, then the mockup, its
// sidecar and its record. A record whose run never finished goes with its links. A mockup written
// before records has its links found by its names: in the folders its plays name, the links
// named after a line of its sidecar whose target is a file of their own folder. A link no
// mockup accounts for is the user's and is never removed, nor is anything else in a links
// folder, nor a "mockup_*.nml" with neither sidecar nor record beside it.

#include "core/cancel.h"
#include "core/jobs/job_channel.h"
#include "core/jobs/mockup_disk.h"
#include "core/jobs/link_record.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <array>
#include <atomic>
#include <memory>
#include <optional>

namespace quillory {

// One mockup that a clean-up deletes, and what goes with it.
struct MockupCleanup {
    QString name;               // the mockup's file name (when it is gone, its sidecar's or record's)
    QStringList files;          // its mockup, sidecar and record, those that are there
    QList<RecordedLink> links;  // its links that go
    QString links_folder;       // its links folder (a folder, not a link to one), when there is one
    bool links_folder_emptied = false;  // the links that go are all the folder holds
};

// How far a scan for the clean-up has come, counted by its worker; copies share the counts.
// Once given a job's log, each count goes out as a Progress too ("mockups read", "folders").
class ScanProgress {
public:
    // The mockups read (their records, or without one their history files), then the music
    // folders listed, each of how many there are (0 while not known yet).
    struct Counts {
        int histories = 0, histories_total = 0, folders = 0, folders_total = 0;
    };
    Counts counts() const { return {at(0), at(1), at(2), at(3)}; }
    void histories_found(int total) const {
        (*counts_)[1] = total;
        report(0);
    }
    void history_read() const {
        ++(*counts_)[0];
        report(0);
    }
    void folders_found(int total) const {
        (*counts_)[3] = total;
        report(2);
    }
    void folder_listed() const {
        ++(*counts_)[2];
        report(2);
    }
    void report_to(const JobLog& log) const {
        *reports_ = {log.progress(QStringLiteral("mockups read")), log.progress(QStringLiteral("folders"))};
    }

private:
    int at(int i) const { return (*counts_)[i].load(); }
    // The count at `done` and its total, to the report of its kind.
    void report(int done) const {
        const ProgressFn& to = done == 0 ? reports_->first : reports_->second;
        if (to) to(at(done), at(done + 1));
    }
    std::shared_ptr<std::array<std::atomic<int>, 4>> counts_ = std::make_shared<std::array<std::atomic<int>, 4>>();
    std::shared_ptr<std::pair<ProgressFn, ProgressFn>> reports_ = std::make_shared<std::pair<ProgressFn, ProgressFn>>();
};

// What a clean-up would do, found without changing anything: the job, the window's
// questions and the command line's dry run all use it, so they agree. Never throws.
struct CleanupWork {
    QList<MockupCleanup> mockups;  // in ascending order of their names
    qsizetype shared = 0;          // their links that remaining mockups still list
    qsizetype user_links = 0;      // the other links in the music folders of theirs
    QStringList problems;          // records that cannot be read or name links elsewhere, as warning lines
    QStringList unknown;           // "mockup_*.nml" files with neither sidecar nor record: they stay
};

// `history`, a history file's name, limits the clean-up to the mockups made from it (as
// their records say, or for a mockup without one, by its name: "mockup_" + that name);
// without it every mockup of the folder goes.
CleanupWork cleanup_work(const QString& history_folder, const std::optional<QString>& history);

CleanupCounts cleanup_counts(const CleanupWork& work);

// Carries the work out, logging as it goes: its summary, then the links (each removed only
// while it is still the link the mockup made), then the links folders of the mockups whose
// links all went, when they are empty by then, then those mockups' files, by which a clean-up
// cut short finds the folders again: a mockup whose link could not be removed stays, so that a later clean-up still finds that link. Returns how
// many links could not be removed. Throws Failure naming a file that cannot be deleted.
qsizetype clean_up(const CleanupWork& work, const LogFn& log);

// The lines that say what goes and what stays, the same in the window's questions, in the
// job's log and on the command line: the mockups by name (the first 5, then "… and K
// more"), the links that go with the links folders they leave empty, the user's links that
// stay, and the links folders that stay because they hold more.
QStringList cleanup_summary(const CleanupCounts& counts);

// The counts of every mockup's clean-up, and with `history` those of its own too. Counts on
// progress as it goes (the mockups read, then their music folders listed), and stops between
// two of them once cancel is requested, throwing Cancelled: the only way it throws.
CleanupPlan plan_cleanup(const QString& history_folder, const std::optional<QString>& history,
                         const ScanProgress& progress = {}, const Cancel& cancel = {});

// Before a new mockup of the history file: the clean-up of its own earlier mockups, or with
// `every_mockup` of all the folder's, logging as it goes. Throws Failure naming the first file
// that cannot be deleted; what was removed before stays removed.
void clean_before_generate(const QString& nml_path, bool every_mockup, const LogFn& log);

// The line that says which files named like a mockup stay; empty when there is none.
QString unknown_mockups_line(const QStringList& unknown);

// What the clean-up says of a folder without a mockup.
inline const QString NO_MOCKUP_FOUND = QStringLiteral("no mockup found in History folder.");

// The lines of a clean-up that finds no mockup: the records it could not use, the files named
// like a mockup that stay, then NO_MOCKUP_FOUND.
void log_no_mockup(const CleanupWork& work, const LogFn& log);

// The links that the records of the folder's mockups list and that are still theirs, link
// path -> target: a new mockup may use them too.
QHash<QString, QString> recorded_links(const QString& history_folder);

// The links a mockup accounts for now (as the clean-up finds them): a new mockup written
// over it takes them on, so that none is left without a record.
QList<RecordedLink> links_of_mockup(const QString& mockup_path);

// Why the mockup cannot be written at its path: its file, sidecar or record path holds a
// symbolic link or anything but a regular file, or its links folder path anything but a
// folder.
Result<void> refused_mockup_paths(const QString& mockup_path, bool own_links_folder);

// The record of a run in progress, written and synced before its first link: the links it is
// about to make or keep, and those of a mockup of the same name that it replaces, which it
// returns: they belong in the complete record too, or they would stay for good.
QList<RecordedLink> begin_record(const QString& mockup_path, const QString& history, const QList<RecordedLink>& links);

// A record's own links, then those it takes on that it does not list yet.
QList<RecordedLink> joined_links(QList<RecordedLink> own, const QList<RecordedLink>& taken_on);

// The mockup's text, its sidecar of fake names, one per line, and its complete record: the
// sidecar first and the record last, so that a record that says complete has both beside it.
void write_mockup_files(const QString& mockup_path, const QString& text, const QStringList& names, LinkRecord record);

}  // namespace quillory
