#pragma once
// Title-casing by code points: a character right after a cased letter becomes
// lower case, every other character takes its title-case form ("don't" -> "Don'T").

#include <QString>

namespace quillory::text {

QString title_case(const QString& s);

}  // namespace quillory::text
