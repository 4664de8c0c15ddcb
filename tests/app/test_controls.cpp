// The window's own controls: drawn buttons and the two arrow controls.
#include "app/controls/nudge_control.h"
#include "app/controls/rounded_button.h"
#include "app/controls/track_count_control.h"
#include "app/desktop/fonts.h"
#include "app/widget_style.h"
#include "qstring_printer.h"
#include "test_support.h"
#include "window_parts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QFontInfo>
#include <QImage>
#include <QMouseEvent>
#include <QTest>
#include <gtest/gtest.h>

using namespace quillory::ui;
using namespace window_parts;

namespace {

// Events go straight to the widget through sendEvent, so each handler has run by the time this
// returns and the event can live on the stack. In Qt, button is the one that caused the event and
// held is the set still down after it. That is why a press passes left for both, a release has
// nothing held, and a move has no causing button.
void send_mouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button, Qt::MouseButtons held) {
    QMouseEvent e(type, QPointF(pos), w->mapToGlobal(QPointF(pos)), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &e);
}
void press(QWidget* w, QPoint pos) { send_mouse(w, QEvent::MouseButtonPress, pos, Qt::LeftButton, Qt::LeftButton); }
void release(QWidget* w, QPoint pos) { send_mouse(w, QEvent::MouseButtonRelease, pos, Qt::LeftButton, Qt::NoButton); }
void drag_to(QWidget* w, QPoint pos) { send_mouse(w, QEvent::MouseMove, pos, Qt::NoButton, Qt::LeftButton); }
// Hover changes only when a test calls enter or leave; sending a mouse press or move from here
// does not make Qt synthesise either one.
void enter(QWidget* w) {
    QEnterEvent e(QPointF(1, 1), QPointF(1, 1), w->mapToGlobal(QPointF(1, 1)));
    QCoreApplication::sendEvent(w, &e);
}
void leave(QWidget* w) {
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

// Fill and text colours as painted: the fill beside the label, the text in the middle
// of a full-block glyph.
struct Drawn {
    QString fill, text, corner;
};
// Grabbing renders the widget even if it was never shown. The pixel positions are in image pixels
// but come from widget coordinates, so they line up only at a device pixel ratio of 1. The text
// sample means something only when the label covers the centre, as "█" does; tests with other
// labels should compare just the fill.
Drawn drawn(RoundedButton& b) {
    const QImage img = b.grab().toImage();
    return {QColor(img.pixel(4, b.height() / 2)).name(), QColor(img.pixel(b.width() / 2, b.height() / 2)).name(),
            QColor(img.pixel(0, 0)).name()};
}

}  // namespace

TEST(RoundedButton, SizeFollowsCharactersAndPadding) {
    struct Case {
        QString label;
        std::optional<int> char_width;
        int padx, width;
    };
    // The expected widths work out as 8 pixels per character plus padx on both sides. "browse…"
    // has 7 characters: 7 * 8 + 2 * 18 = 92. The gear label counts 12, since the emoji's variation
    // selector is a character of its own: 96 + 36 = 132. A set char_width replaces the label's
    // length, so 20 * 8 + 2 * 8 = 176 although "generate mockup" has only 15.
    const Case cases[] = {
        {QStringLiteral("browse…"), std::nullopt, 18, 92},
        {QStringLiteral("⚙️  API keys"), std::nullopt, 18, 132},
        {QStringLiteral("generate mockup"), 20, 8, 176},
        {QStringLiteral("Close"), std::nullopt, 18, 76},
    };
    for (const Case& c : cases) {
        RoundedButtonStyle style;
        style.char_width = c.char_width;
        style.padx = c.padx;
        RoundedButton b(nullptr, c.label, {}, style);
        EXPECT_EQ(b.size(), QSize(c.width, 34)) << c.label.toStdString();
    }
}

