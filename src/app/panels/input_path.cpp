/*
 * Turns raw text into a path: dropped text loses its enclosing braces before clean_input_path
 * strips quotes and escapes, while a command line argument skips that cleaning and is only made
 * absolute.
 */
#include "app/panels/input_path.h"

#include <QFileInfo>

namespace quillory::ui {

namespace {

bool is_quote(QChar c) { return c == QLatin1Char('\'') || c == QLatin1Char('"'); }

}  // namespace

QString clean_input_path(const QString& raw) {
    const QString t = raw.trimmed();
    qsizetype start = 0, end = t.size();
    while (start < end && is_quote(t[start])) ++start;
    while (end > start && is_quote(t[end - 1])) --end;
    // Text made of quotes alone leaves start equal to end, which gives an empty path.
    QString path = t.mid(start, end - start);
    path.replace(QStringLiteral("\\ "), QStringLiteral(" "));
    return path;
}

QString history_argument(const QStringList& arguments) {
    for (const QString& argument : arguments.mid(1))
        if (!argument.isEmpty() && !argument.startsWith(QLatin1String("-psn_"))) return QFileInfo(argument).absoluteFilePath();
    return {};
}

QString dropped_text_path(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('{')) && t.endsWith(QLatin1Char('}'))) t = t.mid(1, t.size() - 2);
    return clean_input_path(t);
}

}  // namespace quillory::ui
