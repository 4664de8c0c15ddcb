#include "core/text/utf8_file.h"

#include "core/failure.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStringDecoder>

namespace quillory {

QString read_utf8_file(const QString& path) {
    QFileInfo info(path);
    if (info.isDir()) throw Failure(QStringLiteral("%1 is a folder, not a file").arg(path));
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Failure(QStringLiteral("cannot open %1: %2").arg(path, f.errorString()));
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

void write_utf8_file(const QString& path, const QString& text) {
    QSaveFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw Failure(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
    f.write(text.toUtf8());
    if (!f.commit()) throw Failure(QStringLiteral("cannot write %1: %2").arg(path, f.errorString()));
}

}  // namespace quillory
