// The name functions over any lines: clean-up, swap rules, remixers on a fixed seed, and the
// file name that reaches the disk with its promises: never empty, never "." or "..", no "/",
// NUL or line break; as a link's name within 255 UTF-8 bytes and 255 UTF-16 units, cut as a
// plain reference cuts it, and unique in its folder as a Mac compares names.
#include "core/names/link_name.h"
#include "core/names/remixers.h"
#include "core/names/safe_file_name.h"
#include "core/names/sanitize.h"
#include "core/names/swap_names.h"
#include "core/support/random_source.h"

#include <QSet>

#include <cstdint>
#include <cstdlib>

using namespace quillory;

namespace {

void check_file_name(const QString& name) {
    const QString safe = safe_file_name(name);
    if (safe.isEmpty() || safe == QLatin1String(".") || safe == QLatin1String("..")) std::abort();
    for (const char16_t c : {u'/', u'\0', u'\n', u'\r', u'\v', u'\f', u'\u0085', u'\u2028', u'\u2029'})
        if (safe.contains(QChar(c))) std::abort();
}

// The cut written plainly: of the starts of the name that end at a code point and not before a
// mark (unless nothing but marks follow its first code point), the longest that fits beside the
// tail, without the spaces and points at its end; "untitled" when nothing is left.
QString reference_link_name(const QString& name, const QString& tail) {
    const QList<uint> points = name.toUcs4();
    qsizetype bytes = tail.toUtf8().size(), units = tail.size();
    QList<bool> fits{bytes <= FILE_NAME_LIMIT && units <= FILE_NAME_LIMIT};
    for (const uint cp : points) {
        bytes += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1).toUtf8().size();
        units += QChar::requiresSurrogates(cp) ? 2 : 1;
        fits.append(bytes <= FILE_NAME_LIMIT && units <= FILE_NAME_LIMIT);
    }
    if (fits.back()) return name + tail;
    qsizetype second_letter = 1;  // the first code point after the first that is not a mark
    while (second_letter < points.size() && QChar::isMark(points[second_letter])) ++second_letter;
    for (qsizetype end = points.size() - 1; end >= 0; --end) {
        if (!fits[end] || (QChar::isMark(points[end]) && second_letter < end)) continue;
        QList<uint> kept = points.mid(0, end);
        while (!kept.isEmpty() && (QChar::isSpace(kept.back()) || kept.back() == U'.')) kept.removeLast();
        if (kept.isEmpty()) return QStringLiteral("untitled") + tail;
        return QString::fromUcs4(reinterpret_cast<const char32_t*>(kept.constData()), kept.size()) + tail;
    }
    return QStringLiteral("untitled") + tail;
}

// Every line a file of its own in one folder: no two links share a name as a Mac compares
// them, and each fits both limits.
void check_link_names(const QStringList& lines) {
    LinkFolder folder({});
    QSet<QString> keys;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString safe = safe_file_name(lines.at(i));
        for (const int number : {1, 2, 12})
            if (link_file_name(safe, QStringLiteral(".mp3"), number) !=
                reference_link_name(safe, (number > 1 ? QStringLiteral(" (%1)").arg(number) : QString()) + QStringLiteral(".mp3")))
                std::abort();
        const QString name = folder.claim(safe_file_name(lines.at(i)), QStringLiteral(".mp3"), QString::number(i)).file_name;
        if (name.toUtf8().size() > FILE_NAME_LIMIT || name.size() > FILE_NAME_LIMIT) std::abort();
        if (!QStringView(name).chopped(4).toString().isValidUtf16()) std::abort();
        const QString key = mac_name_key(name);
        if (keys.contains(key)) std::abort();
        keys.insert(key);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    const QStringList lines = text.split(QLatin1Char('\n')).mid(0, 50);
    rnd::reseed(1);

    QStringList clean;
    // The first lines as the built-in list, all of them as the set's real texts of every kind.
    NameStock stock(lines.mid(0, 5), text::RealTextFinder({.credits = lines, .titles = lines, .others = lines}));
    for (const QString& line : lines) {
        clean.append(sanitize_track_name(line));
        check_file_name(line);
        check_file_name(clean.last());
        check_file_name(auto_fake_name(clean.last(), stock));
        check_file_name(word_scramble_track(line));
    }
    check_link_names(lines);
    if (shuffle_mix(lines).size() != lines.size()) std::abort();
    const QStringList chaos = apply_chaos(clean, true, true);
    if (chaos.size() != clean.size()) std::abort();
    for (const QString& name : chaos) check_file_name(name);
    return 0;
}
