// Readable at a glance: every text of the window against its background, and every focus
// indicator against what it replaces, measured on the pixels of the window rendered
// offscreen at 1x and 2x, with the contrast ratio of WCAG 2.2 (AA: 4.5:1 for text, 3:1
// for a focus indicator).
#include "command_fixture.h"

#include "app/controls/rounded_button.h"
#include "app/palette.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QEnterEvent>
#include <QHash>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRadioButton>
#include <QStyleOptionButton>
#include <QTest>
#include <cmath>

using namespace quillory;
using namespace quillory::ui;
using namespace window_parts;

namespace {

constexpr double TEXT_MIN = 4.5;
constexpr double FOCUS_MIN = 3.0;

double channel(int value) {
    const double c = value / 255.0;
    return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}
double luminance(QRgb c) { return 0.2126 * channel(qRed(c)) + 0.7152 * channel(qGreen(c)) + 0.0722 * channel(qBlue(c)); }
double contrast(QRgb a, QRgb b) {
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

TEST(ContrastRatio, FollowsTheDefinition) {
    EXPECT_NEAR(contrast(qRgb(0, 0, 0), qRgb(255, 255, 255)), 21.0, 1e-9);
    EXPECT_NEAR(contrast(qRgb(255, 255, 255), qRgb(255, 255, 255)), 1.0, 1e-9);
    EXPECT_NEAR(contrast(QColor("#777777").rgb(), qRgb(255, 255, 255)), 4.48, 0.01);  // the well-known near miss
}

// The window as a screen of the given pixel ratio shows it.
QImage render(QWidget* root, qreal ratio) {
    QImage image((QSizeF(root->size()) * ratio).toSize(), QImage::Format_RGB32);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::magenta);
    root->render(&image);
    return image;
}

// The part of the image that a widget's rectangle covers, in device pixels.
QImage crop(const QImage& image, QWidget* root, QWidget* w, QRect area) {
    const qreal r = image.devicePixelRatio();
    const QRect box(root->mapFromGlobal(w->mapToGlobal(area.topLeft())) * r, area.size() * r);
    return image.copy(box);
}

struct TextColours {
    QRgb background = 0, text = 0;
    double ratio = 0;
};

// The background is the colour that most pixels show; the text is the colour, shown by a few
// pixels at least (the cores of the strokes, not their smoothed edges), that stands out most.
TextColours text_colours(const QImage& area) {
    QHash<QRgb, int> counts;
    for (int y = 0; y < area.height(); ++y)
        for (int x = 0; x < area.width(); ++x) ++counts[area.pixel(x, y) | 0xff000000];
    TextColours found;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > most) most = it.value(), found.background = it.key();
    const int few = int(area.devicePixelRatio() * area.devicePixelRatio());
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() < few) continue;
        const double ratio = contrast(it.key(), found.background);
        if (ratio > found.ratio) found.ratio = ratio, found.text = it.key();
    }
    return found;
}

QString name_of(QWidget* w) {
    QString text;
    if (auto* l = qobject_cast<QLabel*>(w)) text = l->text();
    else if (auto* b = qobject_cast<QAbstractButton*>(w)) text = b->text();
    else if (auto* e = qobject_cast<QLineEdit*>(w)) text = e->text().isEmpty() ? e->placeholderText() : e->text();
    else text = w->accessibleName();
    return QStringLiteral("%1 \"%2\" (%3)").arg(w->objectName(), text, QString::fromLatin1(w->metaObject()->className()));
}

// Where a widget shows its text: a check or radio button beside its mark.
QRect text_area(QWidget* w) {
    QStyleOptionButton option;
    option.initFrom(w);
    if (auto* radio = qobject_cast<QRadioButton*>(w))
        return radio->style()->subElementRect(QStyle::SE_RadioButtonContents, &option, radio);
    if (auto* check = qobject_cast<QCheckBox*>(w))
        return check->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, check);
    return w->rect();
}

// The timing row's dots only space its parts: decoration, which needs no contrast.
bool shows_text(QWidget* w, QWidget* root) {
    if (!w->isVisibleTo(root) || w->size().isEmpty()) return false;
    if (auto* l = qobject_cast<QLabel*>(w)) return !l->text().trimmed().isEmpty() && l->text() != QStringLiteral("·");
    if (auto* b = qobject_cast<QAbstractButton*>(w)) return !b->text().isEmpty();
    if (auto* e = qobject_cast<QLineEdit*>(w)) return !(e->text() + e->placeholderText()).isEmpty();
    return qobject_cast<RoundedButton*>(w) != nullptr;
}