TEST(RoundedButton, DrawsEachStateOfBothPalettes) {
    struct Case {
        QString bg, fg, hover, pressed, disabled_fill, disabled_text;
    };
    const Case palettes[] = {
        // Disabled: the fill 55 % of the way to BG, the text 55 % of the way to that fill.
        {BG3, TEXT, HOVER_PLAIN, "#262626", "#252525", "#797979"},
        {ACCENT, BG, ORANGE, "#bd9300", "#80670e", "#524413"},
    };
    // One button goes through plain, hover, pressed, clicked, disabled and enabled again. Each
    // check relies on the state the previous step left, so the order of the blocks matters.
    for (const Case& c : palettes) {
        SCOPED_TRACE(c.bg.toStdString());
        QWidget parent;
        set_background(&parent, BG2);
        int clicks = 0;
        RoundedButtonStyle style;
        style.bg = c.bg;
        style.fg = c.fg;
        style.hover_bg = c.hover;
        // The button is declared after its parent and the click counter, so it is destroyed first:
        // the parent never tries to delete a stack object, and the callback's reference stays
        // valid.
        RoundedButton b(&parent, QStringLiteral("█"), [&] { ++clicks; }, style);
        // QColor::name() returns lower-case hex, so the palette constants are lowered before
        // comparing.
        const QString fill = c.bg.toLower(), text = c.fg.toLower();
        const QPoint mid(b.width() / 2, b.height() / 2);

        Drawn d = drawn(b);
        EXPECT_EQ(d.fill, fill);
        EXPECT_EQ(d.text, text);
        EXPECT_EQ(d.corner, BG2.toLower());  // corners blend with the parent

        enter(&b);
        EXPECT_EQ(drawn(b).fill, c.hover.toLower());
        press(&b, mid);
        d = drawn(b);
        EXPECT_EQ(d.fill, c.pressed);
        EXPECT_EQ(d.text, text);  // the text keeps its colour under any passed-in fill
        release(&b, mid);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(drawn(b).fill, fill);  // plain after a click, though the pointer is still over it

        b.setEnabled(false);
        d = drawn(b);
        EXPECT_EQ(d.fill, c.disabled_fill);
        EXPECT_EQ(d.text, c.disabled_text);
        // Qt withholds mouse presses from a disabled widget but still delivers enter events, so
        // this also checks that hovering does not replace the disabled fill.
        enter(&b);
        press(&b, mid);
        release(&b, mid);
        EXPECT_EQ(clicks, 1);
        EXPECT_EQ(drawn(b).fill, c.disabled_fill);

        // No leave was sent after the enter above, yet enabling has to bring back the plain fill
        // and not the hover one.
        b.setEnabled(true);
        d = drawn(b);
        EXPECT_EQ(d.fill, fill);
        EXPECT_EQ(d.text, text);
    }
}

// The drop zone turns the browse button's own fill while a file is dragged over it; the
// corners show the ground, also through a holder that paints no background.
TEST(RoundedButton, KeepsItsShapeWhenTheGroundChanges) {
    QWidget parent;
    set_background(&parent, BG2);
    auto* row = new QWidget(&parent);  // a holder that paints nothing of its own
    QPalette light = row->palette();
    light.setColor(QPalette::Window, Qt::white);
    row->setPalette(light);
    RoundedButton* b = make_button(row, QStringLiteral("browse…"), {});
    const auto pixel = [b](QPoint at) { return QColor(b->grab().toImage().pixel(at)).name(); };
    const QPoint edge(b->width() / 2, 0);
    EXPECT_EQ(pixel(edge), BG3.toLower());  // no edge needed on a ground apart from the fill
    set_background(&parent, BG3);
    EXPECT_EQ(pixel({0, 0}), BG3.toLower());  // the corners follow the ground
    EXPECT_NE(pixel(edge), BG3.toLower());    // and the body keeps an edge on it
    EXPECT_EQ(pixel({b->width() / 2, 4}), BG3.toLower());
    set_background(&parent, BG2);
    EXPECT_EQ(pixel({0, 0}), BG2.toLower());
    EXPECT_EQ(pixel(edge), BG3.toLower());
}

