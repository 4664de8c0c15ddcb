#pragma once
// Reading a Traktor history file: literal patterns on fixed attribute names, no XML parser,
// so that every character the system does not change stays as it was.

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

namespace quillory {

// Pass as n to get_history_tracks to mean "all tracks".
inline constexpr int ALL_TRACKS = 9999;

struct HistoryTrack {
    QString name;      // file name without one audio extension, escapes kept
    QString filename;  // last piece of the key
    QString key;       // KEY attribute as written
};

// Stretch [start, end) of a text, in UTF-16 indexes.
struct TextSpan {
    qsizetype start = 0;
    qsizetype end = 0;
    qsizetype size() const { return end - start; }
};

// The folder under which volumes are mounted: QUILLORY_VOLUME_ROOT, else "/Volumes".
QString volume_root();

// Whole history file as text, line ends as LF, BOM kept. Throws Failure.
QString read_history_file(const QString& path);

QList<HistoryTrack> get_history_tracks(QStringView content, int n);
// The keys of the same tracks as views into content, for scans that need no names.
QList<QStringView> history_track_keys(QStringView content, int n);
QString key_to_real_path(const QString& key);

// From the first "<PLAYLISTS>" to the end of the last "</PLAYLISTS>".
std::optional<TextSpan> playlist_section(QStringView content);
// Entries of a section, spans relative to the view passed in.
QList<TextSpan> playlist_entries(QStringView section);

QList<qint64> start_times(QStringView text);
// Where the digits of each start time stand, in order of appearance.
QList<TextSpan> start_time_spans(QStringView text);
// Throws Failure for a value of digits and points that is no number.
QList<double> durations(QStringView text);
std::optional<qint64> first_start_time(QStringView text);
std::optional<QString> start_date(QStringView text);
std::optional<int> entry_deck(QStringView entry);
qsizetype entry_count(QStringView text);

struct HistoryStamp {
    QString year, month, day, hour, minute, second;  // as written
    qsizetype start = 0;                             // position in the base name
    qsizetype length = 0;
    qint64 time_of_day() const;                      // h * 3600 + m * 60 + s
};

// First history stamp in a base name, matched without regard to case.
std::optional<HistoryStamp> history_stamp(const QString& base_name);
// Every history stamp in a text, left to right.
QList<HistoryStamp> history_stamps(const QString& text, Qt::CaseSensitivity cs);

}  // namespace quillory
