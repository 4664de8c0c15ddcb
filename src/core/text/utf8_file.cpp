#include "core/text/utf8_file.h"

#include "core/failure.h"

#include <QFile>
#include <QStringDecoder>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quillory {

namespace {

// Throws unless st describes a regular file of acceptable size.
void check_regular_file(const QString& path, const struct stat& st) {
    if (S_ISDIR(st.st_mode)) throw Failure(QStringLiteral("%1 is a folder, not a file").arg(path));
    if (!S_ISREG(st.st_mode)) throw Failure(QStringLiteral("%1 is not a regular file").arg(path));
    if (st.st_size > MAX_TEXT_FILE_BYTES) {
        constexpr qint64 MB = 1024 * 1024;
        throw Failure(
            QStringLiteral("%1 is too large for a history file (%2 MB)").arg(path).arg((st.st_size + MB - 1) / MB));
    }
}

// The file is looked at before it is opened, so that no device is ever opened, and the
// open descriptor again, so that nothing swapped in between is read. O_NONBLOCK keeps a
// pipe put there in that moment from blocking the open; it changes nothing for a regular file.
int open_regular_file(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat st {};
    if (::stat(name.constData(), &st) != 0)
        throw Failure(QStringLiteral("cannot open %1: %2").arg(path, system_error()));
    check_regular_file(path, st);

    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw Failure(QStringLiteral("cannot open %1: %2").arg(path, system_error()));
    try {
        if (::fstat(fd, &st) != 0) throw Failure(QStringLiteral("cannot read %1: %2").arg(path, system_error()));
        check_regular_file(path, st);
    } catch (...) {
        ::close(fd);
        throw;
    }
    return fd;
}

}  // namespace

QString read_utf8_file(const QString& path) {
    const int fd = open_regular_file(path);
    QFile f;
    if (!f.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        throw Failure(QStringLiteral("cannot open %1: %2").arg(path, f.errorString()));
    }
    const QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw Failure(QStringLiteral("cannot read %1: %2").arg(path, f.errorString()));
    // Stateless: a sequence cut off at the end of the file is an error, not state kept
    // for input that never comes.
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::ConvertInitialBom | QStringConverter::Flag::Stateless);
    QString text = decoder(bytes);
    if (decoder.hasError()) throw Failure(QStringLiteral("%1 is not valid UTF-8 text").arg(path));
    return text;
}

QString read_text_lf(const QString& path) {
    QString text = read_utf8_file(path);
    if (text.contains(QLatin1Char('\r'))) {
        text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
        text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    }
    return text;
}

}  // namespace quillory
