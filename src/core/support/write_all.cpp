#include "core/support/write_all.h"

#include "core/failure.h"

#include <cerrno>
#include <unistd.h>

namespace quillory {

Result<void> write_all(int fd, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.constData() + done, static_cast<size_t>(bytes.size() - done));
        if (n < 0 && errno == EINTR) continue;
        // A full disk first shows as a write of nothing without a reason: name it.
        if (n == 0) errno = ENOSPC;
        if (n <= 0) return Reason{system_error()};
        done += n;
    }
    return {};
}

}  // namespace quillory
