#include "app/app.h"

#include "app/desktop_regions.h"
#include "app/palette.h"
#include "app/traktor_folder.h"
#include "app/widget_style.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QScreen>
#include <algorithm>

namespace quillory::ui {

int window_height(int screen_height) { return std::min(920, screen_height - 60); }

App::App(QWidget* root_window)
    : QObject(root_window), root(root_window), _lexicon_probe(std::make_unique<LexiconProbe>()) {
    // The slow desktop probes run beside the building of the window: the Lexicon probe, and
    // reading and resampling the header icon.
    _icon_images = std::async(std::launch::async,
                              [folder = icon_folder()(), ratio = root->screen()->devicePixelRatio()] {
                                  const QImage source = icon_image(folder);
                                  return std::pair{source, header_icon_image(source, ratio)};
                              });
    history_folder = find_traktor_history_folder();

    root->setWindowTitle(QStringLiteral("Quillory"));
    set_background(root, BG);
    root->installEventFilter(this);  // the close request, also the macOS Quit command's

    _poll_timer.setSingleShot(true);
    connect(&_poll_timer, &QTimer::timeout, this, &App::_poll_queue);
    _build_main_ui();
}

void App::_build_main_ui() {
    root->resize(600, window_height(root->screen()->geometry().height()));
    root->setMinimumSize(MIN_WINDOW);

    _regions = new QVBoxLayout(root);
    _regions->setContentsMargins(0, 0, 0, 0);
    _regions->setSpacing(0);

    _build_header();
    _build_desktop_regions();
    _build_drop_zone();
    _build_path_label();
    _build_timing_row();
    _add_separator(12, 2, 2);
    _build_method_list();
    _add_separator(12, 1, 1);
    _build_method_label();
    _add_separator(12, 1, 6);
    _build_chaos_boosters();
    _add_separator(12, 6, 4);
    _build_command_buttons();
    _build_sablewick_row();
    _build_paned_window();
    _build_name_editor();
    _show_lexicon_banner();
    _show_header_icon();

    _poll_queue();
}

void App::_add_region(QWidget* region, int side, int above, int below, int stretch) {
    // Regions keep their natural height; only the paned window (the one that stretches) gives way.
    if (stretch == 0) {
        QSizePolicy policy = region->sizePolicy();
        policy.setVerticalPolicy(QSizePolicy::Fixed);
        region->setSizePolicy(policy);
    }
    add_with_gaps(_regions, region, {side, above, side, below}, stretch);
}

// Never smaller than MIN_WINDOW, nor than the content needs at the current width: a row
// shown, a longer path or a font tip raise the floor, and the window grows to it.
void App::_fit_minimum_size() {
    if (!_regions) return;
    QSize need = _regions->totalMinimumSize();
    if (_regions->hasHeightForWidth())
        need.setHeight(std::max(need.height(), _regions->totalMinimumHeightForWidth(root->width())));
    root->setMinimumSize(need.expandedTo(MIN_WINDOW));
}

void App::_add_separator(int side, int above, int below) {
    auto* line = new QFrame(root);
    line->setFixedHeight(1);
    set_background(line, BG3);
    _add_region(line, side, above, below);
}

RoundedButton* App::_btn(QWidget* parent, const QString& text, std::function<void()> command, bool accent,
                         std::optional<int> width, int padx) {
    RoundedButtonStyle style;
    if (accent) {
        style.bg = ACCENT;
        style.fg = BG;
        style.hover_bg = ORANGE;
    }
    style.char_width = width;
    style.padx = padx;
    return new RoundedButton(parent, text, std::move(command), style);
}

void App::_set_running(bool state) {
    running = state;
    for (RoundedButton* b : {gen_btn, clean_btn, preview_btn})
        if (b) b->config(state ? QStringLiteral("disabled") : QStringLiteral("normal"));
}

void App::_poll_queue() {
    while (std::optional<LogLine> line = log_q.try_get()) _log(line->message, line->tag);
    if (std::optional<JobResult> result = done_q.try_get()) {
        _set_running(false);
        if (const auto* names = std::get_if<QStringList>(&*result)) {
            if (_show_names) _show_names(*names);
        } else if (const auto* mockup = std::get_if<QString>(&*result)) {
            if (!mockup->isEmpty() && !nml_path.get().isEmpty() && _update_sablewick_button)
                _update_sablewick_button(nml_path.get());
        }
    }
    _poll_timer.start(80);
}

// Closing the window ends the program; a running job is abandoned with it.
void App::_on_quit() {
    // The windows that belong to this one (API keys dialogs) close first, keeping what they hold.
    for (QWidget* child : root->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow()) child->close();
    root->hide();
    root->deleteLater();
    QCoreApplication::quit();
}

bool App::eventFilter(QObject* watched, QEvent* event) {
    if (watched == root && event->type() == QEvent::Close) {
        event->accept();
        _on_quit();
        return true;
    }
    if (watched == root && (event->type() == QEvent::LayoutRequest || event->type() == QEvent::Resize))
        _fit_minimum_size();
    if (watched == drop_label || watched == _drop_frame) {
        if (event->type() == QEvent::DragEnter || event->type() == QEvent::DragMove) {
            auto* e = static_cast<QDragMoveEvent*>(event);
            if (e->mimeData()->hasUrls() || e->mimeData()->hasText()) e->acceptProposedAction();
            return true;
        }
        if (event->type() == QEvent::Drop) {
            auto* e = static_cast<QDropEvent*>(event);
            e->acceptProposedAction();
            _on_drop(*e->mimeData());
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace quillory::ui
