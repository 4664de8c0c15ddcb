// The API keys dialog: masked fields filled when it opens, saved on focus loss and Return
// and, when changed, on close; one more dialog per click.
#include "app/app.h"
#include "app/controls/rounded_button.h"
#include "app/settings_dialog.h"
#include "core/ai/api_keys.h"
#include "test_support.h"
#include "window_fixture.h"
#include "qstring_printer.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <unistd.h>

using namespace quillory::ui;
using testsupport::ScopedEnv;

namespace {

// The window with no API key in the environment.
class KeysDialog : public testsupport::WindowTest {
protected:
    // Both variables are unset for each test, so a key in the developer's own shell cannot fill
    // the fields. A test that needs one sets it with a ScopedEnv of its own.
    ScopedEnv anthropic{"ANTHROPIC_API_KEY", nullptr};
    ScopedEnv gemini{"GEMINI_API_KEY", nullptr};

    QString config_path() const { return disk.root() + "/.config/sablewick-mockup/config.json"; }
    // With exceptions turned off, text that is not JSON parses to a discarded value. That equals
    // no expected object, so the test fails at its comparison instead of throwing.
    nlohmann::ordered_json config() const {
        return nlohmann::ordered_json::parse(testsupport::read_file(config_path()).toStdString(), nullptr, false);
    }

    // Waits until the dialog is the active window, because fields get real focus changes only
    // there, and saving on focus loss depends on them. The dialog is a child of root; callers do
    // not delete it.
    ApiKeysDialog* open_active() {
        auto* dialog = new ApiKeysDialog(root);
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog));
        return dialog;
    }

    // A closed dialog is still listed here until its deferred deletion has run.
    QList<ApiKeysDialog*> dialogs() const { return root->findChildren<ApiKeysDialog*>(); }
};

// The header's "⚙️  API keys" button: the one button beside the title.
RoundedButton* keys_button(QWidget* root) {
    // Matches by neighbourhood: some label below the button's parent must read "Quillory".
    for (RoundedButton* b : root->findChildren<RoundedButton*>())
        for (QLabel* l : b->parentWidget()->findChildren<QLabel*>())
            if (l->text() == "Quillory") return b;
    return nullptr;
}

}  // namespace

TEST_F(KeysDialog, WindowShapeAndRows) {
    auto* dialog = new ApiKeysDialog(root);
    EXPECT_EQ(dialog->windowTitle(), "API Keys");
    EXPECT_TRUE(dialog->isWindow());
    EXPECT_EQ(dialog->parentWidget(), root);
    EXPECT_EQ(dialog->windowModality(), Qt::NonModal);
    // Size, minimum and maximum are all equal, so the user cannot resize the dialog.
    EXPECT_EQ(dialog->size(), QSize(460, 280));
    EXPECT_EQ(dialog->minimumSize(), QSize(460, 280));
    EXPECT_EQ(dialog->maximumSize(), QSize(460, 280));
    QStringList texts;
    // The dialog is never shown in this test, so isVisible() would be false for every label.
    // isVisibleTo() asks whether a label would appear along with the dialog, which leaves out the
    // hidden error line.
    for (QLabel* l : dialog->findChildren<QLabel*>())
        if (l->isVisibleTo(dialog)) texts << l->text();
    EXPECT_EQ(texts, QStringList({"API keys", "stored in ~/.config/sablewick-mockup/config.json",
                                  "cost per run: Claude ~€0.002  ·  Gemini Flash — free tier (60 req/min)",
                                  "Anthropic (Claude)", "Google (Gemini)"}));
    // The order matters to the tests below, which address the fields by index: 0 is the Anthropic
    // key, 1 the Gemini key.
    ASSERT_EQ(dialog->fields().size(), 2);
    const auto buttons = dialog->findChildren<RoundedButton*>();
    // Other tests find the Close button by its type alone, which works only while it is the
    // dialog's single RoundedButton.
    ASSERT_EQ(buttons.size(), 1);
    EXPECT_EQ(buttons[0]->size(), QSize(76, 34));
}

