#pragma once
// Title-casing by code points: a character right after a cased letter becomes
// lower case, every other character takes its title-case form ("don't" -> "Don'T").

#include <QString>

namespace quillory::text {

// Upper-case, lower-case or title-case letter.
bool is_cased(char32_t c);

QString title_case(const QString& s);

}  // namespace quillory::text
