/*
 * Thins one poll's events in two passes: the first counts the log lines, since the tail is known
 * only from the total, and the second keeps or skips each line.
 */
#include "app/log_batch.h"

#include <QLocale>

namespace quillory::ui {

std::vector<JobEvent> shown_events(std::deque<JobEvent> batch) {
    qsizetype lines = 0;
    for (const JobEvent& event : batch) lines += std::holds_alternative<LogLine>(event);
    std::vector<JobEvent> shown;
    shown.reserve(std::min<std::size_t>(batch.size(), LINES_PER_POLL + TAIL_LINES + 64));
    qsizetype line = 0, skipped = 0;
    const auto say_skipped = [&] {
        if (skipped == 0) return;
        shown.push_back(LogLine{QStringLiteral("… %1 more lines").arg(QLocale(QLocale::English).toString(skipped)),
                                LogTag::normal});
        skipped = 0;
    };
    for (JobEvent& event : batch) {
        if (const auto* l = std::get_if<LogLine>(&event)) {
            const bool plain = l->tag == LogTag::normal || l->tag == LogTag::ok;
            // Of 1,000 plain lines, 0 to 199 are head and 980 to 999 tail, so 780 are skipped.
            const bool head = line < LINES_PER_POLL, tail = line >= lines - TAIL_LINES;
            ++line;
            if (plain && !head && !tail) {
                ++skipped;
                continue;
            }
            // The pending count goes in before the next shown line, where the skipped ones stood.
            say_skipped();
        }
        shown.push_back(std::move(event));
    }
    say_skipped();
    return shown;
}

}  // namespace quillory::ui
