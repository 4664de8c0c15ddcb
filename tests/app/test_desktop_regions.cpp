// What the window shows from probing the desktop: the font tip, the Lexicon banner and
// the header icon.
#include "app/app.h"
#include "app/desktop/desktop.h"
#include "app/desktop/desktop_regions.h"
#include "app/desktop/fonts.h"
#include "app/palette.h"
#include "qstring_printer.h"
#include "stand_ins.h"
#include "test_support.h"
#include "window_fixture.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillory::ui;
using testsupport::ScopedEnv;


namespace {

// Each test opens its windows itself: the probes run while a window is built.
using Window = testsupport::TestWindow;

QString background(QWidget* w) { return w->palette().color(QPalette::Window).name(); }
QString foreground(QWidget* w) { return w->palette().color(QPalette::WindowText).name(); }

}  // namespace

TEST(FontTip, ShownOnlyWhenTheWindowFontAndTheSuggestedOneAreBothMissing) {
    struct Case {
        QStringList families;
        bool needed;
    };
    const Case cases[] = {
        {{"DejaVu Sans", "Century Gothic", "Menlo"}, false},
        {{"Century Gothic [Monotype]", "Arial"}, false},  // Qt's name when several foundries supply it
        {{"DejaVu Sans", "Didact Gothic"}, false},        // the tip's own suggestion, once installed
        {{"Didact Gothic [Google]"}, false},
        {{"DejaVu Sans", "Century Gothic Pro", "century gothic", "Didact Gothic Sans"}, true},
        {{}, false},  // the families could not be read
    };
    for (const Case& c : cases) EXPECT_EQ(font_tip_needed(c.families), c.needed) << c.families.join(", ").toStdString();
    // Without the window's own font, the suggested one comes before every stand-in.
    EXPECT_EQ(ui_font(12).families().mid(0, 2), (QStringList{"Century Gothic", "Didact Gothic"}));
}

TEST(FontTip, AClickOnTheTextOrBesideItOpensTheSpecimenPage) {
    DesktopSeam saved = desktop_seam();
    QList<QUrl> opened;
    desktop_seam().open_url = [&](const QUrl& url) {
        opened << url;
        return true;
    };
    QWidget parent;
    QStringList warned;
    QWidget* tip = make_font_tip(&parent, [&](const QString& message) { warned << message; });
    tip->resize(576, 40);
    tip->layout()->activate();
    auto* label = tip->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "tip: install Didact Gothic for best look — fonts.google.com/specimen/Didact+Gothic");
    EXPECT_EQ(foreground(label), "#6688aa");
    EXPECT_EQ(background(tip), "#1a1a2a");
    EXPECT_EQ(label->cursor().shape(), Qt::PointingHandCursor);
    ASSERT_GT(label->x(), 4);  // centred, with banner to its left

    QTest::mouseClick(label, Qt::LeftButton);
    QTest::mouseClick(tip, Qt::LeftButton, {}, QPoint(2, tip->height() / 2));
    QTest::mouseClick(tip, Qt::RightButton, {}, QPoint(2, tip->height() / 2));
    const QUrl page("https://fonts.google.com/specimen/Didact+Gothic");
    EXPECT_EQ(opened, QList<QUrl>({page, page}));
    EXPECT_TRUE(warned.isEmpty());

    // Without a browser the click says so instead of doing nothing.
    desktop_seam().open_url = [](const QUrl&) { return false; };
    QTest::mouseClick(label, Qt::LeftButton);
    desktop_seam() = saved;
    EXPECT_EQ(warned, QStringList{"could not open https://fonts.google.com/specimen/Didact+Gothic: no web browser to show it."});
}

// Reading every installed family waits until the window has shown: the tip is decided
// right after the first paint.
TEST(MainWindow, FontTipFollowsTheInstalledFamiliesOnceTheWindowShows) {
    for (const QString& font : {QStringLiteral("Century Gothic Pro"), FONT_UI, QStringLiteral("Didact Gothic")}) {
        const bool installed = font != "Century Gothic Pro";
        const QStringList families{"DejaVu Sans", font};
        desktop_seam().font_families = [&] { return families; };
        Window w;
        auto* tip = w.root->findChild<QWidget*>("font_tip");
        ASSERT_TRUE(tip);
        EXPECT_FALSE(tip->isVisibleTo(w.root));
        w.root->show();
        if (!installed) EXPECT_TRUE(testsupport::waited_for("the font tip", [&] { return tip->isVisibleTo(w.root); }));
        else QApplication::processEvents();
        EXPECT_EQ(tip->isVisibleTo(w.root), !installed) << families.join(", ").toStdString();
    }
}

const QString OPEN = QStringLiteral("⚠️  Lexicon is open — close it before generating!");
const QString CLOSED = QStringLiteral("✓  Lexicon is closed — safe to generate");

// The probes start once the window has shown.
void show(Window& w) {
    w.root->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(w.root));
    QApplication::processEvents();
}

// The banner says it is asking until the probe has answered.
::testing::AssertionResult answered(QLabel* banner_label) {
    return testsupport::waited_for("the Lexicon probe's answer", [&] { return banner_label->text() != LEXICON_ASKED; });
}

