/*
 * Gives each name method its text and finds the method again by comparing with those same texts,
 * so the two directions cannot disagree. The comparison minds case: "Claude" names no method.
 */
#include "core/choices/name_method.h"

namespace quillory {

QString name_method_text(NameMethod method) {
    switch (method) {
        case NameMethod::claude: return QStringLiteral("claude");
        case NameMethod::gemini: return QStringLiteral("gemini");
        case NameMethod::auto_generate: return QStringLiteral("auto");
        case NameMethod::shuffle_mix: return QStringLiteral("shuffle_mix");
        case NameMethod::word_scramble: return QStringLiteral("word_scramble");
        case NameMethod::txt_default: return QStringLiteral("txt_default");
        case NameMethod::txt_custom: return QStringLiteral("txt_custom");
    }
    // A new method needs a case above: without one, its entry in NAME_METHODS would match the
    // empty text.
    return {};
}

std::optional<NameMethod> parse_name_method(QStringView text) {
    for (NameMethod method : NAME_METHODS)
        if (text == name_method_text(method)) return method;
    return std::nullopt;
}

}  // namespace quillory