TEST_F(KeysDialog, AKeyFromTheEnvironmentShowsMaskedAndIsWrittenOnFocusLoss) {
    // Must be set before the dialog is made, since the fields are filled as it opens.
    ScopedEnv key("ANTHROPIC_API_KEY", "sk-env-123");
    ApiKeysDialog* dialog = open_active();
    QLineEdit* claude = dialog->fields()[0];
    EXPECT_EQ(claude->text(), "sk-env-123");
    EXPECT_EQ(claude->displayText(), "**********");
    // Showing a key from the environment does not store it yet.
    EXPECT_FALSE(QFile::exists(config_path()));

    // The field needs the focus first, or moving on to the other one would not be a focus loss for
    // it.
    claude->setFocus();
    dialog->fields()[1]->setFocus();  // the unchanged key is saved as it leaves the focus
    const auto saved = config();
    ASSERT_TRUE(saved.is_object());
    // The Gemini field is empty and gets no entry.
    EXPECT_EQ(saved, nlohmann::ordered_json({{"ANTHROPIC_API_KEY", "sk-env-123"}}));
}

TEST_F(KeysDialog, ReturnStoresTheTrimmedKey) {
    ApiKeysDialog* dialog = open_active();
    QLineEdit* gemini_field = dialog->fields()[1];
    EXPECT_TRUE(gemini_field->text().isEmpty());
    QTest::keyClicks(gemini_field, "  gm-key  ");
    // Ten marks: six for the key and two for the spaces at either end. The field keeps the spaces
    // as typed; the trimming shows in what is stored.
    EXPECT_EQ(gemini_field->displayText(), "**********");
    QTest::keyClick(gemini_field, Qt::Key_Return);
    EXPECT_EQ(config(), nlohmann::ordered_json({{"GEMINI_API_KEY", "gm-key"}}));
}

TEST_F(KeysDialog, ClosingKeepsEveryKeyTypedAndNotYetSaved) {
    for (const bool by_button : {true, false}) {
        SCOPED_TRACE(by_button ? "Close" : "the window's own close");
        // Without this the second round could pass on the file left by the first.
        QFile::remove(config_path());
        ScopedEnv key("GEMINI_API_KEY", "gm-env");  // shown, untouched: not written on close
        ApiKeysDialog* dialog = open_active();
        QLineEdit* claude = dialog->fields()[0];
        claude->setFocus();
        QTest::keyClicks(claude, "sk-typed");  // neither Return nor leaving the field
        QPointer<ApiKeysDialog> alive(dialog);
        if (by_button) QTest::mouseClick(dialog->findChild<RoundedButton*>(), Qt::LeftButton);
        else dialog->close();
        // Read before the deferred deletion below runs, so the key must be written during the
        // close itself and not when the dialog is destroyed.
        EXPECT_EQ(config(), nlohmann::ordered_json({{"ANTHROPIC_API_KEY", "sk-typed"}}));
        // Closing only schedules the deletion, and the test does not return to an event loop that
        // would carry it out, so the posted event is delivered by hand. The QPointer then turns
        // null.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(alive.isNull());
    }
}

TEST_F(KeysDialog, ClosingTheMainWindowKeepsTheKeysOfItsDialogs) {
    ApiKeysDialog* dialog = open_active();
    QTest::keyClicks(dialog->fields()[1], "gm-typed");
    QCloseEvent close;
    // sendEvent returns after the window has handled the close, and the key must be on disk by
    // then, while window and dialog still exist.
    QCoreApplication::sendEvent(root, &close);
    EXPECT_EQ(config(), nlohmann::ordered_json({{"GEMINI_API_KEY", "gm-typed"}}));
    QPointer<QWidget> main_window(root);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(main_window.isNull());
    root = new QWidget;  // for the fixture to delete
}

TEST_F(KeysDialog, AKeySavedAndLeftAloneIsNotWrittenAgainOnClose) {
    ApiKeysDialog* dialog = open_active();
    QLineEdit* claude = dialog->fields()[0];
    QTest::keyClicks(claude, "sk-first");
    QTest::keyClick(claude, Qt::Key_Return);
    // Another program (or dialog) stores a newer key meanwhile; closing must not undo it.
    quillory::save_api_key("ANTHROPIC_API_KEY", "sk-newer");
    // The field still says "sk-first" while the file says "sk-newer". Whether to write on close
    // must therefore depend on what this dialog last saved, not on a comparison with the file, or
    // the old key would replace the newer one.
    dialog->close();
    EXPECT_EQ(config(), nlohmann::ordered_json({{"ANTHROPIC_API_KEY", "sk-newer"}}));
}

