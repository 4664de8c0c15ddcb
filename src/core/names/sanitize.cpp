#include "core/names/sanitize.h"

#include "core/names/safe_file_name.h"

namespace quillory {

namespace {

// Unicode White_Space exactly. PCRE's \s with Unicode properties also takes
// U+180E, which Unicode no longer counts as white space and QString::trimmed keeps.
#define QUILLORY_WS "[\\t-\\r\\x{85}\\p{Z}]"

// The patterns are ASCII, spelled as C strings so that the white-space class joins in.
// Each is compiled on its first use, not while the program loads: the window starts without
// them.
QRegularExpression compiled(const char* pattern) {
    QRegularExpression re(QLatin1StringView(pattern), QRegularExpression::CaseInsensitiveOption |
                                       QRegularExpression::UseUnicodePropertiesOption);
    // Compile now, inside the one-time initialisation, so that threads sharing the constant
    // only ever read it.
    re.optimize();
    return re;
}

const QRegularExpression& leading_junk() {
    static const QRegularExpression re = compiled(
        // A track number with its separators (once), then any further leading separators.
        "^(?:\\d+(?:" QUILLORY_WS "|[._-])+)?(?:" QUILLORY_WS "|[._-])*");
    return re;
}

}  // namespace

const QRegularExpression& bloat_patterns() {
    static const QRegularExpression re = compiled(
        "[(\\[]" QUILLORY_WS "*(?:"
        "remaster(?:ed)?(?:" QUILLORY_WS "+\\d{4})?"
        "|\\d{4}" QUILLORY_WS "+remaster(?:ed)?"
        "|radio" QUILLORY_WS "+edit"
        "|single" QUILLORY_WS "+edit"
        "|album" QUILLORY_WS "+version"
        "|original" QUILLORY_WS "+mix"
        "|extended" QUILLORY_WS "+(?:mix|version|edit)"
        "|club" QUILLORY_WS "+(?:mix|edit|version)"
        "|(?:12|7)[\"\\x{2019}]?" QUILLORY_WS "*(?:mix|version|edit|single)"
        "|(?:official" QUILLORY_WS "+)?(?:music" QUILLORY_WS "+)?video"
        "|hd|hq|4k"
        "|live(?:" QUILLORY_WS "+version)?"
        "|acoustic(?:" QUILLORY_WS "+version)?"
        "|unplugged"
        "|mono(?:" QUILLORY_WS "+version)?"
        "|stereo(?:" QUILLORY_WS "+version)?"
        "|instrumental(?:" QUILLORY_WS "+version)?"
        "|karaoke(?:" QUILLORY_WS "+version)?"
        "|bonus" QUILLORY_WS "+track"
        "|deluxe(?:" QUILLORY_WS "+edition)?"
        "|anniversary" QUILLORY_WS "+edition"
        "|\\d{4}"
        ")" QUILLORY_WS "*[)\\]]");
    return re;
}

const QRegularExpression& feat_pattern() {
    static const QRegularExpression re =
        compiled("[(\\[]" QUILLORY_WS "*(?:ft|feat)\\.?" QUILLORY_WS "+[^)\\]]+[)\\]]");
    return re;
}

#undef QUILLORY_WS

QString unescape_name(const QString& name) {
    return QString(name)
        .replace(QLatin1String("&amp;"), QLatin1String("and"))
        .remove(QLatin1String("&quot;"))
        .replace(QLatin1String("&#39;"), QLatin1String("'"));
}

QString sanitize_track_name(const QString& name) {
    QString s = name;
    s.remove(0, leading_junk().match(s).capturedLength());
    s.replace(QLatin1Char('_'), QLatin1Char(' '));
    s.remove(bloat_patterns());
    s.remove(feat_pattern());

    // One pass for the file-name characters and the two collapses: turning a run
    // of hyphens into one never brings spaces together, nor the other way round.
    QString out;
    out.reserve(s.size());
    for (QChar c : std::as_const(s)) {
        if (forbidden_in_file_names(c)) c = QLatin1Char('-');
        if ((c == QLatin1Char('-') || c == QLatin1Char(' ')) && !out.isEmpty() && out.back() == c)
            continue;
        out.append(c);
    }
    return out.trimmed();
}

}  // namespace quillory
