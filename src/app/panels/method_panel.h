#pragma once
// The method panel: the name methods with the custom list row, the chaos boosters, the
// mockup's two choices of what it hides (remembered in the settings file) and the row of
// command buttons.

#include "app/controls/bound_value.h"
#include "app/controls/rounded_button.h"
#include "core/log.h"
#include "core/choices/choices.h"

#include <QVBoxLayout>
#include <QPointer>
#include <QWidget>

namespace quillory::ui {

// Object name "method_panel". Named children: "custom_row" with "browse_txt_btn", the check boxes
// "own_links_folder_box" and "leave_out_cover_art_box", and the command buttons "preview_btn", "gen_btn"
// and "clean_btn".
class MethodPanel : public QWidget {
    Q_OBJECT
public:
    explicit MethodPanel(QWidget* parent);

    // The choices, read by the commands.
    Bound<NameMethod> method{NameMethod::claude};
    BoundText names_file;
    BoundBool cross{false};
    BoundBool scramble{false};
    // As the settings file holds them when the panel is made; a click saves the new choice.
    BoundBool own_links_folder{false};
    BoundBool no_cover_art{false};

    NameChoice name_choice() const;
    // The mockup's choices of this panel (what the mockup hides) set on options.
    MockupOptions with_hiding(MockupOptions options) const;

public slots:
    // Disables the three command buttons while a job runs. The focus on one of them stays
    // with the panel meanwhile, where no key runs a command, and returns to it after.
    void set_running(bool running);

signals:
    void preview_clicked();
    void generate_clicked();
    void cleanup_clicked();
    // A choice that could not be saved.
    void log(const QString& message, quillory::LogTag tag);

private:
    // The custom list row is shown only for the custom list.
    void _on_method_change();
    // Lets the user pick the custom list ("browse_txt_btn").
    void _browse_txt();
    void build_method_list(QVBoxLayout* column);
    void build_chaos_boosters(QVBoxLayout* column);
    void build_mockup_choices(QVBoxLayout* column);
    void build_command_buttons(QVBoxLayout* column);

    QWidget* custom_row = nullptr;
    RoundedButton* preview_btn = nullptr;
    RoundedButton* gen_btn = nullptr;
    RoundedButton* clean_btn = nullptr;
    QPointer<RoundedButton> _focus_back;
};

}  // namespace quillory::ui
