#pragma once
// The real quillory-cli (QUILLORY_CLI, set for the command-line tests) run on a fake disk: its
// volume root, and its home folder, so that nothing of the machine's own user is read.

#include "fake_volume.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>
#include <utility>

namespace testsupport {

struct CliResult {
    int exit_code = -1;
    QByteArray out, err;
};

// A run that has not ended within the bound is killed and fails the test.
inline CliResult run_cli(const FakeVolume& disk, const QStringList& args,
                         const QList<std::pair<QString, QString>>& extra_env = {}) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QUILLORY_VOLUME_ROOT", disk.volume_root());
    env.insert("HOME", disk.root());
    env.remove("QUILLORY_SEED");
    for (const auto& [name, value] : extra_env) env.insert(name, value);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(QUILLORY_CLI), args);
    const bool finished = p.waitForFinished(WAIT_BOUND_MS);
    EXPECT_TRUE(finished) << "still running after " << WAIT_BOUND_MS / 1000 << " s: " << args.join(' ').toStdString();
    if (!finished) {
        p.kill();
        p.waitForFinished();
        return {};
    }
    EXPECT_EQ(p.exitStatus(), QProcess::NormalExit) << args.join(' ').toStdString();
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

}  // namespace testsupport
