#pragma once
// The real message boxes, answered by a test: for the tests of the boxes themselves, which
// go around the stand-in questions on purpose (quillory::ui::qt_dialogs()).

#include "test_support.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QTimer>
#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace testsupport {

// Presses on the next message box once it shows, from the event loop that the box runs. A
// box that does not come within the bound fails the test; the poll then stops, owned by owner.
inline void answer_next_box(QObject* owner, std::function<void(QMessageBox*)> press) {
    auto* poll = new QTimer(owner);
    auto clock = std::make_shared<QElapsedTimer>();
    clock->start();
    QObject::connect(poll, &QTimer::timeout, poll, [poll, clock, press = std::move(press)] {
        QMessageBox* box = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* b = qobject_cast<QMessageBox*>(w); b && b->isVisible()) box = b;
        if (!box && clock->elapsed() < WAIT_BOUND_MS) return;
        poll->stop();
        poll->deleteLater();
        if (box) press(box);
        else ADD_FAILURE() << "no message box showed within " << WAIT_BOUND_MS / 1000 << " s";
    });
    poll->start(10);
}

}  // namespace testsupport
