#pragma once
// The open-mockup row: for the newest mockup of the loaded file's folder, one button that
// opens it in Sablewick and one that shows it in its folder.

#include "core/log.h"

#include <QWidget>

namespace quillory::ui {

// Object name "sablewick_row"; empty until a mockup is written.
class MockupRow : public QWidget {
    Q_OBJECT
public:
    explicit MockupRow(QWidget* parent);

public slots:
    // Rebuilt from the folder of nml_path: the two buttons for its newest mockup, or nothing
    // (also for an empty path: no history loaded).
    void _fill_sablewick_row(const QString& nml_path);

signals:
    // Why the mockup could not be opened.
    void log(const QString& message, quillory::LogTag tag);
    // Buttons were put into the row.
    void filled();
};

}  // namespace quillory::ui
