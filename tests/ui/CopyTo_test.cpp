// The Copy/Move window on the results of a real search: its texts for both
// kinds, the destination checks (empty, relative, too long), the questions
// before the final yes and what a confirmation hands to the main window.

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QtTest>
#include <optional>

#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Text.h"
#include "platform/qt/VDX_unit_FolderBrowser.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "tests/support/VDX_test_Files.h"
#include "tests/ui/support/VDX_uitest_Search.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_CopyTo.h"
#include "ui/VDX_unit_OperationModel.h"

using namespace vdx;
using vdx::uitest::ClickButton;
using vdx::uitest::Find;
using vdx::uitest::TextOf;
using vdx::uitest::TMessageBoxAnswers;
using vdx::uitest::TSearchedTree;
using vdx::uitest::WhenModal;

namespace {

QComboBox* Destination(QWidget* window) {
    return Find<QComboBox>(window, QStringLiteral("cmbMainFolder"));
}

} // namespace

class CopyToTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_settings.ResetToDefaults();
        m_searched = std::make_unique<TSearchedTree>();
        const test::TTempTree& tree = m_searched->Tree();
        tree.FileOfSize("a/photo.jpg", 300, 'p');
        tree.FileOfSize("b/photo.jpg", 300, 'p');
        tree.FileOfSize("a/deeper/notes.txt", 120, 'n');
        tree.FileOfSize("b/notes.txt", 120, 'n');
        QVERIFY(m_searched->Search());
        QVERIFY(m_searched->Mark(kViewSameSize, {"a/photo.jpg", "a/deeper/notes.txt"}));
        QCOMPARE(m_searched->Ops().BuildList(kViewSameSize), 0);
    }

    void TextsFollowTheKind_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<QStringList>("texts");
        QTest::newRow("copy") << false
                              << QStringList{"Copy files from view 'Same size'",
                                             " Copy options ",
                                             " Files to copy: 2 file(s), total size 420 bytes",
                                             "Copy files",
                                             "Press the button <Copy files> to copy all of 2 "
                                             "[420 bytes] file(s) into destination folder",
                                             "23"};
        QTest::newRow("move") << true
                              << QStringList{"Move files from view 'Same size'",
                                             " Move options ",
                                             " Files to move: 2 file(s), total size 420 bytes",
                                             "Move files",
                                             "Press the button <Move files> to move all of 2 "
                                             "[420 bytes] file(s) into destination folder",
                                             "24"};
    }

    void TextsFollowTheKind() {
        QFETCH(bool, move);
        QFETCH(QStringList, texts);
        m_settings.AddToHistory(m_settings.copyPathHistory, u"/older/place");
        m_settings.AddToHistory(m_settings.copyPathHistory, u"/backup");
        Tform_CopyTo w(nullptr, m_settings, m_searched->Ops(), move);
        w.show();
        const QString command =
            move ? QStringLiteral("btnMoveFiles") : QStringLiteral("btnCopyFiles");
        auto* button = Find<QPushButton>(&w, command);
        QVERIFY(button && button->isDefault());
        QCOMPARE(
            (QStringList{w.windowTitle(), TextOf(&w, "gbxCopyOptions"), TextOf(&w, "gbxFileList"),
                         button->accessibleName(), TextOf(&w, "lbl_Tip"),
                         QString::number(w.property(kHelpContextProperty).toInt())}),
            texts);
        QCOMPARE(TextOf(&w, "lblChecked"), QStringLiteral("0 [0 bytes] of 2 [420 bytes]"));
        QVERIFY(!Find<QLabel>(&w, QStringLiteral("lblView")));
        // The destination starts empty over its history; the rule at Skip.
        QComboBox* destination = Destination(&w);
        QCOMPARE(destination->currentText(), QString());
        QCOMPARE(destination->count(), 2);
        QCOMPARE(destination->itemText(0), QStringLiteral("/backup"));
        QCOMPARE(destination->insertPolicy(), QComboBox::NoInsert);
        auto* rule = Find<QComboBox>(&w, QStringLiteral("cmbDecision"));
        QCOMPARE(rule->currentText(), QStringLiteral("Skip"));
        QCOMPARE(rule->count(), 3);
        QCOMPARE(w.focusWidget(), destination);
        QCOMPARE(uitest::UnnamedControls(&w), QStringList());
    }

    void DestinationIsCheckedBeforeAnyQuestion_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("start");
        QTest::newRow("empty") << ""
                               << "Warning: incorrect field"
                               << "You should define destination path";
        QTest::newRow("blanks") << "   "
                                << "Warning: incorrect field"
                                << "You should define destination path";
        QTest::newRow("relative") << "backup/today"
                                  << "Warning: incorrect field"
                                  << "You should define destination path as a full path";
        // 1,500 characters of three bytes each: the limit is the kernel's,
        // in bytes.
        QTest::newRow("too long") << "/" + QString(1500, QChar(0x4E2D))
                                  << "Warning: path is too long"
                                  << QStringLiteral("Destination path is too long\n/") +
                                         QString(3, QChar(0x4E2D));
    }

    void DestinationIsCheckedBeforeAnyQuestion() {
        QFETCH(QString, typed);
        QFETCH(QString, caption);
        QFETCH(QString, start);
        Tform_CopyTo w(nullptr, m_settings, m_searched->Ops(), false);
        w.show();
        TMessageBoxAnswers answers;
        answers.Queue(kIdOk);
        Destination(&w)->setEditText(typed);
        ClickButton(&w, "btnCopyFiles");
        QCOMPARE(answers.Shown().size(), std::size_t{1});
        QCOMPARE(answers.Shown().front().caption, caption);
        QVERIFY2(answers.LastText().startsWith(start), qPrintable(answers.LastText()));
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QCOMPARE(m_settings.copyPathHistory.Count(), std::size_t{0});
        if (caption != QLatin1String("Warning: path is too long"))
            return;
        // The longest file is named, and its row is the current one.
        const std::string longest = m_searched->Root() + "/a/deeper/notes.txt";
        QVERIFY(answers.LastText().contains(
            QStringLiteral("to copy the longest file from the filelist\n") +
            ToQString(DecodeFileName(longest)) + QStringLiteral("\n\ninto location\n") + typed +
            QStringLiteral("/") + ToQString(DecodeFileName(longest.substr(1)))));
        const int length = static_cast<int>(typed.toUtf8().size() + 1 + longest.size() + 2);
        QVERIFY(
            answers.LastText().endsWith(QStringLiteral("%1 of allowed 4095 symbols").arg(length)));
        TOperationGrid* grid = w.Grid();
        QCOMPARE(ToQString(grid->Model()->FullPath(grid->CurrentRow())),
                 ToQString(DecodeFileName(longest)));
    }

    void ConfirmationHandsOverTheChoice() {
        test::TEnvGuard env("VDX_TEST_DEST", m_searched->Root() + "/out");
        // Checked rows are asked about first; No to the final question keeps
        // the window open.
        TMessageBoxAnswers answers;
        answers.Queue(kIdYes);
        answers.Queue(kIdNo);
        answers.Queue(kIdYes);
        answers.Queue(kIdYes);
        WhenModal(QStringLiteral("form_CopyTo"), [&](QWidget* w) {
            auto* window = static_cast<Tform_CopyTo*>(w);
            const QModelIndex check =
                window->Grid()->Model()->index(0, window->Grid()->Model()->ColumnOf(kColMark));
            QTest::mouseClick(window->Grid()->viewport(), Qt::LeftButton, {},
                              window->Grid()->visualRect(check).center());
            Destination(w)->setEditText(QStringLiteral("  %VDX_TEST_DEST%  "));
            Find<QComboBox>(w, QStringLiteral("cmbDecision"))->setCurrentIndex(1);
            ClickButton(w, "btnMoveFiles");
            QVERIFY(w->isVisible());
            ClickButton(w, "btnMoveFiles");
        });
        TCopyChoice choice;
        QVERIFY(
            ExecuteCopyMove(nullptr, m_settings, m_searched->Ops(), kViewSameSize, true, choice));
        QCOMPARE(answers.Unexpected(), 0);
        QCOMPARE(answers.Shown().size(), std::size_t{4});
        QCOMPARE(answers.Shown()[0].caption, QStringLiteral("Confirm move excluded files"));
        QVERIFY(answers.Shown()[0].text.startsWith(
            QStringLiteral("You have selected 1 file(s) to exclude. Are you sure you want to "
                           "move these files as well?")));
        QCOMPARE(answers.Shown()[1].caption, QStringLiteral("Confirm file moving"));
        QCOMPARE(answers.Shown()[1].text,
                 QStringLiteral("Are you sure you want to move whole list of 2 file(s) which "
                                "contains 420 bytes to the folder?\n\n") +
                     ToQString(DecodeFileName(m_searched->Root() + "/out")));
        QCOMPARE(ToQString(choice.destination),
                 ToQString(DecodeFileName(m_searched->Root() + "/out/")));
        QCOMPARE(choice.rule, TCollisionRule::AutoRename);
        QVERIFY(choice.move);
        QVERIFY(!choice.allowWholeGroups);
        // The history keeps the text as typed, trimmed.
        QCOMPARE(ToQString(m_settings.copyPathHistory.Text(0)), QStringLiteral("%VDX_TEST_DEST%"));
    }

    void CancelHandsOverNothing() {
        TCopyChoice choice;
        choice.destination = u"/untouched/";
        WhenModal(QStringLiteral("form_CopyTo"), [](QWidget* w) {
            Destination(w)->setEditText(QStringLiteral("/somewhere"));
            QTest::keyClick(w, Qt::Key_Escape);
        });
        QVERIFY(
            !ExecuteCopyMove(nullptr, m_settings, m_searched->Ops(), kViewSameSize, false, choice));
        QCOMPARE(ToQString(choice.destination), QStringLiteral("/untouched/"));
        QCOMPARE(m_settings.copyPathHistory.Count(), std::size_t{0});
    }

    void BrowseFillsTheDestination() {
        Tform_CopyTo w(nullptr, m_settings, m_searched->Ops(), true);
        w.show();
        QString title;
        QString start;
        SetFolderBrowserHook([&](const TFolderBrowserRequest& request) -> std::optional<QString> {
            title = request.title;
            start = request.startFolder;
            return ToQString(DecodeFileName(m_searched->Root() + "/a"));
        });
        Destination(&w)->setEditText(ToQString(DecodeFileName(m_searched->Root() + "/b")));
        ClickButton(&w, "btnBrowse");
        SetFolderBrowserHook({});
        QCOMPARE(title, QStringLiteral("Select folder to move files into"));
        QCOMPARE(start, ToQString(DecodeFileName(m_searched->Root() + "/b")));
        QCOMPARE(Destination(&w)->currentText(),
                 ToQString(DecodeFileName(m_searched->Root() + "/a")));
        QCOMPARE(w.focusWidget(), Destination(&w));
    }

private:
    TSettings m_settings;
    std::unique_ptr<TSearchedTree> m_searched;
};

VDX_UITEST_MAIN(CopyToTest)
#include "CopyTo_test.moc"
