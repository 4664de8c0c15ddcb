/*
 * Turns names into paths under the temporary folder and writes through write_file, so a failed
 * write is reported there while the path is still returned.
 */
#include "fake_volume.h"

#include <QDir>
#include <QFile>

namespace testsupport {

// volume_root() reads dir_, so dir_ must stay declared before env_.
FakeVolume::FakeVolume() : env_("QUILLORY_VOLUME_ROOT", QFile::encodeName(volume_root())) {
    QDir().mkpath(music());
    QDir().mkpath(history_dir());
}

// An empty name gives the folder itself, without a trailing slash.
QString FakeVolume::music(const QString& file) const {
    const QString folder = path(QStringLiteral("Volumes/Vol/Music"));
    return file.isEmpty() ? folder : folder + QLatin1Char('/') + file;
}

QString FakeVolume::add_file(const QString& relative, const QByteArray& bytes) const {
    const QString where = path(relative);
    write_file(where, bytes);
    return where;
}

void FakeVolume::add_audio(const QStringList& files) const {
    for (const QString& f : files) write_file(music(f), "audio of " + f.toUtf8());
}

QString FakeVolume::write_history(const QStringList& files, const QString& name) const {
    const QString where = history(name);
    write_file(where, history_of_files(files).bytes());
    return where;
}

}  // namespace testsupport
