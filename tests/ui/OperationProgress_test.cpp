// The deletion and copy/move progress windows over real runs on temporary
// trees (the trash a temporary one), their abort question, and the summary
// window with its figures and log links.

#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>
#include <memory>
#include <string>
#include <vector>

#include "engine/VDX_unit_SearchRun.h"
#include "operations/VDX_unit_CopyMove.h"
#include "operations/VDX_unit_OperationRun.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Text.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "tests/support/VDX_test_Files.h"
#include "tests/support/VDX_test_Search.h"
#include "tests/support/VDX_test_TempTree.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_OperationInfo.h"
#include "ui/VDX_form_ProgressCopy.h"
#include "ui/VDX_form_ProgressDelete.h"
#include "ui/VDX_unit_LinkLabel.h"

using namespace vdx;
using vdx::uitest::Find;

namespace {

// Every file has this size, so that all of them form one Same size group.
constexpr const char* kContent = "0123456789";

enum class TKind { Delete, Copy, Move };

QString Text(QWidget* window, const char* name) {
    auto* label = Find<QLabel>(window, QString::fromLatin1(name));
    return label ? label->text() : QStringLiteral("<no %1>").arg(QString::fromLatin1(name));
}

QString LogText(const std::u16string& path) {
    return QString::fromStdString(test::ReadAll(EncodeFileName(path)));
}

// A temporary tree with the files under work/, its own trash, a finished
// search of work/ and the operations controller over it.
class TRunFixture {
public:
    TRunFixture() : m_root(test::Canonical(m_tree.Root())), m_home(m_root) {
        settings.LogFolder = DecodeFileName(m_root + "/logs");
    }

    std::string Work(const std::string& rel) const { return m_root + "/work/" + rel; }
    const std::string& Root() const { return m_root; }
    std::string Trash() const { return m_home.Trash(); }
    void Make(const std::string& rel) const { m_tree.File("work/" + rel, kContent); }
    // A file at rel below the root, not below work/.
    void MakeOutside(const std::string& rel, const std::string& content) const {
        m_tree.File(rel, content);
    }

    // Searches work/ and marks the given files in Same size; true when all
    // went as planned.
    bool SearchAndMark(const std::vector<std::string>& marked) {
        std::vector<std::u16string> paths;
        for (const std::string& rel : marked)
            paths.push_back(DecodeFileName(Work(rel)));
        return test::SearchFolder(search, DecodeFileName(m_root + "/work")) &&
               test::MarkAndBuildList(ops, kViewSameSize, paths);
    }

    TSettings settings;
    TSearchRun search;
    TOperationRun ops{search};

private:
    test::TTempTree m_tree;
    std::string m_root;
    test::TTempXdgHome m_home;
};

std::unique_ptr<TOperationProgressWindow> MakeWindow(TKind kind, TRunFixture& run, QWidget* owner) {
    if (kind == TKind::Delete)
        return std::make_unique<Tform_ProgressDelete>(run.ops, run.settings, owner);
    return std::make_unique<Tform_ProgressCopy>(run.ops, run.settings, kind == TKind::Move, owner);
}

bool Start(TKind kind, TRunFixture& run, TOperationProgressWindow& window,
           TMainThreadCaller* caller, TCollisionRule rule = TCollisionRule::Skip) {
    if (kind == TKind::Delete) {
        run.ops.SetDeleteDirectly(false);
        return run.ops.StartDelete(window.Target(), caller, kViewSameSize, true, true,
                                   TNoTrashAction::kKeep);
    }
    return run.ops.StartCopyMove(window.Target(), caller, kViewSameSize, true, true,
                                 DecodeFileName(run.Root() + "/dest"), rule, kind == TKind::Move);
}

// Where a copy of work/rel lands below dest/.
std::string Landed(const TRunFixture& run, const std::string& folderRel, const std::string& name) {
    const std::u16string folder = DecodeFileName(run.Work(folderRel) + "/");
    return run.Root() + "/dest/" + EncodeFileName(RelativeSourceFolder(folder)) + name;
}

} // namespace