// The window with every optional row on show, sized as it opens.
class Contrast : public command_fixture::Desk {
protected:
    void SetUp() override {
        const QString source = write_history(testsupport::STAMPED, {"A - One.mp3", "B - Two.mp3"});
        write_in_history_dir(QStringLiteral("mockup_") + testsupport::STAMPED);
        app->_set_nml(source);
        method_panel(root)->method.set(NameMethod::txt_custom);
        method_panel(root)->names_file.set(QStringLiteral("/Users/dj/lists/names.txt"));
        preview_gives({"Fake - One", "Fake - Two"});
        root->resize(600, 920);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root));
        for (int i = 0; i < 5; ++i) QApplication::processEvents();
    }

    // Every text on show, in its present state, at both ratios; what fails is named.
    void expect_texts_readable(const QString& state, QList<QWidget*> widgets = {}) {
        if (widgets.isEmpty()) widgets = root->findChildren<QWidget*>();
        for (const qreal ratio : {1.0, 2.0}) {
            const QImage image = render(root, ratio);
            for (QWidget* w : widgets) {
                if (!shows_text(w, root)) continue;
                const QImage area = crop(image, root, w, text_area(w));
                const TextColours c = text_colours(area);
                EXPECT_GE(c.ratio, TEXT_MIN) << state.toStdString() << " at " << ratio << "x: " << name_of(w).toStdString()
                                             << " shows " << QColor(c.text).name().toStdString() << " on "
                                             << QColor(c.background).name().toStdString();
            }
        }
    }

    // The buttons, arrows, choices, fields and "clear" that Tab reaches.
    QList<QWidget*> focus_chain() const {
        QList<QWidget*> chain;
        for (QWidget* w = root->nextInFocusChain(); w != root; w = w->nextInFocusChain()) {
            const bool control = qobject_cast<RoundedButton*>(w) || qobject_cast<ArrowLabel*>(w) ||
                                 qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w);
            if (control && w->isVisibleTo(root) && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus)) chain << w;
        }
        return chain;
    }
};

TEST_F(Contrast, EveryTextStandsOutFromItsBackground) {
    // The parts that were hard to read are among those measured.
    QList<QWidget*> named{part<QWidget>(root, "custom_row")->findChild<QLineEdit*>()};
    for (const char* name : {"clear_btn", "drop_label", "path_label", "end_estimate_label", "count_now", "gen_btn",
                             "open_mockup_btn", "show_in_folder_btn", "browse_btn", "browse_txt_btn"})
        named << part<QWidget>(root, name);
    for (QWidget* w : named) ASSERT_TRUE(w && shows_text(w, root)) << (w ? name_of(w).toStdString() : "a part is missing");
    expect_texts_readable(QStringLiteral("at rest"));

    // Emptied, the date fields show their placeholders, which must read as well.
    QList<QWidget*> dates;
    for (const char* name : {"fake_year", "fake_month", "fake_day"}) {
        auto* field = part<QLineEdit>(root, name);
        ASSERT_TRUE(field);
        field->clear();
        ASSERT_FALSE(field->placeholderText().isEmpty()) << name;
        dates << field;
    }
    expect_texts_readable(QStringLiteral("placeholders"), dates);
}

TEST_F(Contrast, ButtonsStayReadableUnderThePointerAndWhilePressed) {
    for (RoundedButton* b : root->findChildren<RoundedButton*>()) {
        if (!b->isVisibleTo(root)) continue;
        QEnterEvent enter(QPointF(4, 4), QPointF(4, 4), QPointF(4, 4));
        QApplication::sendEvent(b, &enter);
        expect_texts_readable(QStringLiteral("under the pointer"), {b});
        QTest::mousePress(b, Qt::LeftButton, {}, QPoint(4, 4));
        expect_texts_readable(QStringLiteral("pressed"), {b});
        QTest::mouseMove(b, QPoint(-20, -20));  // let go away from it: nothing runs
        QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(-20, -20));
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(b, &leave);
    }
    for (auto* arrow : root->findChildren<ArrowLabel*>()) {
        QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
        QApplication::sendEvent(arrow, &enter);
        expect_texts_readable(QStringLiteral("under the pointer"), {arrow});
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(arrow, &leave);
    }
}

// The focus indicator is what changes when a control takes the focus: at least as many
// pixels as a line of one (logical) pixel along its edges, less four rounded corners, each
// changed by 3:1 or more.
TEST_F(Contrast, EveryFocusIndicatorChangesItsPixelsByAtLeastThreeToOne) {
    const QList<QWidget*> chain = focus_chain();
    ASSERT_GE(chain.size(), 25);  // every button, arrow, choice and field of the window
    part<QWidget>(root, "api_keys_btn")->setFocus(Qt::TabFocusReason);
    for (const qreal ratio : {1.0, 2.0}) {
        for (QWidget* w : chain) {
            // Focused elsewhere first, so that the widget shows its look without the focus.
            QWidget* other = w == chain.first() ? chain.last() : chain.first();
            other->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            const QRect around = w->rect().adjusted(-3, -3, 3, 3);  // a ring may stand just outside
            const QImage before = crop(render(root, ratio), root, w, around);
            w->setFocus(Qt::TabFocusReason);
            QApplication::processEvents();
            ASSERT_TRUE(w->hasFocus()) << name_of(w).toStdString();
            const QImage after = crop(render(root, ratio), root, w, around);
            int changed = 0;
            for (int y = 0; y < after.height(); ++y)
                for (int x = 0; x < after.width(); ++x)
                    if (contrast(before.pixel(x, y), after.pixel(x, y)) >= FOCUS_MIN) ++changed;
            const int ring = int((2 * (w->width() + w->height()) - 16) * ratio * ratio);
            EXPECT_GE(changed, ring) << "at " << ratio << "x: " << name_of(w).toStdString() << " changes " << changed
                                     << " pixels";
        }
    }
}

}  // namespace
