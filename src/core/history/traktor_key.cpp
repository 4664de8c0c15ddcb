#include "core/history/traktor_key.h"

#include "core/history/history_reading.h"
#include "core/history/playlist_rewrite.h"
#include "core/text/artist_title.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>
#include <algorithm>

namespace quillory {

namespace {

constexpr QStringView SEPARATOR = u"/:";

const QStringList& audio_extensions() {
    static const QStringList list{QStringLiteral(".mp3"), QStringLiteral(".m4a"), QStringLiteral(".flac"),
                                  QStringLiteral(".wav"), QStringLiteral(".aiff"), QStringLiteral(".ogg")};
    return list;
}

bool is_dot_piece(QStringView piece) { return piece == u"." || piece == u".."; }

// One reading of a key's pieces as a path, or nothing when a piece would leave the folders
// the key names: the volume as written, folders and file decoded.
std::optional<QString> key_path(const QString& root, const QStringList& pieces, bool trim) {
    const QString volume = trim ? pieces.first().trimmed() : pieces.first();
    if (is_dot_piece(volume) || volume.contains(QLatin1Char('/'))) return std::nullopt;
    const QString volume_dir = root + QLatin1Char('/') + volume;
    QString path = volume_dir;
    for (qsizetype i = 1; i < pieces.size(); ++i) {
        const QString piece = xml_unescape(trim ? QStringView(pieces[i]).trimmed() : QStringView(pieces[i]));
        if (is_dot_piece(piece) || piece.contains(QLatin1Char('/'))) return std::nullopt;
        path += QLatin1Char('/') + piece;
    }
    // The pieces alone cannot climb out any more; this holds the rule itself, lexically, so
    // a volume that is a link (as on macOS) is still taken as it stands.
    const QString inside = QDir::cleanPath(volume_dir) + QLatin1Char('/');
    const QString clean = QDir::cleanPath(path);
    if (!clean.startsWith(inside) || clean.size() == inside.size()) return std::nullopt;
    return path;
}

bool exists_here(const QString& path) {
    const QFileInfo info(path);
    return info.exists() || info.isSymLink();
}

bool is_space_at(QStringView text, qsizetype i) { return i >= 0 && i < text.size() && text[i].isSpace(); }

// Whether no piece of "V/:F1/:F2" has white space at an end, so that reading the pieces
// as written or trimmed gives one folder.
bool trims_to_itself(QStringView prefix) {
    if (is_space_at(prefix, 0) || is_space_at(prefix, prefix.size() - 1)) return false;
    for (qsizetype sep = prefix.indexOf(SEPARATOR); sep >= 0; sep = prefix.indexOf(SEPARATOR, sep + 2))
        if (is_space_at(prefix, sep - 1) || is_space_at(prefix, sep + 2)) return false;
    return true;
}

}  // namespace

TraktorKey::TraktorKey(QString written) : text_(std::move(written)) {
    streamed_ = is_address(text_);
    const qsizetype sep = text_.lastIndexOf(SEPARATOR);
    pieces_ = !streamed_ && sep >= 0;
    file_start_ = pieces_ ? sep + SEPARATOR.size() : text_.lastIndexOf(QLatin1Char('/')) + 1;
}

QString TraktorKey::display_name(QStringView artist, QStringView title) const {
    if (streamed_) {
        if (!artist.isEmpty() && !title.isEmpty()) return artist.toString() + text::ARTIST_TITLE_SEPARATOR + title.toString();
        if (!artist.isEmpty() || !title.isEmpty()) return (artist.isEmpty() ? title : artist).toString();
        return file_name().toString();
    }
    const QStringView file = file_name();
    for (const QString& ext : audio_extensions()) {
        if (file.endsWith(ext, Qt::CaseInsensitive)) return file.chopped(ext.size()).toString();
    }
    return file.toString();
}

QString TraktorKey::renamed(const QString& fake_file_name) const {
    if (streamed_) return text_;
    // Traktor always separates volume, folders and file with "/:". A key without it keeps
    // the folder part up to its last "/", if any, so the new key still names the link beside
    // the file; a bare name becomes the fake file name alone.
    return text_.left(file_start_) + escape_attribute(fake_file_name);
}

std::optional<QString> TraktorKey::music_file_path() const {
    if (!pieces_) return std::nullopt;  // a volume alone, or an address, names no file
    const QStringList pieces = text_.split(QLatin1String("/:"));
    const QString root = volume_root();
    const std::optional<QString> written = key_path(root, pieces, false);
    // Most keys have no white space around their pieces: then both readings are one.
    const auto padded = [](const QString& p) { return !p.isEmpty() && (p.front().isSpace() || p.back().isSpace()); };
    if (written && std::none_of(pieces.cbegin(), pieces.cend(), padded)) return written;
    const std::optional<QString> trimmed = key_path(root, pieces, true);
    if (!written || !trimmed) return std::nullopt;
    if (*written == *trimmed || exists_here(*written)) return written;
    if (exists_here(*trimmed)) return trimmed;
    // Neither file is there: the folder decides, so the clean-up still finds links left in
    // a folder whose name Traktor wrote with a space at its end.
    if (QFileInfo(QFileInfo(*written).path()).isDir() && !QFileInfo(QFileInfo(*trimmed).path()).isDir())
        return written;
    return trimmed;
}

std::optional<QStringView> TraktorKey::folder_text() const {
    if (!pieces_) return std::nullopt;
    const QStringView file = file_name();
    const QStringView trimmed = file.trimmed();
    if (file.contains(u'/') || file.contains(u"&#") || is_dot_piece(trimmed)) return std::nullopt;
    const QStringView folder = QStringView(text_).first(file_start_ - SEPARATOR.size());
    if (!trims_to_itself(folder)) return std::nullopt;
    return folder;
}

QString KeyFolder::key(const QString& fake_file_name) const { return volume + dir + escape_attribute(fake_file_name); }

std::optional<KeyFolder> key_folder(const QString& folder) {
    const QString real = QFileInfo(folder).canonicalFilePath();
    if (real.isEmpty()) return std::nullopt;
    std::optional<QFileInfo> volume;
    QString volume_real;
    const QFileInfoList entries =
        QDir(volume_root()).entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System);
    for (const QFileInfo& entry : entries) {
        const QString path = entry.canonicalFilePath();
        const bool holds = path == QLatin1String("/") || real == path || real.startsWith(path + QLatin1Char('/'));
        if (holds && !path.isEmpty() && (!volume || path.size() > volume_real.size())) {
            volume = entry;
            volume_real = path;
        }
    }
    if (!volume) return std::nullopt;
    const QString inside = real.mid(volume_real == QLatin1String("/") ? 1 : volume_real.size() + 1);
    QString dir = SEPARATOR.toString();
    for (const QString& piece : inside.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        dir += escape_attribute(piece);
        dir += SEPARATOR;
    }
    return KeyFolder{escape_attribute(volume->fileName()), dir};
}

}  // namespace quillory
