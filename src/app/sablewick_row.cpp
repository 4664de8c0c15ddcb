// The open-mockup row: one button that opens the newest mockup of the loaded file's folder.
#include "app/app.h"

#include "app/desktop.h"
#include "app/palette.h"
#include "app/widget_style.h"
#include "core/jobs/history_folder.h"
#include "core/text/text.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <algorithm>

namespace quillory::ui {

void App::_build_sablewick_row() {
    _sablewick_row = new QWidget(root);
    set_background(_sablewick_row, BG);
    auto* row = new QHBoxLayout(_sablewick_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->setAlignment(Qt::AlignHCenter);
    _add_region(_sablewick_row, 0, 0, 4);
    _update_sablewick_button = [this](const QString& path) { _fill_sablewick_row(path); };
}

void App::_fill_sablewick_row(const QString& path) {
    qDeleteAll(_sablewick_row->findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
    const QStringList mockups = history_folder_files(QFileInfo(path).absolutePath()).mockups;
    if (mockups.isEmpty()) return;
    // The latest stamp sorts last: full paths compared code point by code point.
    const QString newest = *std::max_element(mockups.begin(), mockups.end(), text::code_point_less);
    _sablewick_row->layout()->addWidget(
        _btn(_sablewick_row, QStringLiteral("▶  open mockup in Sablewick"), [newest] { open_in_sablewick(newest); }, true));
}

}  // namespace quillory::ui
