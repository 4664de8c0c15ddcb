/*
 * Clears and refills a row that holds at most one button; the mockup is chosen when the row is
 * filled, not when the button is clicked, so a newer one needs another fill.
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

MockupRow::MockupRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("sablewick_row"));
    set_background(this, BG);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignHCenter);
}

void MockupRow::_fill_sablewick_row(const QString& nml_path) {
    // Runs before both early returns, so an empty path or a folder without mockups still removes
    // the old button. Direct children only: a button deletes its own children, and listing those
    // too would delete them twice. The layout is no widget and stays.
    qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    if (nml_path.isEmpty()) return;
    const QStringList mockups = history_folder_files(QFileInfo(nml_path).absolutePath()).mockups;
    if (mockups.isEmpty()) return;

    // The latest stamp sorts last: full paths compared code point by code point.
    const QString newest = *std::max_element(mockups.begin(), mockups.end(), text::code_point_less);
    RoundedButton* open = make_button(this, QStringLiteral("▶  open mockup in Sablewick"),
                                    [this, newest] {
                                        open_in_sablewick(newest, [this](const QString& message) { emit log(message, LogTag::warn); });
                                    }, true);
    open->setObjectName(QStringLiteral("open_mockup_btn"));
    layout()->addWidget(open);
    // Comes after the button is in the layout, and not at all when the row stays empty.
    emit filled();
}

}  // namespace quillory::ui
