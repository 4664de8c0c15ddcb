#pragma once
// A user's disk in a temporary folder: the volume root Volumes, where QUILLORY_VOLUME_ROOT
// points while the object lives, a volume Vol with its folder Music, and a History folder.
// A gtest fixture holds one as a member (or derives from it).

#include "history_builder.h"
#include "test_support.h"

#include <QString>
#include <QStringList>
#include <QTemporaryDir>

namespace testsupport {

// A history's name as Traktor stamps it.
inline const QString STAMPED = QStringLiteral("history_2024y05m17d_22h10m03s.nml");

class FakeVolume {
public:
    FakeVolume();  // Music and History exist from the start

    QString root() const { return dir_.path(); }
    QString path(const QString& relative) const { return dir_.path() + QLatin1Char('/') + relative; }
    QString volume_root() const { return path(QStringLiteral("Volumes")); }
    // The folder Music, or a file or folder in it.
    QString music(const QString& file = {}) const;
    QString history_dir() const { return path(QStringLiteral("History")); }
    QString history(const QString& name) const { return history_dir() + QLatin1Char('/') + name; }
    // The key a history gives the file music(file).
    static QString key(const QString& file) { return music_key(file); }

    // A file under the root, folders made on the way; returns its path.
    QString add_file(const QString& relative, const QByteArray& bytes) const;
    // Audio files in Music, each holding "audio of <file>".
    void add_audio(const QStringList& files) const;
    // A history in the History folder playing these files of Music in order; returns its path.
    QString write_history(const QStringList& files, const QString& name = STAMPED) const;

private:
    QTemporaryDir dir_;
    ScopedEnv env_;
};

}  // namespace testsupport
