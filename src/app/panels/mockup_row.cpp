/*
 * Shows two buttons for the newest mockup beside a history file, or nothing. Each fill empties the
 * row and reads the folder anew, so a mockup written later appears only after another call. Both
 * buttons keep the path found at that time, and their failures come out through the log signal.
 */
#include "app/panels/mockup_row.h"

#include "app/controls/rounded_button.h"
#include "app/desktop/desktop.h"
#include "app/palette.h"
#include "app/widget_style.h"
#include "core/jobs/history_folder.h"
#include "core/text/text.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <algorithm>

namespace quillory::ui {

namespace {
constexpr int SHOW_GAP = 8;  // between the two buttons, so that they read as two
}  // namespace

MockupRow::MockupRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sablewick_row"));
    set_background(this, BG);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignHCenter);
}

void MockupRow::_fill_sablewick_row(const QString& nml_path) {
    // A layout item does not own its widget, so both are deleted. For the gap widget() is null,
    // and deleting null does nothing.
    while (QLayoutItem* item = layout()->takeAt(0)) {  // the buttons and the gap between them
        delete item->widget();
        delete item;
    }
    if (nml_path.isEmpty()) return;
    const QStringList mockups = history_folder_files(QFileInfo(nml_path).absolutePath()).mockups;
    if (mockups.isEmpty()) return;

    // The latest stamp sorts last: full paths compared code point by code point.
    const QString newest = *std::max_element(mockups.begin(), mockups.end(), text::code_point_less);
    // Copied into both button handlers, since this local is gone when they are clicked.
    const Warn warn = [this](const QString& message) { emit log(message, LogTag::warn); };
    RoundedButton* open = make_button(this, QStringLiteral("▶  open mockup in Sablewick"),
                                      [newest, warn] { open_in_sablewick(newest, warn); }, true);
    open->setObjectName(QStringLiteral("open_mockup_btn"));
    layout()->addWidget(open);
    RoundedButton* show = make_button(this, QStringLiteral("show in folder"), [newest, warn] { show_in_folder(newest, warn); });
    show->setObjectName(QStringLiteral("show_in_folder_btn"));
    // The general layout() pointer offers no addSpacing, hence the explicit item, which the layout
    // then owns.
    layout()->addItem(new QSpacerItem(SHOW_GAP, 0, QSizePolicy::Fixed, QSizePolicy::Minimum));
    layout()->addWidget(show);
    emit filled();
}

}  // namespace quillory::ui
