#pragma once
// Writing a whole buffer to an open file: a short write is continued until every byte is
// there or the system refuses, and then the reason is the system's.

#include "core/result.h"

#include <QByteArray>

namespace quillory {

Result<void> write_all(int fd, const QByteArray& bytes);

}  // namespace quillory