class OperationProgressTest : public QObject {
    Q_OBJECT
private slots:
    void DeletionIntoTheTrashAndItsSummary() {
        TRunFixture run;
        for (const char* rel : {"keep/a.txt", "del/b.txt", "del/c.txt", "del/d.txt"})
            run.Make(rel);
        QVERIFY(run.SearchAndMark({"del/b.txt", "del/c.txt", "del/d.txt"}));
        // Gone before its turn: the trash cannot take it, which the error
        // log and the summary report.
        QVERIFY(::unlink(run.Work("del/d.txt").c_str()) == 0);

        Tform_ProgressDelete window(run.ops, run.settings, nullptr);
        QCOMPARE(window.objectName(), QStringLiteral("form_ProgressDelete"));
        QCOMPARE(window.windowTitle(), QStringLiteral("Progress delete"));
        QCOMPARE(uitest::UnnamedControls(&window), QStringList());
        QVERIFY(Start(TKind::Delete, run, window, window.Caller()));
        QCOMPARE(window.exec(), int(QDialog::Accepted));

        QVERIFY(!run.ops.DeleteRunning()); // the window told the controller
        QVERIFY(!test::Exists(run.Work("del/b.txt")));
        QVERIFY(!test::Exists(run.Work("del/c.txt")));
        QVERIFY(test::Exists(run.Work("keep/a.txt")));
        QCOMPARE(test::Names(run.Trash() + "/files"), (std::vector<std::string>{"b.txt", "c.txt"}));
        QCOMPARE(Text(&window, "lblToDelete"), QStringLiteral("3 [0 Kb]"));
        QCOMPARE(Text(&window, "lblDeleted"), QStringLiteral("3 [0 Kb]"));
        QCOMPARE(Text(&window, "lblProgress"), QStringLiteral("100 %"));
        QCOMPARE(Text(&window, "lblOperation"), QStringLiteral("Delete completed"));
        auto* bar = Find<QProgressBar>(&window, QStringLiteral("pbProgress"));
        QCOMPARE(bar->maximum(), 3);
        QCOMPARE(bar->value(), 3);

        // The logs were written when the worker had ended, and entered the
        // log history.
        const TLogWriteResult& logs = window.LogResult();
        QVERIFY(logs.fullWritten);
        QVERIFY(logs.errorWritten);
        QCOMPARE(logs.fullPath, DecodeFileName(run.Root() + "/logs/VDX_full.log"));
        QVERIFY(LogText(logs.fullPath).contains(QStringLiteral("Ok deleting")));
        QVERIFY(LogText(logs.errorPath).contains(QStringLiteral("Unable to locate")));
        QCOMPARE(run.settings.logFileHistory.Count(), std::size_t(2));

        uitest::TEditorStandIn editor;
        uitest::TMessageBoxAnswers answers;
        Tform_OperationInfo info(run.ops.Outcome(), logs, nullptr);
        info.show();
        QVERIFY(QTest::qWaitForWindowExposed(&info));
        QCOMPARE(info.objectName(), QStringLiteral("form_OperationInfo"));
        QCOMPARE(info.windowTitle(), QStringLiteral("Delete information"));
        QCOMPARE(uitest::UnnamedControls(&info), QStringList());
        QCOMPARE(Text(&info, "lblCapToProcess"), QStringLiteral("Files to delete:"));
        QCOMPARE(Text(&info, "lblToProcess"), QStringLiteral("3 [30 bytes]"));
        QCOMPARE(Text(&info, "lblSucceeded"), QStringLiteral("2 [20 bytes]"));
        QCOMPARE(Text(&info, "lblFailed"), QStringLiteral("1 [10 bytes]"));
        QCOMPARE(Text(&info, "lblErrors"), QStringLiteral("1 [10 bytes]"));
        QCOMPARE(Text(&info, "lblFullLog"), ToQString(logs.fullPath));

        // A click, or Enter on the focused link, opens the log in the
        // text editor.
        auto* fullLink = Find<TLinkLabel>(&info, QStringLiteral("lblFullLog"));
        auto* errorLink = Find<TLinkLabel>(&info, QStringLiteral("lblErrorLog"));
        QVERIFY(fullLink && errorLink && fullLink->IsLink());
        QTest::mouseClick(fullLink, Qt::LeftButton);
        errorLink->setFocus();
        QTest::keyClick(errorLink, Qt::Key_Return);
        QCOMPARE(editor.starts.size(), std::size_t(2));
        QCOMPARE(editor.starts[0],
                 (QStringList{QStringLiteral("editor"), ToQString(logs.fullPath)}));
        QCOMPARE(editor.starts[1].last(), ToQString(logs.errorPath));

        // A log that is gone by now: the shell's text and the path.
        QVERIFY(::unlink(EncodeFileName(logs.fullPath).c_str()) == 0);
        QTest::mouseClick(fullLink, Qt::LeftButton);
        QCOMPARE(editor.starts.size(), std::size_t(2));
        QCOMPARE(answers.Shown().size(), std::size_t(1));
        QCOMPARE(answers.LastText(), QStringLiteral("The specified file was not found.\n\n") +
                                         ToQString(logs.fullPath));
    }

