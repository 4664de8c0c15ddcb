#pragma once
// The preview: names for the first tracks, made on the worker.

#include "app/flows/flow_desk.h"

#include <QObject>
#include <QStringList>

namespace quillory::ui {

class PreviewFlow : public QObject {
    Q_OBJECT
public:
    // naming: the job runs; outdated: it runs, but another history was loaded meanwhile.
    enum class State { idle, naming, outdated };

    PreviewFlow(FlowDesk desk, QObject* parent);
    State state() const { return _state; }

    void start(PreviewRequest request);
    void history_changed();
    void job_done(const JobResult& result);

signals:
    void names_ready(const quillory::PreviewNames& preview);

private:
    FlowDesk _desk;
    State _state = State::idle;
};

// What the preview and the generation say of names made for a history swapped meanwhile.
extern const QString NAMES_CLEARED;

}  // namespace quillory::ui
