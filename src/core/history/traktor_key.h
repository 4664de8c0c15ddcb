#pragma once
// A play's primary key, read once. Traktor names a file by its volume, folders and file,
// each piece ended by "/:" ("V/:F1/:F2/:N"), and a track streamed from a service by its web
// address ("beatport://tracks/18339259"). Every question about a key is answered here.

#include <QString>
#include <QStringView>
#include <optional>

namespace quillory {

class TraktorKey {
public:
    TraktorKey() = default;
    // The key as written in the file, XML escapes kept.
    explicit TraktorKey(QString written);

    const QString& text() const { return text_; }
    // A web address: the service plays it, there is no file behind it. No file key holds
    // "://", as no piece of a path can hold a "/".
    bool is_streamed() const { return streamed_; }
    // Whether key text, as written, is a web address.
    static bool is_address(QStringView written) { return written.contains(u"://"); }

    // The last piece, escapes kept: after the last "/:", else after the last "/", else the
    // whole key.
    QStringView file_name() const { return QStringView(text_).sliced(file_start_); }

    // The name a DJ knows the track by, escapes kept: a file's name without one audio
    // extension; a streamed track's artist, " - ", title (either alone when the other is
    // empty), or the address's last piece when both are.
    QString display_name(QStringView artist = {}, QStringView title = {}) const;

    // The key of a link named fake_file_name (plain) beside the file: volume and folders
    // kept. A streamed key stays as written: the service plays it, nothing is linked.
    QString renamed(const QString& fake_file_name) const;

    // The audio file under the volume root: the pieces as written when that path exists,
    // else trimmed. Empty for a streamed key, and for a key that names nothing inside its
    // volume folder (a piece that is "." or ".." or holds "/", or no file piece at all).
    // Every turn of a key into a path goes through here.
    std::optional<QString> music_file_path() const;

    // The text before the last "/:" when it alone decides the folder of music_file_path, so
    // that keys sharing it share the folder: the file piece cannot leave the folder (no "/",
    // no numeric reference that may decode to one, not "." or "..") and no folder piece
    // reads differently as written and trimmed.
    std::optional<QStringView> folder_text() const;

    bool operator==(const TraktorKey& other) const { return text_ == other.text_; }

private:
    QString text_;
    qsizetype file_start_ = 0;  // where the last piece begins
    bool pieces_ = false;       // separated by "/:"
    bool streamed_ = false;
};

// Where a folder stands in Traktor's keys: its volume and its folders, as written in a history
// ("Macintosh HD", "/:Users/:dj/:Sets/:").
struct KeyFolder {
    QString volume, dir;
    // The key of a file of that folder, fake_file_name plain.
    QString key(const QString& fake_file_name) const;
};

// The volume is the entry of the volume root whose real path holds the folder, the nearest
// one when several do (on a Mac the start-up disk's entry leads to "/"); none when no entry
// holds it.
std::optional<KeyFolder> key_folder(const QString& folder);

}  // namespace quillory