TEST_F(KeysDialog, OneDialogAtATimeReadingTheStoreAsItOpens) {
    RoundedButton* button = keys_button(root);
    ASSERT_TRUE(button);
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::mouseClick(button, Qt::LeftButton);  // brings the open one forward
    ASSERT_EQ(dialogs().size(), 1);
    ApiKeysDialog* first = dialogs()[0];
    EXPECT_TRUE(first->isVisible());

    QTest::keyClicks(first->fields()[0], "sk-new");
    QTest::keyClick(first->fields()[0], Qt::Key_Return);
    first->close();
    // Needed before the list is checked, and before the button is clicked again, so that the
    // closed dialog is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialogs().isEmpty());

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(dialogs().size(), 1);
    // Both environment variables are unset, so this text can only come from the stored file.
    EXPECT_EQ(dialogs()[0]->fields()[0]->text(), "sk-new");
}

// The line that says why a key could not be saved; null when the dialog has none.
QLabel* save_error(ApiKeysDialog* dialog) { return dialog->findChild<QLabel*>("save_error"); }

TEST_F(KeysDialog, AnUnwritableHomeIsSaidAndTheKeyStaysInItsField) {
    // Permission bits do not stop root, so the save would succeed and the test would prove
    // nothing.
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    // The home folder can be read and entered, but nothing new can be created in it.
    QFile::setPermissions(disk.root(), QFile::ReadOwner | QFile::ExeOwner);
    ApiKeysDialog* dialog = open_active();
    QTest::keyClicks(dialog->fields()[0], "sk-kept");
    QTest::keyClick(dialog->fields()[0], Qt::Key_Return);
    // Restored before the first assertion that can end the test, so a failure does not leave a
    // folder behind that cannot be cleaned up.
    QFile::setPermissions(disk.root(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(save_error(dialog));
    EXPECT_TRUE(save_error(dialog)->isVisible());
    EXPECT_TRUE(save_error(dialog)->text().startsWith("⚠ cannot save to ~/.config/sablewick-mockup/config.json: "));
    EXPECT_EQ(dialog->fields()[0]->text(), "sk-kept");
    EXPECT_FALSE(QFile::exists(config_path()));
}

TEST_F(KeysDialog, AFailedSaveIsSaidKeepsTheDialogOpenOnceAndClearsWhenASaveWorks) {
    const QString folder = disk.root() + "/.config/sablewick-mockup";
    // A plain file in the folder's place makes the save fail for root too, unlike permission bits.
    testsupport::write_file(folder, "a file where the folder belongs");
    ApiKeysDialog* dialog = open_active();
    // The label exists from the start and is merely hidden, so this pointer serves for the whole
    // test.
    QLabel* error = save_error(dialog);
    ASSERT_TRUE(error);
    EXPECT_FALSE(error->isVisible());

    // Typed, never confirmed: closing tries to save it, fails, and says so instead of closing.
    QTest::keyClicks(dialog->fields()[0], "sk-typed");
    // close() returns false when the dialog refuses the close event.
    EXPECT_FALSE(dialog->close());
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(error->text(), "⚠ cannot save to ~/.config/sablewick-mockup/config.json: File exists");
    EXPECT_EQ(dialog->fields()[0]->text(), "sk-typed");
    EXPECT_LE(error->geometry().bottom(), dialog->findChild<RoundedButton*>()->geometry().top());

    // The way cleared, the next save works and the line goes.
    QFile::remove(folder);
    // The text is still in its field after the failure, so Return alone is enough to try again.
    QTest::keyClick(dialog->fields()[0], Qt::Key_Return);
    EXPECT_FALSE(error->isVisible());
    EXPECT_EQ(config(), nlohmann::ordered_json({{"ANTHROPIC_API_KEY", "sk-typed"}}));

    // A second Close after a failure shown closes: the user has been told.
    ASSERT_TRUE(QFile::remove(folder + "/config.json") && QDir().mkpath(folder + "/config.json"));
    // The first key is already saved; closing needs a fresh change here to have something to
    // write. This time a directory named config.json blocks it.
    QTest::keyClicks(dialog->fields()[1], "gm");
    // The successful save in between cleared the earlier failure, so this one again holds the
    // dialog open once.
    EXPECT_FALSE(dialog->close());
    // Closes although "gm" was never stored; otherwise a lasting fault would trap the user in the
    // dialog.
    EXPECT_TRUE(dialog->close());
}

// Escape closes the dialog, as in any other; what was typed is kept as on Close.
TEST_F(KeysDialog, EscapeClosesAndKeepsWhatWasTyped) {
    QPointer<ApiKeysDialog> dialog = open_active();
    dialog->fields()[1]->setFocus();
    QTest::keyClicks(dialog->fields()[1], "gm-key");
    QTest::keyClick(dialog->fields()[1], Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dialog.isNull());
    // A missing key would read as null here and fail the comparison.
    EXPECT_EQ(config()["GEMINI_API_KEY"], "gm-key");
}
