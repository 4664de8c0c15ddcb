// Test entry for widget tests: always offscreen, never a real display, and never the
// machine's own desktop: a home folder of the program's own, and the stand-ins put in
// place again before and after every test.
#include "stand_ins.h"
#include "test_support.h"

#include <QApplication>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

class StandInsForEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo&) override { testsupport::install_stand_ins(); }
    // What a test swapped in may hold its own objects, gone with it.
    void OnTestEnd(const ::testing::TestInfo&) override { testsupport::install_stand_ins(); }
};

}  // namespace

int main(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    testsupport::ScopedEnv home_env("HOME", home.path().toUtf8());
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    ::testing::UnitTest::GetInstance()->listeners().Append(new StandInsForEachTest);
    return RUN_ALL_TESTS();
}
