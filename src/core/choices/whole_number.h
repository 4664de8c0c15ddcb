#pragma once
// Reading a whole number as the window writes and accepts it: an optional sign and
// decimal digits, white space around allowed. Anything else, or a number beyond
// 64 bits, is no whole number.

#include <QString>
#include <optional>

namespace quillory {

std::optional<qint64> whole_number(const QString& text);

}  // namespace quillory
