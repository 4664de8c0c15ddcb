#pragma once
// Case mappings of names, by code points, with the full Unicode mappings ("İ" lowers to
// "i" and a combining dot) and the final sigma (a word's last capital sigma lowers to "ς").

#include <QString>

namespace quillory::text {

// Every character in lower case.
QString lower_case(const QString& s);

// A character right after a cased letter becomes lower case, every other character takes
// its title-case form ("don't" -> "Don'T", "ß" -> "Ss").
QString title_case(const QString& s);

}  // namespace quillory::text
