// A whole clean-up through the main window and the real windows: search,
// compare, smart marking with a To Keep folder, a whole group marked by
// hand, Delete with the safety alert and the confirmation, the deletion into
// the (test home's) trash, the summary with its log links, and the views
// afterwards; then a copy through the Copy window.

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTabBar>
#include <QTableView>
#include <QTextEdit>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

#include "engine/VDX_unit_CsvReport.h"
#include "engine/VDX_unit_SearchRun.h"
#include "engine/VDX_unit_Views.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "tests/support/VDX_test_Store.h"
#include "tests/support/VDX_test_TempTree.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_Main.h"
#include "ui/VDX_unit_ResultsArea.h"

using namespace vdx;
using uitest::WhenModal;

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

void Click(QWidget* window, const char* button) {
    auto* b = window->findChild<QPushButton*>(QString::fromLatin1(button));
    QVERIFY2(b, button);
    QVERIFY2(b->isEnabled(), button);
    b->click();
}

// The main window over a tree, searched and compared through its commands.
struct TWindowOnTree {
    test::TTempTree tree;
    std::unique_ptr<TSettings> settings = uitest::LoadedSettings();
    TSearchRun run;
    std::unique_ptr<Tform_Main> window;

    void Open() {
        auto path = std::make_unique<TSearchData>();
        path->SearchPath = ToU16(QString::fromStdString(tree.Root()));
        settings->currentSet.AddOwned(std::move(path));
        window = std::make_unique<Tform_Main>(*settings, run);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        // The scan information's button compares; it shows once more after.
        WhenModal(QStringLiteral("form_ScanInfo"), [](QWidget* info) {
            WhenModal(QStringLiteral("form_ScanInfo"),
                      [](QWidget* again) { Click(again, "btnClose"); });
            Click(info, "btnContentCmp");
        });
        Action("actStartSearch")->trigger();
        QVERIFY(run.Store().Status().m_contentDone);
    }
    QAction* Action(const char* name) const { return window->Action(QString::fromLatin1(name)); }
    TResultsArea* Results() const { return window->Results(); }
    QString Panel(int i) const {
        return window->findChild<QLabel*>(QStringLiteral("StatusBar_Panel%1").arg(i))->text();
    }
};

} // namespace

