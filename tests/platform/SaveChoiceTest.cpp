// What the save dialog's answer becomes: the replace question is asked about
// the name that will be written, and every box shows its text as it is.
#include <QDir>
#include <QFile>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QFileDialog>
#include <QMessageBox>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>
#include <QTextDocument>
#include <gtest/gtest.h>

#include "platform/widgets/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"
#include "tests/support/TestEnvironment.h"

using platform::MessageButton;

namespace {

platform::SaveRequest Request() {
    platform::SaveRequest r;
    r.title = "Copy to";
    r.defaultExt = ".bmp";
    r.filter = "Bitmaps (*.bmp)|*.bmp";
    return r;
}

TEST(SaveChoice, TheReplaceQuestionIsAboutTheNameThatWillBeWritten) {
    testsupport::ScopedUserFolders folders;
    const QString dir = folders.Root();
    for (const char* name : {"plain..bmp", "noext.bmp", "eq1.bmp"}) QFile(dir + "/" + name).open(QIODevice::WriteOnly);
    const struct {
        const char* typed;
        const char* written;    // the final name
        const char* asked;      // the file the question names, "" for no question
    } cases[] = {
        {"plain.", "plain..bmp", "plain..bmp"},  // the dialog's own check would have asked about "plain."
        {"noext", "noext.bmp", "noext.bmp"},
        {"eq1.bmp", "eq1.bmp", "eq1.bmp"},
        {"EQ1.BMP", "EQ1.BMP", ""},               // another file on this file system
        {"fresh", "fresh.bmp", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        for (MessageButton answer : {MessageButton::No, MessageButton::Yes}) {
            testsupport::ScriptedDialogs dialogs;
            dialogs.messageAnswers = {answer};
            const auto chosen = platform::AcceptSaveChoice(Request(), dir + "/" + c.typed, nullptr);
            if (!*c.asked) {
                EXPECT_TRUE(dialogs.messages.empty());
                EXPECT_EQ(chosen, dir + "/" + c.written);
                break;
            }
            ASSERT_EQ(dialogs.messages.size(), 1u);
            EXPECT_EQ(dialogs.messages[0].text, QString(c.asked) + " already exists.\nDo you want to replace it?");
            EXPECT_EQ(dialogs.messages[0].caption, "Copy to");
            EXPECT_EQ(dialogs.messages[0].defaultButton, MessageButton::No);
            // No goes back to the dialog; Yes writes the final name.
            EXPECT_EQ(chosen, answer == MessageButton::Yes ? std::optional(dir + "/" + c.written) : std::nullopt);
        }
    }
}

TEST(SaveChoice, AFolderThatDoesNotExistIsSaidAndAskedAgain) {
    testsupport::ScopedUserFolders folders;
    testsupport::ScriptedDialogs dialogs;
    const QString missing = folders.Root() + "/<b>gone</b>";
    EXPECT_EQ(platform::AcceptSaveChoice(Request(), missing + "/eq1.bmp", nullptr), std::nullopt);
    ASSERT_EQ(dialogs.messages.size(), 1u);
    EXPECT_EQ(dialogs.messages[0].text, "The folder " + missing + " does not exist.");
}

// The real dialog, answered as a user would: a size it does not take is said
// and the dialog comes back; the next is the answer, with the file's path.
TEST(SaveChoice, ASizeTheChoiceDoesNotTakeIsSaidAndTheDialogAskedAgain) {
    testsupport::ScopedUserFolders folders;
    platform::SetDialogs(nullptr);
    QWidget owner;
    platform::SaveRequest request = Request();
    request.owner = &owner;
    request.initialDir = folders.Root();
    request.fileName = "eq1.bmp";
    const platform::SizeChoice size{"Si&ze:", {"Full size", "Half size"}, "Half size",
                                    [](const QString& text) { return text != "12x"; }, "%1 is not a size."};
    QStringList said, shown;
    int typed = 0;
    std::function<void()> answer = [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            said << box->text();
            box->close();
        } else if (auto* dialog = qobject_cast<QFileDialog*>(modal); dialog != nullptr && typed < 2) {
            auto* sizes = dialog->findChild<QComboBox*>("copySizeCombo");
            if (sizes == nullptr) return dialog->reject();
            shown << sizes->currentText();
            // Typed, then Save: by its button the first time, by Enter in the box the second.
            sizes->setEditText(typed++ == 0 ? "12x" : "640");
            if (typed == 1) {
                dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Save)->click();
            } else {
                sizes->setFocus();
                QTest::keyClick(sizes->lineEdit(), Qt::Key_Return);
            }
        }
        // Until the dialog's second answer, whatever shows next.
        if (typed < 2 || said.isEmpty()) QTimer::singleShot(0, answer);
    };
    QTimer::singleShot(0, answer);
    const std::optional<platform::SavedFile> saved = platform::Dialogs().SaveAndSize(request, size);
    ASSERT_TRUE(saved.has_value());
    EXPECT_EQ(saved->path, folders.Root() + "/eq1.bmp");
    EXPECT_EQ(saved->size, "640");
    EXPECT_EQ(said, QStringList{"12x is not a size."});
    // Shown first as chosen; the second time as the user left it.
    EXPECT_EQ(shown, (QStringList{"Half size", "12x"}));
}

TEST(SaveChoice, BoxesAndTooltipsShowMarkupAsText) {
    platform::MessageRequest r;
    r.text = "Delete eq<i>000001.bmp?<br><br><br><!--raid.bmp?";
    const auto box = platform::BuildMessageBox(r);
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    EXPECT_EQ(box->text(), r.text);
    const QString folder = "/games/<b>EQ</b> &amp; co/Screenshots/";
    QTextDocument shown;
    shown.setHtml(platform::PlainToolTip(folder));
    EXPECT_EQ(shown.toPlainText(), folder);
}

}  // namespace