// A click needs an unbroken press: once the pointer has left, the release runs nothing, wherever
// it happens. The three aborted presses share one button, and the last block proves they leave
// nothing behind that would block or double a normal click.
TEST(RoundedButton, PressThatLeavesBeforeReleaseRunsNothing) {
    int clicks = 0;
    RoundedButton b(nullptr, QStringLiteral("browse…"), [&] { ++clicks; });
    const QPoint mid(b.width() / 2, b.height() / 2), outside(b.width() + 10, mid.y());

    press(&b, mid);
    drag_to(&b, outside);
    EXPECT_EQ(drawn(b).fill, BG3.toLower());  // no longer pressed
    release(&b, outside);
    EXPECT_EQ(clicks, 0);

    // Coming back before the release shows the hover fill and still runs nothing.
    press(&b, mid);
    drag_to(&b, outside);
    drag_to(&b, mid);
    EXPECT_EQ(drawn(b).fill, "#4a4a4a");
    release(&b, mid);
    EXPECT_EQ(clicks, 0);

    // Released outside with no move seen in between: still a leave first.
    press(&b, mid);
    release(&b, outside);
    EXPECT_EQ(clicks, 0);

    leave(&b);
    enter(&b);
    EXPECT_EQ(drawn(b).fill, "#4a4a4a");
    press(&b, mid);
    release(&b, mid);
    EXPECT_EQ(clicks, 1);
}

TEST(RoundedButton, DisablingDropsAHeldPressAndTheTabStop) {
    QWidget window;
    int clicks = 0;
    auto* b = new RoundedButton(&window, QStringLiteral("x"), [&] { ++clicks; });
    auto* other = new RoundedButton(&window, QStringLiteral("y"), {});
    // Moved below the first button so that the two do not overlap in the window, which has no
    // layout.
    other->move(0, 40);
    window.show();
    const QPoint mid(b->width() / 2, b->height() / 2);

    press(b, mid);
    b->setEnabled(false);
    b->setEnabled(true);
    release(b, mid);
    EXPECT_EQ(clicks, 0);  // the press ended with the disable

    // window.focusWidget() is the child that last took focus inside this window, so the checks do
    // not depend on the window being active on the desktop.
    other->setFocus(Qt::TabFocusReason);
    b->setEnabled(false);
    // With the first button disabled, Tab finds no other stop and focus stays put; once it is
    // enabled again, the same key moves to it.
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), other);
    b->setEnabled(true);
    QTest::keyClick(window.focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(window.focusWidget(), b);
    // A quarter of the way to black keeps three quarters of each channel, with the fraction cut
    // off: 253 * 0.75 = 189.75 gives bd, and 196 * 0.75 = 147 gives 93.
    EXPECT_EQ(mix_colours("#FDC400", "#000000", 0.25), "#bd9300");
}

TEST(HoldToRepeat, StepsFallOnTheSchedule) {
    // (hold count after a step) -> delay to the next one
    EXPECT_EQ(repeat_delay_ms(0), 400);
    EXPECT_EQ(repeat_delay_ms(1), 200);
    EXPECT_EQ(repeat_delay_ms(5), 200);
    EXPECT_EQ(repeat_delay_ms(6), 100);
    EXPECT_EQ(repeat_delay_ms(15), 100);
    EXPECT_EQ(repeat_delay_ms(16), 50);

    struct Case {
        int held_ms, steps, last_step_ms, value;
    };
    const Case cases[] = {{1300, 6, 1200, 41}, {2470, 18, 2450, 53}, {399, 1, 0, 36}};
    for (const Case& c : cases) {
        BoundInt count(35);
        QWidget parent;
        TrackCountControl ctrl(&parent, count);
        int steps = 0, t = 0, last = -1;
        QTimer* after = repeat_timer(&ctrl);
        // The press through the ">" arrow itself; then the timer's firings, one by one, each
        // at once rather than after its delay.
        press(arrow(&ctrl, ">"), {1, 1});
        ++steps;
        last = 0;
        while (after->isActive() && t + after->interval() <= c.held_ms) {
            t += after->interval();
            const int before = count.get();
            after->start(0);
            ASSERT_TRUE(testsupport::waited_for("the repeated step", [&] { return count.get() != before; }));
            ++steps;
            last = t;
        }
        release(arrow(&ctrl, ">"), {50, 50});  // also when the pointer has left the arrow
        EXPECT_FALSE(after->isActive());
        EXPECT_EQ(steps, c.steps) << c.held_ms;
        EXPECT_EQ(last, c.last_step_ms) << c.held_ms;
        EXPECT_EQ(count.get(), c.value) << c.held_ms;
        EXPECT_EQ(count_entry(&ctrl)->text(), QString::number(c.value));
    }
}

