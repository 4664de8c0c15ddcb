#pragma once
// The start-up measure of bench/startup/measure.sh: on the first paint of the window it
// watches, prints the wall-clock time (microseconds since the epoch) and the CPU time all the
// process's threads have spent (microseconds), then ends the process at once, so that nothing
// done after the paint counts. The bench's empty window reports through this very class.
#include <QEvent>
#include <QObject>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>

namespace quillory::ui {

class FirstPaintReport : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) {
            const auto wall = std::chrono::system_clock::now().time_since_epoch();
            timespec cpu{};
            clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
            std::printf("%lld %lld\n",
                        static_cast<long long>(std::chrono::duration_cast<std::chrono::microseconds>(wall).count()),
                        static_cast<long long>(cpu.tv_sec) * 1000000 + cpu.tv_nsec / 1000);
            std::fflush(stdout);
            std::_Exit(0);
        }
        return false;
    }
};

}  // namespace quillory::ui
