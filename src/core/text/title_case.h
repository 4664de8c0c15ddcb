#pragma once
// Title-casing by code points with the full Unicode case mappings: a character right
// after a cased letter becomes lower case (a word's last capital sigma the final one),
// every other character takes its title-case form ("don't" -> "Don'T", "ß" -> "Ss").

#include <QString>

namespace quillory::text {

QString title_case(const QString& s);

}  // namespace quillory::text
