#pragma once
// A generation from the window: the check of the edited names, the scan of the earlier
// mockups, the questions they make necessary, then the job that writes the mockup.

#include "app/flows/flow_desk.h"

#include <QObject>
#include <optional>

namespace quillory::ui {

class GenerateFlow : public QObject {
    Q_OBJECT
public:
    // checking_names: the edited names are looked up against the history's real texts;
    // outdated: that look-up runs, but another history was loaded meanwhile; scanning: the
    // earlier mockups are counted for the question; generating: the job writes the mockup.
    enum class State { idle, checking_names, outdated, scanning, generating };

    GenerateFlow(FlowDesk desk, QObject* parent);
    State state() const { return _state; }

    void start(GenerateRequest request);
    void history_changed();
    void job_done(const JobResult& result);

signals:
    // A mockup was written beside the loaded file nml_path.
    void mockup_written(const QString& nml_path);

private:
    // Once the edited names are checked: asks when any shows a real text, then goes on.
    void _ask_real_names(const RealNamesFound& found);
    // Counts the earlier mockups on the worker when the folder holds any, for the question
    // before generating; else generates.
    void _scan_or_generate();
    // "previous mockup found": which mockups go before the generation, if any; Cancel
    // starts nothing.
    void _ask_previous_mockup(const CleanupPlan& plan);
    void _generate();

    FlowDesk _desk;
    State _state = State::idle;
    // The generation on its way, while its names are checked or its folder scanned.
    std::optional<GenerateRequest> _request;
};

}  // namespace quillory::ui