TEST(HoldToRepeat, TimerFiresTheStoredStepAndNudgeForgetsItsCount) {
    BoundText nudge(QStringLiteral("0"));
    QWidget parent;
    NudgeControl ctrl(&parent, nudge);
    QTimer* after = repeat_timer(&ctrl);
    press(arrow(&ctrl, "<"), {1, 1});
    EXPECT_EQ(nudge.get(), "-1");
    EXPECT_EQ(after->interval(), 400);
    after->start(0);  // fire now rather than wait
    EXPECT_TRUE(testsupport::waited_for("the repeated step", [&] { return nudge.get() == "-2"; }));
    EXPECT_EQ(after->interval(), 200);  // one repeat since the press
    release(arrow(&ctrl, "<"), {1, 1});
    EXPECT_FALSE(after->isActive());
    EXPECT_EQ(part<QLabel>(&ctrl, "nudge_value")->text(), "-2");
    // A new press starts the schedule again.
    press(arrow(&ctrl, "<"), {1, 1});
    EXPECT_EQ(nudge.get(), "-3");
    EXPECT_EQ(after->interval(), 400);
    release(arrow(&ctrl, "<"), {1, 1});
}

TEST(HoldToRepeat, ArrowsLightUpWhileThePointerIsOverThem) {
    BoundText nudge(QStringLiteral("0"));
    QWidget parent;
    NudgeControl ctrl(&parent, nudge);
    ArrowLabel* next = arrow(&ctrl, ">");
    const auto colour = [&] { return next->palette().color(QPalette::WindowText).name(); };
    EXPECT_EQ(colour(), DIM.toLower());
    enter(next);
    EXPECT_EQ(colour(), ACCENT.toLower());
    leave(next);
    EXPECT_EQ(colour(), DIM.toLower());

    // Held: the pointer leaving and coming back shows at once, before the release.
    enter(next);
    press(next, {1, 1});
    // While a button is held, Qt sends the moves to the pressed widget and holds back enter and
    // leave, so the arrow has to judge from the move position whether the pointer is over it.
    drag_to(next, {-20, 1});
    EXPECT_EQ(colour(), DIM.toLower());
    drag_to(next, {1, 1});
    EXPECT_EQ(colour(), ACCENT.toLower());
    release(next, {1, 1});
    EXPECT_EQ(colour(), ACCENT.toLower());
}

TEST(NudgeControl, StepsOnWholeNumbersOnly) {
    struct Case {
        QString start;
        bool up;
        QString expected;
        int notices;
    };
    // Empty text counts as 0, so stepping down gives -1. Text that is not a whole number, such as
    // "abc" or "1.5", stays as it is and notifies nobody.
    const Case cases[] = {
        {"0", false, "-1", 1},   {"", false, "-1", 1},     {"abc", false, "abc", 0},
        {"1.5", true, "1.5", 0}, {"-1", true, "0", 1},     {"12", true, "13", 1},
        {"-30", false, "-31", 1},
    };
    for (const Case& c : cases) {
        BoundText nudge(c.start);
        QWidget parent;
        NudgeControl ctrl(&parent, nudge);
        int notices = 0;
        // Registered after the control is built, so only notifications caused by the click are
        // counted.
        nudge.observe(&parent, [&] { ++notices; });
        QTest::mouseClick(arrow(&ctrl, c.up ? ">" : "<"), Qt::LeftButton);
        EXPECT_EQ(nudge.get(), c.expected) << c.start.toStdString();
        EXPECT_EQ(part<QLabel>(&ctrl, "nudge_value")->text(), c.expected);
        EXPECT_EQ(notices, c.notices) << c.start.toStdString();
    }
}

