// The window at every size it allows: regions at their natural heights, buttons whole,
// the paned window giving way; and the two panes' scroll bars in line at the right edge.
#include "command_fixture.h"

#include "app/palette.h"

#include <QHeaderView>
#include <QAbstractButton>
#include <QDir>
#include <QFontMetrics>
#include <QLabel>
#include <QApplication>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>

using namespace quillory;
using namespace quillory::ui;
using command_fixture::Desk;
using namespace window_parts;

namespace {

// The height a widget asks for at its present width.
int natural_height(const QWidget* w) { return w->hasHeightForWidth() ? w->heightForWidth(w->width()) : w->sizeHint().height(); }

// True when w lies whole inside every widget that holds it, up to top.
bool whole(QWidget* w, QWidget* top) {
    QRect box = w->rect();
    for (QWidget* child = w; child != top; child = child->parentWidget()) {
        box.translate(child->pos());
        if (!child->parentWidget()->rect().contains(box)) return false;
    }
    return true;
}

// The vertical bar shown beside a text, within a pane.
QScrollBar* shown_bar(QWidget* pane) {
    for (QScrollBar* bar : pane->findChildren<QScrollBar*>())
        if (bar->orientation() == Qt::Vertical && bar->isVisible()) return bar;
    return nullptr;
}

// Lets the layouts settle: a change deep inside reaches the window one posted event a level.
void settle(QWidget* root) {
    QSize before;
    for (int round = 0; round < 10 && before != root->minimumSize(); ++round) {
        before = root->minimumSize();
        QApplication::processEvents();
    }
}

class Geometry : public Desk {
protected:
    // A history (and a mockup of it beside it) whose loaded path is about `pixels` wide on
    // one line: in short folders (the path may wrap after any few characters) below a
    // temporary folder of a short name, so that the system's temporary folder may be long.
    QString write_history_at_width(int pixels, const QString& name) {
        const QFontMetrics metrics(part<QLabel>(root, "path_label")->font());
        QString folder = elsewhere.path() + QLatin1Char('/');
        while (metrics.horizontalAdvance(folder + QLatin1Char('x') + name) < pixels)
            folder += folder.endsWith(QStringLiteral("xxxxx")) ? QLatin1Char('/') : QLatin1Char('x');
        folder += QLatin1Char('x');
        const QString source = folder + QLatin1Char('/') + name;
        disk.add_audio({"a.mp3", "b.mp3"});
        testsupport::write_file(source, testsupport::history_of_files({"a.mp3", "b.mp3"}).bytes());
        testsupport::write_file(folder + QStringLiteral("/mockup_") + name, "made by an earlier run");
        EXPECT_NEAR(metrics.horizontalAdvance(source), pixels, 16) << "the temporary folder's name is too long";
        return source;
    }
    QTemporaryDir elsewhere{QDir::tempPath() + QStringLiteral("/q-XXXXXX")};

    // The height the loaded path takes and the height it needs at the row's width.
    static std::pair<int, int> path_heights(QWidget* root) {
        QWidget* row = part(root, "path_label")->parentWidget();
        return {row->height(), row->heightForWidth(row->width())};
    }

    // The custom list row, a long loaded path (two lines at every width the window
    // allows), the open-mockup row and the name editor.
    void show_every_optional_row() {
        const QString source = write_history_at_width(900, testsupport::STAMPED);
        app->_set_nml(source);
        method_panel(root)->method.set(NameMethod::txt_custom);  // the custom row follows
        method_panel(root)->names_file.set("/lists/names.txt");
        mockup_row(root)->_fill_sablewick_row(source);
        preview_gives({"Fake - One", "Fake - Two"});
        settle(root);
    }

    // Everything that must hold at the window's present size.
    void expect_content_fits() {
        const QString size = QStringLiteral("%1 x %2").arg(root->width()).arg(root->height());
        const QList<QWidget*> column = regions(root);
        for (QWidget* region : column.mid(0, column.size() - 1))
            EXPECT_GE(region->height(), natural_height(region)) << size.toStdString() << " " << region->metaObject()->className();
        for (QAbstractButton* choice : root->findChildren<QAbstractButton*>())
            if (choice->isVisibleTo(root)) { EXPECT_GE(choice->height(), choice->sizeHint().height()) << size.toStdString(); }
        for (RoundedButton* button : root->findChildren<RoundedButton*>())
            if (button->isVisibleTo(root)) { EXPECT_TRUE(whole(button, root)) << size.toStdString(); }
        // The paned window gives way, down to the least that each of its panes needs.
        EXPECT_LE(paned_window(root)->geometry().bottom() + 1 + 12, root->height()) << size.toStdString();
        for (QWidget* pane : {static_cast<QWidget*>(name_editor(root)), static_cast<QWidget*>(output_pane(root))})
            EXPECT_GE(pane->height(), pane->minimumSizeHint().height()) << size.toStdString();
        // However small the window: eight lines of output, and five names when they show.
        const auto lines_shown = [](QPlainTextEdit* text) {
            return text->viewport()->height() / text->fontMetrics().lineSpacing();
        };
        EXPECT_GE(lines_shown(log_text(root)), 8) << size.toStdString();
        if (name_editor(root)->isVisibleTo(root)) {
            QTableWidget* table = editor_text(root);
            EXPECT_GE(table->viewport()->height() / table->verticalHeader()->defaultSectionSize(), 5) << size.toStdString();
        }
    }
};

}  // namespace