TEST(LexiconBanner, TextAndColoursFollowTheProbeTakenAtBuild) {
    struct Case {
        bool running;
        std::optional<QString> failure;
        QString text, colour, bg, output;
    };
    const Case cases[] = {
        {true, std::nullopt, OPEN, WARN, "#2A1A00", ""},
        {false, std::nullopt, CLOSED, GREEN, "#1A2A1A", ""},
        // A probe that cannot tell says so, in the window.
        {false, "pgrep gave no answer within 2 seconds", CLOSED, GREEN, "#1A2A1A",
         "could not tell whether Lexicon is open (pgrep gave no answer within 2 seconds).\n"},
        {false, "pgrep failed with exit status 3", CLOSED, GREEN, "#1A2A1A",
         "could not tell whether Lexicon is open (pgrep failed with exit status 3).\n"},
    };
    for (const Case& c : cases) {
        testsupport::lexicon_answers(c.running, c.failure);
        Window w;
        auto* banner = w.root->findChild<QWidget*>("lexicon_banner");
        ASSERT_TRUE(banner);
        auto* label = banner->findChild<QLabel*>();
        EXPECT_EQ(label->text(), LEXICON_ASKED);
        EXPECT_EQ(background(banner), BG2.toLower());
        show(w);
        ASSERT_TRUE(answered(label));
        testsupport::lexicon_answers(!c.running);  // Lexicon "starts" or ends later: the banner keeps what it said
        QApplication::processEvents();
        EXPECT_EQ(label->text(), c.text);
        EXPECT_EQ(foreground(label), c.colour.toLower());
        EXPECT_EQ(background(banner), c.bg.toLower());
        EXPECT_EQ(label->alignment(), Qt::AlignCenter);
        EXPECT_EQ(w.log(), c.output);
    }
}

// Lexicon started after the window opened is noticed when generate is pressed, also when
// the command is then refused; closing it again is noticed the same way.
TEST(LexiconBanner, ProbedAgainWhenGenerateIsPressed) {
    Window w;
    auto* label = w.root->findChild<QWidget*>("lexicon_banner")->findChild<QLabel*>();
    auto* generate = w.root->findChild<RoundedButton*>("gen_btn");
    ASSERT_TRUE(generate);
    show(w);
    ASSERT_TRUE(answered(label));
    EXPECT_EQ(label->text(), CLOSED);

    testsupport::lexicon_answers(true);
    QTest::mouseClick(generate, Qt::LeftButton);
    EXPECT_EQ(label->text(), OPEN);
    EXPECT_EQ(background(w.root->findChild<QWidget*>("lexicon_banner")), "#2a1a00");
    EXPECT_EQ(w.log(), "no nml file selected.\n");

    testsupport::lexicon_answers(false);
    QTest::mouseClick(generate, Qt::LeftButton);
    EXPECT_EQ(label->text(), CLOSED);
    EXPECT_EQ(foreground(label), GREEN.toLower());
}

// The icon is read and resampled once the window shows; its place is kept meanwhile.
TEST(HeaderIcon, ResampledTo48WhenPresentAndAbsentOtherwise) {
    {
        Window w;  // the resource folder beside the program holds Quillory.png
        auto* icon = w.root->findChild<QLabel*>("header_icon");
        ASSERT_TRUE(icon);
        EXPECT_TRUE(icon->pixmap().isNull());
        EXPECT_EQ(icon->size(), QSize(48, 48));
        show(w);
        ASSERT_TRUE(testsupport::waited_for("the header icon", [&] { return !icon->pixmap().isNull(); }));
        EXPECT_EQ(icon->pixmap().size(), QSize(48, 48));
    }

    QTemporaryDir empty;
    auto saved = icon_folder();
    icon_folder() = [&] { return empty.path(); };
    {
        Window w;
        show(w);
        EXPECT_TRUE(testsupport::waited_for("the icon's place taken away", [&] { return !w.root->findChild<QLabel*>("header_icon"); }));
        bool title = false;
        for (QLabel* l : w.root->findChildren<QLabel*>()) title |= l->text() == "Quillory";
        EXPECT_TRUE(title);
    }
    icon_folder() = saved;

    EXPECT_TRUE(header_icon_image(icon_image(empty.path())).isNull());
    testsupport::write_file(empty.filePath("Quillory.png"), "\x89PNG\r\n\x1a\nnot really");
    EXPECT_TRUE(header_icon_image(icon_image(empty.path())).isNull());
}

TEST(HeaderIcon, ResampledForTheScreensPixelDensity) {
    struct Case {
        qreal ratio;
        int side;
    };
    for (const Case& c : {Case{1, 48}, Case{2, 96}, Case{3, 144}, Case{1.5, 72}}) {
        const QImage icon = header_icon_image(icon_image(icon_folder()()), c.ratio);
        EXPECT_EQ(icon.size(), QSize(c.side, c.side)) << c.ratio;
        EXPECT_EQ(icon.devicePixelRatio(), c.ratio);
        EXPECT_EQ(icon.deviceIndependentSize(), QSizeF(48, 48)) << c.ratio;
    }
}

TEST(WindowIcon, TheApplicationShowsQuillory) {
    Window w;
    show(w);
    ASSERT_TRUE(testsupport::waited_for("the window icon", [] { return !QApplication::windowIcon().isNull(); }));
    EXPECT_FALSE(QApplication::windowIcon().pixmap(32, 32).isNull());
}

// A probe of generate's replaces the one of the window's start: the banner asks until an
// answer comes, and an answer of the start's probe that comes later changes nothing.
TEST(LexiconBanner, TheStartsProbeAnsweringLateSaysNothing) {
    testsupport::hold_lexicon_probes();
    Window w;
    show(w);
    auto* label = w.root->findChild<QWidget*>("lexicon_banner")->findChild<QLabel*>();
    EXPECT_EQ(label->text(), LEXICON_ASKED);
    testsupport::lexicon_answers(true);
    QTest::mouseClick(w.root->findChild<RoundedButton*>("gen_btn"), Qt::LeftButton);
    EXPECT_EQ(label->text(), OPEN);
    testsupport::answer_held_lexicon_probes(false);
    QApplication::processEvents();
    EXPECT_EQ(label->text(), OPEN);
}