class OperationsTest : public QObject {
    Q_OBJECT
private slots:
    void SmartMarkDeleteToTheTrashAndTheViewsFollow() {
        TWindowOnTree w;
        // keep/ holds the originals; clean/ a copy of one of them and of a
        // file found nowhere else in keep/; other/ a copy of that file.
        w.tree.File("keep/report.txt", "report body");
        w.tree.File("clean/report.txt", "report body");
        w.tree.File("clean/notes.txt", "notes body");
        w.tree.File("other/notes.txt", "notes body");
        w.tree.File("keep/single.txt", "single");
        w.Open();
        w.Action("actView_SC")->trigger();
        QCOMPARE(w.Results()->View(), kViewSameContent);

        // Smart marking: keep/ goes to To Keep, Set marks.
        const std::string keep = w.tree.Root() + "/keep/";
        WhenModal(QStringLiteral("form_SmartMark"), [&keep](QWidget* window) {
            auto* grid = window->findChild<QTableView*>(QStringLiteral("SG_ToClean"));
            for (int row = 0; row < grid->model()->rowCount(); ++row)
                if (grid->model()->index(row, 1).data().toString().endsWith(
                        QStringLiteral("/keep/")) ||
                    grid->model()->index(row, 0).data().toString().endsWith(
                        QStringLiteral("/keep/"))) {
                    grid->setFocus();
                    grid->setCurrentIndex(grid->model()->index(row, 0));
                    QTest::keyClick(grid, Qt::Key_Space);
                }
            Click(window, "btnToClean_SendToKeep");
            Click(window, "btnOk");
        });
        w.Action("actResAct_SmartMark")->trigger();
        const TScanData& store = w.run.Store();
        // clean/report.txt is marked (its copy in keep/ stays); of the
        // notes pair, wholly in To Clean, one is kept by the rules.
        QCOMPARE(ViewFigures(store, kViewSameContent).m_markedFiles, 2u);
        QCOMPARE(w.Panel(2), QStringLiteral(" 0 Kb in 2 marked file(s)"));

        // The notes group marked whole by hand: Delete must warn.
        const TViewKind view = kViewSameContent;
        // (Ctrl+G needs a file row of the group current; the notes are the
        // 10-byte group.)
        for (std::uint32_t pos = 0; pos < NavigatorCount(store, view); ++pos)
            if (NavCommonSize(store, view, TNavPos{pos}) == 10)
                w.Results()->SelectRow(
                    static_cast<int>(NavHeaderRow(store, view, TNavPos{pos}).Value()));
        w.Action("actResAct_MarkGroup")->trigger();
        QCOMPARE(ViewFigures(store, view).m_markedFiles, 3u);

        bool alerted = false;
        QString verdicts;
        QString summary;
        WhenModal(QStringLiteral("form_Delete"), [&](QWidget* window) {
            WhenModal(QStringLiteral("form_SecurityAlert"), [&](QWidget* alert) {
                alerted = true;
                WhenModal(QStringLiteral("form_DeleteConfirm"), [&](QWidget* confirm) {
                    verdicts = confirm->findChild<QTextEdit*>()->toPlainText();
                    WhenModal(QStringLiteral("form_OperationInfo"), [&](QWidget* info) {
                        for (QLabel* label : info->findChildren<QLabel*>())
                            summary += label->text() + QLatin1Char('\n');
                        Click(info, "btnClose");
                    });
                    Click(confirm, "btnStartDelete");
                });
                Click(alert, "btnDeleteAnyway");
            });
            Click(window, "btnDeleteFiles");
        });
        uitest::TMessageBoxAnswers boxes;
        w.Action("actResAct_Delete")->trigger();
        QVERIFY(alerted);
        QVERIFY2(verdicts.contains(QStringLiteral("Recycle Bin")) ||
                     verdicts.contains(QStringLiteral("trash")) ||
                     verdicts.contains(QStringLiteral("Trash")),
                 qPrintable(verdicts));
        QVERIFY2(summary.contains(QStringLiteral("Full log file was stored into:")),
                 qPrintable(summary));
        QCOMPARE(boxes.Unexpected(), 0);
        // The three files went to the trash; the originals stay.
        QVERIFY(!Exists(w.tree.Path("clean/report.txt")));
        QVERIFY(!Exists(w.tree.Path("clean/notes.txt")));
        QVERIFY(!Exists(w.tree.Path("other/notes.txt")));
        QVERIFY(Exists(w.tree.Path("keep/report.txt")));
        QCOMPARE(QDir(uitest::TestHome() + QStringLiteral("/.local/share/Trash/files"))
                     .entryList(QDir::Files)
                     .size(),
                 3);
        // The views were re-indexed: no group is left in the content view,
        // and the grids, tabs and status bar say what the engine says.
        QCOMPARE(store.GroupCount(view), 0u);
        QCOMPARE(w.Results()->GridModel()->rowCount(), 0);
        QCOMPARE(w.Panel(0), ToQString(StatusPanelText(store, view, 0)));
        QCOMPARE(w.Panel(2), ToQString(StatusPanelText(store, view, 2)));
        auto* tabs = w.window->findChild<QTabBar*>(QStringLiteral("TabControl"));
        QCOMPARE(tabs->tabText(3), QStringLiteral("Same &content [0]"));
        QVERIFY(!w.Action("actResAct_Delete")->isEnabled());
        QCOMPARE(test::MarkCountProblems(store), std::string());
    }

    void CopyThroughTheCopyWindow() {
        TWindowOnTree w;
        w.tree.File("a/x.txt", "same");
        w.tree.File("b/x.txt", "same");
        w.Open();
        w.Action("actView_SC")->trigger();
        w.Action("actResAct_MarkAll")->trigger();
        const QString destination = uitest::TestHome() + QStringLiteral("/copies");
        QVERIFY(QDir().mkpath(destination));
        QString summary;
        WhenModal(QStringLiteral("form_CopyTo"), [&](QWidget* window) {
            window->findChild<QComboBox*>(QStringLiteral("cmbMainFolder"))
                ->setEditText(destination);
            WhenModal(QStringLiteral("form_OperationInfo"), [&](QWidget* info) {
                for (QLabel* label : info->findChildren<QLabel*>())
                    summary += label->text() + QLatin1Char('\n');
                Click(info, "btnClose");
            });
            Click(window, "btnCopyFiles");
        });
        uitest::TMessageBoxAnswers boxes;
        for (int i = 0; i < 4; ++i)
            boxes.Queue(kIdYes);
        w.Action("actResAct_CopyTo")->trigger();
        // Each copy lands below the destination under its own source folder.
        const std::string root = w.tree.Root();
        for (const char* folder : {"/a/x.txt", "/b/x.txt"})
            QVERIFY2(Exists(destination.toStdString() + root + folder), folder);
        // A copy leaves the results as they were.
        QVERIFY(Exists(w.tree.Path("a/x.txt")) && Exists(w.tree.Path("b/x.txt")));
        QCOMPARE(ViewFigures(w.run.Store(), kViewSameContent).m_fileRows, 2u);
        QVERIFY(!summary.isEmpty());
    }
};

VDX_UITEST_MAIN(OperationsTest)
#include "Operations_test.moc"
