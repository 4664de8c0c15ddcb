#include "core/names/link_name.h"

#include "core/text/text.h"

#include <algorithm>

namespace quillory {

namespace {

bool is_mark(char32_t c) {
    switch (QChar::category(c)) {
    case QChar::Mark_NonSpacing: case QChar::Mark_SpacingCombining: case QChar::Mark_Enclosing:
        return true;
    default:
        return false;
    }
}

qsizetype utf8_size(char32_t c) { return c < 0x80 ? 1 : c < 0x800 ? 2 : c < 0x10000 ? 3 : 4; }

// The longest start of name within both budgets, cut before a letter whose marks would not
// all fit (or, for a name of marks alone, at a code point).
QString cut_to(const QString& name, qsizetype bytes, qsizetype units) {
    qsizetype end = 0, base_start = 0;
    for (qsizetype i = 0; i < name.size();) {
        qsizetype next = 0;
        const char32_t c = text::code_point_at(name, i, &next);
        bytes -= utf8_size(c);
        units -= next - i;
        if (bytes < 0 || units < 0) {
            if (is_mark(c) && base_start > 0) end = base_start;
            break;
        }
        if (!is_mark(c)) base_start = i;
        end = next;
        i = next;
    }
    return name.left(end);
}

}  // namespace

QString mac_name_key(const QString& file_name) {
    // Most names are plain ASCII, which needs no normalising: a folder may list thousands.
    if (std::all_of(file_name.cbegin(), file_name.cend(), [](QChar c) { return c.unicode() < 0x80; }))
        return file_name.toLower();
    return text::full_case_fold(file_name.normalized(QString::NormalizationForm_D))
        .normalized(QString::NormalizationForm_D);
}

QString link_file_name(const QString& name, const QString& extension, int number) {
    const QString tail = (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) + extension;
    const qsizetype bytes = FILE_NAME_LIMIT - tail.toUtf8().size();
    const qsizetype units = FILE_NAME_LIMIT - tail.size();
    if (name.toUtf8().size() <= bytes && name.size() <= units) return name + tail;
    QString cut = cut_to(name, bytes, units);
    // A name ending in a space or a point reads differently once trimmed, and Finder hides it.
    while (!cut.isEmpty() && (cut.back().isSpace() || cut.back() == QLatin1Char('.'))) cut.chop(1);
    if (cut.isEmpty()) cut = QStringLiteral("untitled");
    return cut + tail;
}

LinkFolder::LinkFolder(const QList<FolderEntry>& entries) {
    slots_.reserve(entries.size());
    for (const FolderEntry& entry : entries) slots_.insert(mac_name_key(entry.name), Slot{entry.name, entry.link_target});
}

LinkFolder::Claim LinkFolder::claim(const QString& name, const QString& extension, const QString& target) {
    for (int number = 1;; ++number) {
        const QString file_name = link_file_name(name, extension, number);
        const QString key = mac_name_key(file_name);
        const auto it = slots_.constFind(key);
        if (it == slots_.cend()) {
            slots_.insert(key, Slot{file_name, target});
            return {file_name, false};
        }
        if (it->name == file_name && it->link_target == target) return {file_name, true};
    }
}

}  // namespace quillory