    void AbortQuestion_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("question");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("title");
        const QString del = QStringLiteral("Do you really want to abort files deleting?");
        const QString delCaption = QStringLiteral("Confirm abort files deleting");
        const QString copy = QStringLiteral("Do you really want to abort files copying?");
        const QString copyCaption = QStringLiteral("Confirm abort files copying");
        const QString move = QStringLiteral("Do you really want to abort files moving?");
        const QString moveCaption = QStringLiteral("Confirm abort files moving");
        const QString deleteTitle = QStringLiteral("Delete 0 %");
        const QString copyTitle = QStringLiteral("Copying 0 %");
        QTest::newRow("delete: No resumes")
            << int(TKind::Delete) << int(kIdNo) << del << delCaption << deleteTitle;
        QTest::newRow("delete: Yes cancels")
            << int(TKind::Delete) << int(kIdYes) << del << delCaption << deleteTitle;
        QTest::newRow("copy: No resumes")
            << int(TKind::Copy) << int(kIdNo) << copy << copyCaption << copyTitle;
        QTest::newRow("copy: Yes cancels")
            << int(TKind::Copy) << int(kIdYes) << copy << copyCaption << copyTitle;
        QTest::newRow("move: No resumes")
            << int(TKind::Move) << int(kIdNo) << move << moveCaption << copyTitle;
        QTest::newRow("move: Yes cancels")
            << int(TKind::Move) << int(kIdYes) << move << moveCaption << copyTitle;
    }
    void AbortQuestion() {
        QFETCH(int, kind);
        QFETCH(int, answer);
        QFETCH(QString, question);
        QFETCH(QString, caption);
        QFETCH(QString, title);
        const auto k = static_cast<TKind>(kind);
        const bool aborts = answer == kIdYes;
        TRunFixture run;
        for (const char* rel : {"keep/a.txt", "src/b.txt", "src/c.txt"})
            run.Make(rel);
        QVERIFY(run.SearchAndMark({"src/b.txt", "src/c.txt"}));

        // The program sits minimised in the task bar: its title follows the
        // run and comes back at the end.
        QWidget owner;
        owner.setWindowTitle(QStringLiteral("Vardex "));
        owner.show();
        owner.showMinimized();
        uitest::TMessageBoxAnswers answers;
        answers.Queue(answer);
        std::unique_ptr<TOperationProgressWindow> window = MakeWindow(k, run, &owner);
        uitest::THoldingCaller holder; // at the worker's first snapshot, before any file
        holder.SetInner(window->Caller());
        QVERIFY(Start(k, run, *window, &holder));

        bool openAfterAnswer = false;
        QString heldTitle;
        uitest::WhenModal(window->objectName(), [&](QWidget*) {
            struct TOpenAtEnd {
                uitest::THoldingCaller& holder;
                ~TOpenAtEnd() { holder.Open(); }
            } openAtEnd{holder};
            QTRY_VERIFY(holder.Held());
            QTRY_COMPARE(owner.windowTitle(), title);
            heldTitle = owner.windowTitle();
            QTest::mouseClick(Find<QPushButton>(window.get(), QStringLiteral("btnCancel")),
                              Qt::LeftButton);
            openAfterAnswer = window->isVisible();
        });
        QCOMPARE(window->exec(), int(QDialog::Accepted));

        QCOMPARE(heldTitle, title);
        QCOMPARE(owner.windowTitle(), QStringLiteral("Vardex "));
        QVERIFY(openAfterAnswer); // refused until the worker had ended
        QCOMPARE(answers.Shown().size(), std::size_t(1));
        QCOMPARE(answers.LastText(), question);
        QCOMPARE(answers.Shown().front().caption, caption);
        QCOMPARE(window->Aborted(), aborts);
        QVERIFY(!run.ops.DeleteRunning() && !run.ops.CopyRunning());

        // The cancel path ends the run before its first file: every file
        // stays, the summary says so, and the logs are still written.
        const TOperationOutcome outcome = run.ops.Outcome();
        QCOMPARE(outcome.aborted, aborts);
        QCOMPARE(outcome.figures.filesDone, std::uint64_t(aborts ? 0 : 2));
        const bool sourcesStay = aborts || k == TKind::Copy;
        QCOMPARE(test::Exists(run.Work("src/b.txt")), sourcesStay);
        QCOMPARE(test::Exists(Landed(run, "src", "c.txt")), !aborts && k != TKind::Delete);
        const TLogWriteResult& logs = window->LogResult();
        QVERIFY(logs.fullWritten);
        QVERIFY(!logs.errorWritten); // nothing failed
        const QString log = LogText(logs.fullPath);
        QVERIFY2(log.contains(aborts ? QStringLiteral("was aborted at")
                                     : QStringLiteral("was finished at")),
                 qPrintable(log));

        Tform_OperationInfo info(outcome, logs, nullptr);
        QCOMPARE(Text(&info, "lblToProcess"), QStringLiteral("2 [20 bytes]"));
        QCOMPARE(Text(&info, "lblSucceeded"),
                 aborts ? QStringLiteral("0 [0 bytes]") : QStringLiteral("2 [20 bytes]"));
        QCOMPARE(Text(&info, "lblFailed"),
                 aborts ? QStringLiteral("2 [20 bytes]") : QStringLiteral("0 [0 bytes]"));
        QCOMPARE(Text(&info, "lblErrors"), QStringLiteral("0 [0 bytes]"));
        QVERIFY(Find<QWidget>(&info, QStringLiteral("pnlFullLog")));
        QVERIFY(!Find<QWidget>(&info, QStringLiteral("pnlErrorLog")));
    }

    void CollisionRules_data() {
        QTest::addColumn<bool>("move");
        QTest::addColumn<int>("rule");
        for (const bool move : {false, true}) {
            const char* verb = move ? "move" : "copy";
            QTest::addRow("%s, skip", verb) << move << int(TCollisionRule::Skip);
            QTest::addRow("%s, autorename", verb) << move << int(TCollisionRule::AutoRename);
            QTest::addRow("%s, overwrite", verb) << move << int(TCollisionRule::Overwrite);
        }
    }
    void CollisionRules() {
        QFETCH(bool, move);
        QFETCH(int, rule);
        const auto r = static_cast<TCollisionRule>(rule);
        TRunFixture run;
        run.Make("src/a.txt");
        run.Make("other/a.txt");
        QVERIFY(run.SearchAndMark({"src/a.txt"}));
        // The destination file exists already, with content of its own.
        const std::string landed = Landed(run, "src", "a.txt");
        const std::string renamed = landed + "[1-new]";
        const std::string rel = landed.substr(run.Root().size() + 1);
        run.MakeOutside(rel, "old");

        const TKind kind = move ? TKind::Move : TKind::Copy;
        std::unique_ptr<TOperationProgressWindow> window = MakeWindow(kind, run, nullptr);
        QCOMPARE(window->windowTitle(),
                 move ? QStringLiteral("Progress move") : QStringLiteral("Progress copy"));
        QCOMPARE(uitest::UnnamedControls(window.get()), QStringList());
        QCOMPARE(Text(window.get(), "lblCapToProcess"),
                 move ? QStringLiteral("Files to move:") : QStringLiteral("Files to copy:"));
        QVERIFY(Start(kind, run, *window, window->Caller(), r));
        QCOMPARE(window->exec(), int(QDialog::Accepted));

        const bool skip = r == TCollisionRule::Skip;
        QCOMPARE(Text(window.get(), "lblOperation"),
                 move ? QStringLiteral("Moving completed") : QStringLiteral("Copying completed"));
        QCOMPARE(Text(window.get(), "lblToProcess"), QStringLiteral("1 [0 Kb]"));
        QCOMPARE(Text(window.get(), "lblProcessed"), QStringLiteral("1 [0 Kb]"));
        QCOMPARE(Text(window.get(), "lblErrors"), QStringLiteral("0"));
        QCOMPARE(Text(window.get(), "lblProgress"), QStringLiteral("100 %"));
        QVERIFY(Text(window.get(), "lblRemained").endsWith(QStringLiteral("Kb/sec)")));

        QCOMPARE(test::ReadAll(landed),
                 std::string(r == TCollisionRule::Overwrite ? kContent : "old"));
        QCOMPARE(test::Exists(renamed), r == TCollisionRule::AutoRename);
        if (r == TCollisionRule::AutoRename)
            QCOMPARE(test::ReadAll(renamed), std::string(kContent));
        QCOMPARE(test::Exists(run.Work("src/a.txt")), !move || skip);

        const QString log = LogText(window->LogResult().fullPath);
        const char* line = skip ? (move ? "Skip move" : "Skip copy")
                           : r == TCollisionRule::AutoRename
                               ? (move ? "Move and rename" : "Copy and rename")
                               : (move ? "Ok Moving" : "Ok Copying");
        QVERIFY2(log.contains(QLatin1String(line)), qPrintable(log));

        // A skipped file did not fail, yet it was not copied either.
        Tform_OperationInfo info(run.ops.Outcome(), window->LogResult(), nullptr);
        QCOMPARE(info.windowTitle(), move ? QStringLiteral("Moving information")
                                          : QStringLiteral("Copying information"));
        QCOMPARE(Text(&info, "lblSucceeded"),
                 skip ? QStringLiteral("0 [0 bytes]") : QStringLiteral("1 [10 bytes]"));
        QCOMPARE(Text(&info, "lblFailed"),
                 skip ? QStringLiteral("1 [10 bytes]") : QStringLiteral("0 [0 bytes]"));
        QCOMPARE(Text(&info, "lblErrors"), QStringLiteral("0 [0 bytes]"));
    }
};

VDX_UITEST_MAIN(OperationProgressTest)
#include "OperationProgress_test.moc"
