/*
 * Waits on the event loop, finds fixtures, reads, writes and hashes files, and changes environment
 * variables for a scope. FakePgrep is built from the other parts: a temporary folder, write_file
 * and a ScopedEnv on PATH. Nested ScopedEnv objects on one variable must end in reverse order,
 * since each puts back the value it found.
 */
#include "test_support.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <gtest/gtest.h>

namespace testsupport {

::testing::AssertionResult waited_for(const std::string& what, const std::function<bool()>& done, int bound_ms) {
    if (QTest::qWaitFor(done, bound_ms)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << what << " did not come within " << bound_ms / 1000 << " s";
}

QString fixture_path(const QString& name) {
    return QStringLiteral(QUILLORY_TEST_FIXTURES) + QLatin1Char('/') + name;
}

QString shared_fixture_dir(const QString& sub) {
    const QString dir = QDir::cleanPath(QStringLiteral(QUILLORY_SHARED_FIXTURES) + QLatin1Char('/') + sub);
    return QFileInfo(dir).isDir() ? dir : QString();
}

std::string no_real_histories() {
    return "no real Traktor histories: looked for *.nml in " +
           QDir::cleanPath(QStringLiteral(QUILLORY_SHARED_FIXTURES "/traktor")).toStdString() +
           " (kept outside the repository)";
}

void write_file(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    // A failed ASSERT leaves only this function; the caller runs on unless it checks for the
    // failure.
    ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << path.toStdString();
    ASSERT_EQ(f.write(bytes), bytes.size());
}

QByteArray read_file(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly)) return {};
    return f.readAll();
}

QMap<QString, QString> snapshot(const QString& folder) {
    QMap<QString, QString> out;
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        const QFileInfo info(path);
        // Links are tested first because isFile() follows them and would hash the target.
        if (info.isSymLink()) out.insert(path, "link -> " + info.symLinkTarget());
        else if (info.isFile())
            out.insert(path, QCryptographicHash::hash(read_file(path), QCryptographicHash::Sha1).toHex());
        else out.insert(path, "folder");
    }
    return out;
}

// qgetenv gives an empty value for unset and empty alike, so had_ tells them apart. The name
// pointer is kept, not copied, and must outlive the object.
ScopedEnv::ScopedEnv(const char* name, const QByteArray& value)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qputenv(name, value);
}

ScopedEnv::ScopedEnv(const char* name, std::nullptr_t)
    : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    qunsetenv(name);
}

ScopedEnv::~ScopedEnv() {
    if (had_) qputenv(name_, old_);
    else qunsetenv(name_);
}

// dir_ is declared before path_env_, so the folder exists when PATH names it, and PATH is restored
// before the folder goes.
FakePgrep::FakePgrep(const QByteArray& body) : path_env_("PATH", (dir_.path() + ":" + qgetenv("PATH")).toUtf8()) {
    const QString file = dir_.filePath(QStringLiteral("pgrep"));
    write_file(file, "#!/bin/sh\n" + body + "\n");
    // Without the execute bit the PATH search would pass over this file.
    QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace testsupport