TEST_F(Geometry, EveryAllowedSizeKeepsRegionsWholeAndThePanedWindowGivesWay) {
    root->show();
    settle(root);
    const QSize bare = root->minimumSize();
    EXPECT_GE(bare.width(), 500);
    EXPECT_GE(bare.height(), 600);

    show_every_optional_row();
    ASSERT_TRUE(part(root, "custom_row")->isVisibleTo(root));
    ASSERT_EQ(paned_window(root)->indexOf(name_editor(root)), 0);
    ASSERT_TRUE(mockup_row(root)->findChild<RoundedButton*>());
    const QSize least = root->minimumSize();
    // Three command buttons of 176 pixels, each with 6 pixels on both sides.
    EXPECT_GE(least.width(), 3 * (176 + 12));
    EXPECT_GT(least.height(), bare.height());  // the rows shown raise the floor

    // The sizes that went wrong before, the least one, and larger ones.
    const QList<QSize> asked{{600, 600}, {600, 708}, {500, 600}, least, least + QSize(1, 1), {640, 760},
                             {700, 840}, {900, 1000}, {least.width(), 1200}};
    for (const QSize& size : asked) {
        root->resize(size);
        settle(root);
        EXPECT_EQ(root->size(), size.expandedTo(least));
        expect_content_fits();
    }
    // At its least the window holds the content and nothing more: the paned window is at
    // its own least.
    root->resize(least);
    settle(root);
    EXPECT_EQ(paned_window(root)->height(), paned_window(root)->minimumSizeHint().height());

    // Hiding the rows again lowers the floor; the window may shrink back.
    name_editor(root)->_remove_names();
    method_panel(root)->method.set(NameMethod::auto_generate);
    settle(root);
    EXPECT_LT(root->minimumHeight(), least.height());
    root->resize(root->minimumSize());
    settle(root);
    expect_content_fits();
}

// A path that fits on one line at one width and needs two at a narrower one: the row
// follows every change of width, and so does the window's floor.
TEST_F(Geometry, APathThatWrapsOnlyWhenNarrowerGetsItsLinesAtEveryWidth) {
    root->show();
    settle(root);
    const int least_width = root->minimumWidth();
    QWidget* row = part(root, "path_label")->parentWidget();
    root->resize(least_width, root->height());
    settle(root);
    const int narrow_row = row->width();
    root->resize(least_width + 40, root->height());
    settle(root);
    const int wide_row = row->width();
    ASSERT_GT(wide_row - narrow_row, 30);

    app->_set_nml(write_history_at_width((narrow_row + wide_row) / 2, QStringLiteral("h.nml")));
    settle(root);
    const auto [wide_height, wide_need] = path_heights(root);
    const int wide_floor = root->minimumHeight();

    root->resize(least_width, wide_floor);
    settle(root);
    const auto [narrow_height, narrow_need] = path_heights(root);
    EXPECT_GT(narrow_need, wide_need);
    EXPECT_EQ(narrow_height, narrow_need);
    EXPECT_EQ(root->minimumHeight(), wide_floor + narrow_need - wide_need);

    root->resize(least_width + 40, root->minimumHeight());
    settle(root);
    EXPECT_EQ(path_heights(root), std::make_pair(wide_need, wide_need));
    EXPECT_EQ(root->minimumHeight(), wide_floor);
    EXPECT_EQ(wide_height, wide_need);
}

TEST_F(Geometry, BothScrollBarsStandInLineAtTheRightEdge) {
    root->show();
    preview_gives({"Fake - One"});
    QApplication::processEvents();
    QScrollBar* output = shown_bar(output_pane(root));
    QScrollBar* editor = shown_bar(name_editor(root));
    ASSERT_TRUE(output && editor);
    const QRect out_box(output->mapTo(paned_window(root), QPoint(0, 0)), output->size());
    const QRect ed_box(editor->mapTo(paned_window(root), QPoint(0, 0)), editor->size());
    EXPECT_EQ(out_box.right(), paned_window(root)->width() - 1);
    EXPECT_EQ(ed_box.left(), out_box.left());
    EXPECT_EQ(ed_box.width(), out_box.width());

    // The bar at the edge follows the output, which keeps its end in view.
    for (int i = 0; i < 200; ++i) app->_log(QString::number(i));
    EXPECT_GT(output->maximum(), 0);
    EXPECT_EQ(output->value(), output->maximum());
    output->setValue(0);
    EXPECT_EQ(log_text(root)->verticalScrollBar()->value(), 0);
}