TEST(TrackCountControl, CommitAndStepRules) {
    enum class Act { Return, FocusOut, Get, Dec, Inc };
    struct Case {
        int start;
        QString typed;  // empty: leave the field as shown
        Act act;
        int value;
    };
    // Whole numbers below 1 are raised to 1, and surrounding spaces or a plus sign are accepted.
    // Text that is no int, including 99999999999, which overflows 32 bits, puts the stored 35
    // back. The arrows step from the stored count and drop uncommitted text: 35 with "50" typed
    // goes up to 36, not 51. Stepping down from 1 stays at 1.
    const Case cases[] = {
        {35, "0", Act::Return, 1},       {35, "abc", Act::FocusOut, 35}, {35, "50", Act::Inc, 36},
        {1, "", Act::Dec, 1},            {35, " 12 ", Act::Get, 12},     {35, "-7", Act::Return, 1},
        {35, "+8", Act::FocusOut, 8},    {35, "4.5", Act::Return, 35},   {35, "99999999999", Act::Get, 35},
        {35, "", Act::Return, 35},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        BoundInt count(c.start);
        QWidget parent;
        TrackCountControl ctrl(&parent, count);
        EXPECT_EQ(count_entry(&ctrl)->text(), QString::number(c.start));
        int notices = 0;
        count.observe(&parent, [&] { ++notices; });
        // Typing alone stores nothing; if it did, the single notification expected below would
        // become two.
        if (!c.typed.isEmpty()) count_entry(&ctrl)->setText(c.typed);
        switch (c.act) {
        case Act::Return: QTest::keyClick(count_entry(&ctrl), Qt::Key_Return); break;
        case Act::FocusOut: {
            // Sent directly because the control is never shown, so its field cannot lose real
            // keyboard focus.
            QFocusEvent e(QEvent::FocusOut);
            QCoreApplication::sendEvent(count_entry(&ctrl), &e);
            break;
        }
        // get() also commits the typed text, and the shared checks below rely on that side effect.
        case Act::Get: EXPECT_EQ(ctrl.get(), c.value); break;
        case Act::Dec: QTest::mouseClick(arrow(&ctrl, "<"), Qt::LeftButton); break;
        case Act::Inc: QTest::mouseClick(arrow(&ctrl, ">"), Qt::LeftButton); break;
        }
        EXPECT_EQ(count.get(), c.value);
        EXPECT_EQ(count_entry(&ctrl)->text(), QString::number(c.value));
        EXPECT_EQ(notices, 1);  // every store notifies, also of an unchanged value
    }
}

TEST(TrackCountControl, ShowsTheCurrentCount) {
    BoundInt count(35);
    TrackCountControl ctrl(nullptr, count);
    EXPECT_TRUE(part<QLabel>(&ctrl, "count_now")->text().isEmpty());
    ctrl.set_current(169);
    EXPECT_EQ(part<QLabel>(&ctrl, "count_now")->text(), "169");
    ctrl.clear_current();
    EXPECT_TRUE(part<QLabel>(&ctrl, "count_now")->text().isEmpty());
}

// A count written by someone else shows at once, and a later read keeps it: the entry's old
// text must not take it back.
TEST(TrackCountControl, ShowsACountWrittenElsewhere) {
    BoundInt count(35);
    TrackCountControl ctrl(nullptr, count);
    count.set(50);
    EXPECT_EQ(count_entry(&ctrl)->text(), "50");
    EXPECT_EQ(ctrl.get(), 50);
    EXPECT_EQ(count.get(), 50);
}

TEST(TrackCountControl, FourDigitsShowWhole) {
    BoundInt count(1000);
    TrackCountControl ctrl(nullptr, count);
    // Showing the control makes its layout run, so the field has its final width when it is
    // measured.
    ctrl.show();
    EXPECT_EQ(count_entry(&ctrl)->text(), "1000");
    // The field's text area, inside the 2 pixels that a line edit keeps on each side.
    const int room = count_entry(&ctrl)->contentsRect().width() - 4;
    EXPECT_GE(room, count_entry(&ctrl)->fontMetrics().horizontalAdvance("1000"));
}

TEST(Fonts, MonospaceFallbackKeepsColumnsAligned) {
    // QFontInfo describes the font actually matched on this machine, while families() below lists
    // only what was asked for. Together they allow the preferred family to be absent as long as
    // its replacement is fixed-pitch.
    EXPECT_TRUE(QFontInfo(mono_font(11)).fixedPitch());
    EXPECT_TRUE(QFontInfo(mono_font(11, true)).fixedPitch());
    EXPECT_EQ(mono_font(10).families().first(), FONT_MONO);
    EXPECT_EQ(ui_font(10).families().first(), FONT_UI);
}
