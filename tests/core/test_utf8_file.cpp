// The one reader of text files: what it takes, what it refuses, and that it refuses a pipe or
// a device at once instead of waiting on it or reading it without end.
#include "core/failure.h"
#include "core/text/utf8_file.h"

#include "test_support.h"

#include <QFile>
#include <QTemporaryDir>
#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace quillory;
using testsupport::write_file;

namespace {

// What reading the file gives: its text, or the failure's description prefixed with "!".
// A read that takes longer than a few seconds is itself the fault; `unblock` then frees it.
QString outcome(const QString& path, const std::function<void()>& unblock = {}) {
    auto reading = std::async(std::launch::async, [path]() -> QString {
        try {
            return read_utf8_file(path);
        } catch (const Failure& f) {
            return QLatin1Char('!') + f.description();
        }
    });
    if (reading.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
        ADD_FAILURE() << "reading " << path.toStdString() << " did not return";
        if (unblock) unblock();
    }
    return reading.get();
}

}  // namespace

TEST(Utf8File, ReadsRegularFilesAndRefusesEverythingElse) {
    QTemporaryDir dir;
    const QString d = dir.path();
    write_file(d + "/plain.txt", "\xEF\xBB\xBFHello \xC3\xA9\r\n");
    ASSERT_TRUE(QFile::link(d + "/plain.txt", d + "/link.txt"));
    write_file(d + "/bad.txt", "ok \xC3");  // a sequence cut off at the end
    ASSERT_EQ(::mkfifo(QFile::encodeName(d + "/pipe.nml").constData(), 0600), 0);
    ASSERT_TRUE(QFile::link("/dev/zero", d + "/zero.nml"));
    ASSERT_TRUE(QFile::link(d + "/missing.txt", d + "/dangling.txt"));
    // Sparse: takes no room on the disk, yet its size is one byte over the limit.
    {
        QFile big(d + "/big.nml");
        ASSERT_TRUE(big.open(QIODevice::WriteOnly));
        ASSERT_TRUE(big.resize(MAX_TEXT_FILE_BYTES + 1));
    }
    ASSERT_TRUE(QFile::link(d + "/big.nml", d + "/big-link.nml"));

    const struct {
        QString name;
        QString expected;
    } cases[] = {
        {"plain.txt", QStringLiteral(u"\uFEFFHello \u00E9\r\n")},  // BOM and line ends as they are
        {"link.txt", QStringLiteral(u"\uFEFFHello \u00E9\r\n")},
        {"bad.txt", "!" + d + "/bad.txt is not valid UTF-8 text"},
        {"pipe.nml", "!" + d + "/pipe.nml is not a regular file"},
        {"zero.nml", "!" + d + "/zero.nml is not a regular file"},
        {"big.nml", "!" + d + "/big.nml is too large for a history file (513 MB)"},
        {"big-link.nml", "!" + d + "/big-link.nml is too large for a history file (513 MB)"},
        {"", "!" + d + "/ is a folder, not a file"},
        {"missing.txt", "!cannot open " + d + "/missing.txt: No such file or directory"},
        {"dangling.txt", "!cannot open " + d + "/dangling.txt: No such file or directory"},
    };
    // Should the pipe ever be opened for waiting, a writer that comes and goes frees it.
    const auto open_writer = [&] { ::close(::open(QFile::encodeName(d + "/pipe.nml").constData(), O_WRONLY | O_NONBLOCK)); };
    for (const auto& c : cases) EXPECT_EQ(outcome(d + "/" + c.name, open_writer), c.expected) << c.name.toStdString();

    // The history and name list readers go through the same door.
    EXPECT_EQ(read_text_lf(d + "/plain.txt"), QStringLiteral(u"\uFEFFHello \u00E9\n"));
    EXPECT_THROW(read_text_lf(d + "/pipe.nml"), Failure);
}
