#pragma once
// The name methods. Inside the program a method is this type; its text ("claude",
// "shuffle_mix", …) is what the command line's --method takes and what the log names.

#include <QString>
#include <QStringView>
#include <array>
#include <optional>

namespace quillory {

enum class NameMethod { claude, gemini, auto_generate, shuffle_mix, word_scramble, txt_default, txt_custom };

// Every method, in the order the window lists them.
inline constexpr std::array<NameMethod, 7> NAME_METHODS{
    NameMethod::claude,        NameMethod::gemini,      NameMethod::auto_generate, NameMethod::shuffle_mix,
    NameMethod::word_scramble, NameMethod::txt_default, NameMethod::txt_custom,
};

QString name_method_text(NameMethod method);
// nullopt for a text that names no method.
std::optional<NameMethod> parse_name_method(QStringView text);

}  // namespace quillory
