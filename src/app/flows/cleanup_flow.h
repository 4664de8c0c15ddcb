#pragma once
// The clean-up of a history folder: the scan that counts what would go, the question, then
// the clean-up itself.

#include "app/flows/flow_desk.h"

#include <QObject>

namespace quillory::ui {

class CleanupFlow : public QObject {
    Q_OBJECT
public:
    enum class State { idle, scanning, cleaning };

    CleanupFlow(FlowDesk desk, QObject* parent);
    State state() const { return _state; }

    void start(const QString& history_folder);
    void job_done(const JobResult& result);

signals:
    // The clean-up ran: the mockups of the folder are fewer now.
    void cleaned();

private:
    void _ask(const CleanupPlan& plan);

    FlowDesk _desk;
    State _state = State::idle;
};

// What the window says when a question about removing mockups is answered with Cancel.
extern const QString CLEANUP_CANCELLED;

}  // namespace quillory::ui
