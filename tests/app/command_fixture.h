#pragma once
// The window of the command tests: its commands hand their jobs to `started` instead of a
// thread, so that a test sees what a command asks for without running it.

#include "qstring_printer.h"
#include "window_fixture.h"
#include "window_parts.h"

#include <QDir>
#include <gtest/gtest.h>

namespace command_fixture {

class Desk : public testsupport::WindowTest {
protected:
    Desk() { hold_jobs(); }
};

}  // namespace command_fixture
