#pragma once
// Small helpers shared by the test programs.

#include "qstring_printer.h"

#include <QMap>
#include <QString>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace testsupport {

// How long a test waits for a state that comes on its own (a worker's answer, a timer's
// step) before it fails: long enough for any loaded machine, so that only a state that never
// comes fails the test.
inline constexpr int WAIT_BOUND_MS = 60000;

// Processes events until done() holds; else, after the bound, a failure that says what did
// not come.
::testing::AssertionResult waited_for(const std::string& what, const std::function<bool()>& done,
                                      int bound_ms = WAIT_BOUND_MS);

// Folder of the project's own fixtures.
QString fixture_path(const QString& name);

// Folder of the real history files outside the repository; empty when absent.
QString shared_fixture_dir(const QString& sub);
// Why a test of the real histories skips: which files it looked for, and where.
std::string no_real_histories();

// Writes bytes to a file, creating folders on the way; fails the test on error.
void write_file(const QString& path, const QByteArray& bytes);
QByteArray read_file(const QString& path);

// Everything under a folder, by path: a link's target, a file's SHA-1, or "folder"; to show
// that a run left a tree as it was.
QMap<QString, QString> snapshot(const QString& folder);

// Sets an environment variable for one scope and restores the old value after.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value);
    ScopedEnv(const char* name, std::nullptr_t);  // unsets it
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

// Puts a fake `pgrep` running the shell script body first on PATH for one scope.
class FakePgrep {
public:
    explicit FakePgrep(const QByteArray& body);

private:
    QTemporaryDir dir_;
    ScopedEnv path_env_;
};

}  // namespace testsupport
