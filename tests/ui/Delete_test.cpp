// The Delete window, the safety alert, the alert files window and the
// delete confirmation, on the results of real searches over temporary
// trees: texts and enabling, checks, pattern checks, sorting, and the whole
// sequence up to the user's final yes, with what each step leaves in the
// operation run.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextEdit>
#include <QtTest>
#include <algorithm>
#include <bitset>
#include <sys/mount.h>
#include <unistd.h>

#include "engine/VDX_unit_Helpers.h"
#include "operations/VDX_unit_SafetyAnalysis.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Text.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "tests/ui/support/VDX_uitest_Search.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_AlertFiles.h"
#include "ui/VDX_form_Delete.h"
#include "ui/VDX_form_DeleteConfirm.h"
#include "ui/VDX_unit_OperationModel.h"
#include "ui/VDX_unit_ResultsModel.h"

using namespace vdx;
using vdx::uitest::ClickButton;
using vdx::uitest::Find;
using vdx::uitest::TextOf;
using vdx::uitest::TMessageBoxAnswers;
using vdx::uitest::TSearchedTree;
using vdx::uitest::WhenModal;

namespace {

// Three same-size groups: photo (3 files of 300 bytes), notes (2 of 120),
// report (2 of 77).
void FillTree(const test::TTempTree& tree) {
    tree.FileOfSize("a/photo.jpg", 300, 'p');
    tree.FileOfSize("b/photo.jpg", 300, 'p');
    tree.FileOfSize("c/photo.jpg", 300, 'p');
    tree.FileOfSize("a/notes.txt", 120, 'n');
    tree.FileOfSize("b/notes.txt", 120, 'n');
    tree.FileOfSize("b/report.pdf", 77, 'r');
    tree.FileOfSize("c/REPORT.PDF", 77, 'r');
}

// Every volume has a usable trash without limit: files go there.
TTrashState TrashWithRoom(const TScanDrivesItem&) {
    TTrashState state;
    state.problem = TTrashProblem::kNone;
    state.folder = "/trash";
    return state;
}

// A system volume: no trash at all.
TTrashState NoTrash(const TScanDrivesItem&) {
    TTrashState state;
    state.problem = TTrashProblem::kSystemVolume;
    return state;
}

QPushButton* Button(QWidget* window, const char* name) {
    return Find<QPushButton>(window, QString::fromLatin1(name));
}

// The texts of one column, top to bottom.
QStringList ColumnTexts(TOperationGrid* grid, std::int32_t id) {
    QStringList texts;
    const TOperationModel* model = grid->Model();
    const int column = model->ColumnOf(id);
    for (int row = 0; row < model->rowCount(); ++row)
        texts << model->index(row, column).data().toString();
    return texts;
}

// The rows' paths relative to root, "+" in front of checked ones.
QStringList Rows(TOperationGrid* grid, const std::string& root) {
    QStringList rows;
    const TOperationModel* model = grid->Model();
    const int mark = model->ColumnOf(kColMark);
    for (int row = 0; row < model->rowCount(); ++row) {
        QString path = ToQString(model->FullPath(row)).mid(static_cast<int>(root.size()) + 1);
        if (mark >= 0 && model->index(row, mark).data(Qt::CheckStateRole).toInt() == Qt::Checked)
            path.prepend(QLatin1Char('+'));
        rows << path;
    }
    return rows;
}

void ClickCheck(TOperationGrid* grid, int row) {
    const QModelIndex index = grid->Model()->index(row, grid->Model()->ColumnOf(kColMark));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(index).center());
}

// The run as a cancelled sequence must leave it.
void ExpectUnconfigured(TOperationRun& run) {
    QVERIFY(!run.DeleteDirectly());
    QVERIFY(run.PermanentVolumes().none());
    QVERIFY(!run.AllowWholeGroups());
}

// Something a previous confirmation could have left.
void Dirty(TOperationRun& run) {
    run.SetDeleteDirectly(true);
    run.SetPermanentVolumes(std::bitset<kMaxVolumes>().set());
    run.SetAllowWholeGroups(true);
}

} // namespace

class DeleteTest : public QObject {
    Q_OBJECT
private slots:
    void init() {
        m_settings.ResetToDefaults();
        m_searched = std::make_unique<TSearchedTree>();
        FillTree(m_searched->Tree());
        QVERIFY(m_searched->Search());
    }

    void TextsFollowTheListAndTheDirectChoice() {
        QVERIFY(m_searched->Mark(kViewSameSize, {"a/photo.jpg", "b/photo.jpg", "a/notes.txt"}));
        TOperationRun& ops = m_searched->Ops();
        QCOMPARE(ops.BuildList(kViewSameSize), 0);
        Tform_Delete w(nullptr, m_settings, ops, TrashWithRoom);
        w.show();
        QCOMPARE(w.windowTitle(), QStringLiteral("Delete files from view 'Same size'"));
        QCOMPARE(w.property(kHelpContextProperty).toInt(), 19);
        QCOMPARE(TextOf(&w, "gbxFileList"),
                 QStringLiteral(" Files to delete: 3 file(s), total size 720 bytes"));
        QCOMPARE(TextOf(&w, "lblView"), QStringLiteral("Same size"));
        QCOMPARE(TextOf(&w, "lblChecked"), QStringLiteral("0 [0 bytes] of 3 [720 bytes]"));
        QCOMPARE(TextOf(&w, "lblFilesToDelete"), QStringLiteral("3 [720 bytes] file(s)"));
        QCOMPARE(TextOf(&w, "lbl_Tip"), QStringLiteral("Press the button <Delete files> to delete "
                                                       "all of 3 [720 bytes] file(s) into Recycle "
                                                       "Bin"));
        QCOMPARE(w.focusWidget(), w.Grid());
        QVERIFY(Button(&w, "btnDeleteFiles")->isDefault());
        QCOMPARE(uitest::UnnamedControls(&w), QStringList());
        // The hint of a row: folder, quoted name, size and date, shown as
        // plain text whatever the name holds.
        const std::int32_t notes = m_searched->FileOf("a/notes.txt");
        const int row = w.Grid()->Model()->RowOfFile(notes);
        QCOMPARE(w.Grid()->Model()->HintText(row),
                 ToQString(DecodeFileName(m_searched->Root() + "/a/")) +
                     QStringLiteral("\n'notes.txt'\n120 bytes ") +
                     ToQString(FormatFileTime(
                         m_searched->Store().FileLastWrite(static_cast<std::uint32_t>(notes)))));
        QVERIFY(PlainToolTip(QStringLiteral("<b>x</b>\n  y"))
                    .contains(QStringLiteral("&lt;b&gt;x&lt;/b&gt;<br>  y")));

        // The direct choice switches the tip line at once, into red.
        auto* direct = Find<QCheckBox>(&w, QStringLiteral("chkDeleteDirectly"));
        QVERIFY(!direct->isChecked());
        auto* tip = Find<QLabel>(&w, QStringLiteral("lbl_Tip"));
        const QColor normal = tip->palette().color(QPalette::WindowText);
        direct->click();
        QCOMPARE(tip->text(), QStringLiteral("Press the button <Delete files> to delete all of 3 "
                                             "[720 bytes] file(s) directly (unrecoverable)"));
        QCOMPARE(tip->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        direct->click();
        QCOMPARE(tip->palette().color(QPalette::WindowText), normal);

        // The setting gives the box its first state.
        m_settings.bDeleteDirectly = true;
        Tform_Delete again(nullptr, m_settings, ops, TrashWithRoom);
        QVERIFY(Find<QCheckBox>(&again, QStringLiteral("chkDeleteDirectly"))->isChecked());
    }

    void ChecksFollowClicksSpaceAndTheListControls() {
        QVERIFY(m_searched->Mark(kViewSameSize, {"a/photo.jpg", "b/photo.jpg", "a/notes.txt"}));
        TOperationRun& ops = m_searched->Ops();
        QCOMPARE(ops.BuildList(kViewSameSize), 0);
        Tform_Delete w(nullptr, m_settings, ops, TrashWithRoom);
        w.show();
        TOperationGrid* grid = w.Grid();
        QPushButton* exclude = Button(&w, "btnExclude");
        QVERIFY(!exclude->isEnabled());

        // Sorted by name: notes first, then the two photos by folder.
        QCOMPARE(Rows(grid, m_searched->Root()),
                 (QStringList{"a/notes.txt", "a/photo.jpg", "b/photo.jpg"}));
        ClickCheck(grid, 1);
        QCOMPARE(TextOf(&w, "lblChecked"), QStringLiteral("1 [300 bytes] of 3 [720 bytes]"));
        QVERIFY(exclude->isEnabled());
        // Space toggles the current row; a double click on a check box is a
        // second toggle, not an open.
        grid->SelectRow(2);
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(Rows(grid, m_searched->Root()),
                 (QStringList{"a/notes.txt", "+a/photo.jpg", "+b/photo.jpg"}));
        const QModelIndex first = grid->Model()->index(0, grid->Model()->ColumnOf(kColMark));
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(first).center());
        QCOMPARE(Rows(grid, m_searched->Root()),
                 (QStringList{"a/notes.txt", "+a/photo.jpg", "+b/photo.jpg"}));

        // Check/Uncheck all: all, then none.
        ClickButton(&w, "btnCheckAll");
        QCOMPARE(TextOf(&w, "lblChecked"), QStringLiteral("3 [720 bytes] of 3 [720 bytes]"));
        ClickButton(&w, "btnCheckAll");
        QCOMPARE(TextOf(&w, "lblChecked"), QStringLiteral("0 [0 bytes] of 3 [720 bytes]"));
        QVERIFY(!exclude->isEnabled());

        // Excluding drops the checked rows and updates every figure.
        ClickCheck(grid, 0);
        ClickButton(&w, "btnExclude");
        QCOMPARE(Rows(grid, m_searched->Root()), (QStringList{"a/photo.jpg", "b/photo.jpg"}));
        QCOMPARE(TextOf(&w, "gbxFileList"),
                 QStringLiteral(" Files to delete: 2 file(s), total size 600 bytes"));
        QCOMPARE(TextOf(&w, "lblFilesToDelete"), QStringLiteral("2 [600 bytes] file(s)"));

        // Excluding every row leaves only Cancel, Help and the column
        // commands.
        ClickButton(&w, "btnCheckAll");
        ClickButton(&w, "btnExclude");
        QCOMPARE(grid->Model()->rowCount(), 0);
        for (const char* name : {"btnDeleteFiles", "btnExclude", "btnCheckAll", "btnOpenFile",
                                 "btnCheckPath", "btnCheckName"})
            QVERIFY2(!Button(&w, name)->isEnabled(), name);
        for (const char* name : {"btnCancel", "btnHelp", "btnColumns"})
            QVERIFY2(Button(&w, name)->isEnabled(), name);
        for (const char* name : {"actDeleteFiles", "actCheckAll", "actExploreFolder", "actOpenFile",
                                 "actFileProperties"})
            QVERIFY2(!w.findChild<QAction*>(QString::fromLatin1(name))->isEnabled(), name);
        QVERIFY(w.findChild<QAction*>(QStringLiteral("actAdjustColumns"))->isEnabled());
        Find<QComboBox>(&w, QStringLiteral("cmbPattern"))->setEditText(QStringLiteral("photo"));
        QVERIFY(!Button(&w, "btnCheckName")->isEnabled());
    }

    void EnterInTheGridOpensTheCurrentFile() {
        QVERIFY(m_searched->Mark(kViewSameSize, {"a/photo.jpg", "b/photo.jpg"}));
        TOperationRun& ops = m_searched->Ops();
        QCOMPARE(ops.BuildList(kViewSameSize), 0);
        Tform_Delete w(nullptr, m_settings, ops, TrashWithRoom);
        w.show();
        // Gone since the search: the shell reports it, and nothing else
        // happens.
        const std::string gone = m_searched->Tree().Path("b/photo.jpg");
        QCOMPARE(::unlink(gone.c_str()), 0);
        w.Grid()->SelectRow(1);
        TMessageBoxAnswers answers;
        answers.Queue(kIdOk);
        QTest::keyClick(w.Grid(), Qt::Key_Return);
        QCOMPARE(answers.Shown().size(), std::size_t{1});
        QCOMPARE(answers.Shown().front().caption, QStringLiteral("File open failed"));
        QCOMPARE(answers.LastText(),
                 ToQString(SystemErrorText(ENOENT)) + QStringLiteral("\n\n") +
                     ToQString(DecodeFileName(m_searched->Root() + "/b/photo.jpg")) +
                     QStringLiteral("\n\nThe specified file was not found."));
        QCOMPARE(w.result(), int(QDialog::Rejected));
        QVERIFY(!ops.DeleteDirectly());
    }

    void PatternChecksReplaceEveryCheckAndKeepAHistory_data() {
        QTest::addColumn<QString>("pattern");
        QTest::addColumn<bool>("byPath");
        QTest::addColumn<QStringList>("rows");
        QTest::newRow("name, any case")
            << "PHOTO" << false
            << QStringList{"a/notes.txt", "+a/photo.jpg", "+b/photo.jpg", "b/report.pdf"};
        QTest::newRow("path") << "/b/" << true
                              << QStringList{"a/notes.txt", "a/photo.jpg", "+b/photo.jpg",
                                             "+b/report.pdf"};
        QTest::newRow("name does not look at the path")
            << "/b/" << false
            << QStringList{"a/notes.txt", "a/photo.jpg", "b/photo.jpg", "b/report.pdf"};
        QTest::newRow("found nowhere")
            << "zzz" << false
            << QStringList{"a/notes.txt", "a/photo.jpg", "b/photo.jpg", "b/report.pdf"};
    }

    void PatternChecksReplaceEveryCheckAndKeepAHistory() {
        QFETCH(QString, pattern);
        QFETCH(bool, byPath);
        QFETCH(QStringList, rows);
        QVERIFY(m_searched->Mark(kViewSameSize,
                                 {"a/photo.jpg", "b/photo.jpg", "a/notes.txt", "b/report.pdf"}));
        TOperationRun& ops = m_searched->Ops();
        QCOMPARE(ops.BuildList(kViewSameSize), 0);
        m_settings.AddToHistory(m_settings.deletePatternHistory, u"older");
        m_settings.AddToHistory(m_settings.deletePatternHistory, ToU16(pattern.toLower()));
        Tform_Delete w(nullptr, m_settings, ops, TrashWithRoom);
        auto* combo = Find<QComboBox>(&w, QStringLiteral("cmbPattern"));
        QCOMPARE(combo->currentText(), pattern.toLower());
        // Every row checked first: the pattern replaces, it does not add.
        ClickCheck(w.Grid(), 0);
        combo->setEditText(QStringLiteral("   "));
        QVERIFY(!Button(&w, "btnCheckPath")->isEnabled());
        QVERIFY(!Button(&w, "btnCheckName")->isEnabled());
        combo->setEditText(QStringLiteral("  ") + pattern + QStringLiteral(" "));
        ClickButton(&w, byPath ? "btnCheckPath" : "btnCheckName");
        QCOMPARE(Rows(w.Grid(), m_searched->Root()), rows);
        // The trimmed pattern heads the history once, whatever its case.
        QCOMPARE(m_settings.deletePatternHistory.Count(), std::size_t{2});
        QCOMPARE(ToQString(m_settings.deletePatternHistory.Text(0)), pattern);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->itemText(1), QStringLiteral("older"));
    }

    void HeaderClicksSortAndReverseButNotByAttr() {
        QVERIFY(m_searched->Mark(kViewSameSize,
                                 {"a/photo.jpg", "c/photo.jpg", "a/notes.txt", "c/REPORT.PDF"}));
        TOperationRun& ops = m_searched->Ops();
        QCOMPARE(ops.BuildList(kViewSameSize), 0);
        Tform_Delete w(nullptr, m_settings, ops, TrashWithRoom);
        w.show();
        TOperationGrid* grid = w.Grid();
        QHeaderView* header = grid->horizontalHeader();
        const TOperationModel* model = grid->Model();
        auto clickHeader = [&](std::int32_t id) {
            const int column = model->ColumnOf(id);
            QTest::mouseClick(
                header->viewport(), Qt::LeftButton, {},
                QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
        };
        const QStringList byName{"a/notes.txt", "a/photo.jpg", "c/photo.jpg", "c/REPORT.PDF"};
        QCOMPARE(Rows(grid, m_searched->Root()), byName);
        QCOMPARE(header->sortIndicatorSection(), model->ColumnOf(kColName));

        // The sort column again reverses; twice returns.
        clickHeader(kColName);
        QStringList reversed = byName;
        std::reverse(reversed.begin(), reversed.end());
        QCOMPARE(Rows(grid, m_searched->Root()), reversed);
        QCOMPARE(header->sortIndicatorOrder(), Qt::DescendingOrder);
        clickHeader(kColName);
        QCOMPARE(Rows(grid, m_searched->Root()), byName);

        // Attr does not sort, and the indicator stays where the rows are
        // sorted.
        clickHeader(kColAttr);
        QCOMPARE(Rows(grid, m_searched->Root()), byName);
        QCOMPARE(header->sortIndicatorSection(), model->ColumnOf(kColName));
        QCOMPARE(header->sortIndicatorOrder(), Qt::AscendingOrder);

        // Another column keeps the direction; equal sizes go by name.
        clickHeader(kColSize);
        QCOMPARE(ColumnTexts(grid, kColSize), (QStringList{"77", "120", "300", "300"}));
        QCOMPARE(m_settings.Columns(TColumnLayout::Delete).sortColumn, kColSize);
        // M puts the checked rows first.
        ClickCheck(grid, 2);
        clickHeader(kColMark);
        QCOMPARE(Rows(grid, m_searched->Root()).first(), QStringLiteral("+a/photo.jpg"));
        // Sort Descending from the menu keeps the column.
        w.findChild<QAction*>(QStringLiteral("actSortDescending"))->trigger();
        QCOMPARE(Rows(grid, m_searched->Root()).last(), QStringLiteral("+a/photo.jpg"));
        QVERIFY(w.findChild<QAction*>(QStringLiteral("actSortDescending"))->isChecked());
    }

    void ColumnsFitTheWidthInTheirProportions() {
        // Captions need 20 each; the Name, Ext and Path surplus is shared
        // 8 : 1 : 20, and the rounding rest goes to Path.
        const std::vector<TColumnNeed> needs{
            {kColMark, 20}, {kColName, 20}, {kColExt, 20}, {kColPath, 20}, {kColSize, 40}};
        QCOMPARE(FitColumnWidths(needs, 450), (std::vector<int>{20, 111, 31, 248, 40}));
        // Without Path the rest goes to Name.
        const std::vector<TColumnNeed> noPath{{kColName, 20}, {kColExt, 20}, {kColSize, 40}};
        QCOMPARE(FitColumnWidths(noPath, 180), (std::vector<int>{109, 31, 40}));
        // Too narrow: the three share what is left equally.
        QCOMPARE(FitColumnWidths(needs, 120), (std::vector<int>{20, 20, 20, 20, 40}));
        QCOMPARE(FitColumnWidths(needs, 90), (std::vector<int>{20, 10, 10, 10, 40}));
    }

    void CheckedRowsAreAskedAboutFirst() {
        QVERIFY(m_searched->Mark(kViewSameSize, {"a/photo.jpg", "b/photo.jpg"}));
        TOperationRun& ops = m_searched->Ops();
        Dirty(ops);
        TMessageBoxAnswers answers;
        answers.Queue(kIdNo);
        bool confirmShown = false;
        WhenModal(QStringLiteral("form_Delete"), [&](QWidget* w) {
            auto* window = static_cast<Tform_Delete*>(w);
            ClickCheck(window->Grid(), 0);
            WhenModal(
                QStringLiteral("form_DeleteConfirm"),
                [&](QWidget* c) {
                    confirmShown = true;
                    static_cast<QDialog*>(c)->reject();
                },
                300);
            ClickButton(w, "btnDeleteFiles");
            QCOMPARE(answers.Shown().size(), std::size_t{1});
            const TMessageBoxRequest& box = answers.Shown().front();
            QCOMPARE(box.caption, QStringLiteral("Confirm delete excluded files"));
            QCOMPARE(box.text,
                     QStringLiteral("You have selected 1 file(s) to exclude. Are you sure you "
                                    "want to delete these files as well?\n\nHint: to exclude the "
                                    "files from list click the button <Exclude checked files "
                                    "from list>"));
            QCOMPARE(box.defaultButton, 1);
            QVERIFY(w->isVisible());
            QCOMPARE(TextOf(w, "lblChecked"), QStringLiteral("1 [300 bytes] of 2 [600 bytes]"));
            static_cast<QDialog*>(w)->reject();
        });
        QVERIFY(!ExecuteDelete(nullptr, m_settings, ops, kViewSameSize, TrashWithRoom));
        QTest::qWait(350);
        QVERIFY(!confirmShown);
        ExpectUnconfigured(ops);
    }

    // Each way out of the sequence before the final yes, and the yes.
    void EveryCancelLeavesTheRunUnconfigured_data() {
        QTest::addColumn<bool>("wholeGroup");
        QTest::addColumn<QString>("cancelAt");
        QTest::newRow("Delete window") << false << "form_Delete";
        QTest::newRow("alert") << true << "form_SecurityAlert";
        QTest::newRow("confirmation") << false << "form_DeleteConfirm";
        QTest::newRow("confirmation after the alert") << true << "form_DeleteConfirm";
        QTest::newRow("confirmed") << false << "";
        QTest::newRow("confirmed after the alert") << true << "";
    }

    void EveryCancelLeavesTheRunUnconfigured() {
        QFETCH(bool, wholeGroup);
        QFETCH(QString, cancelAt);
        std::vector<std::string> marked{"a/photo.jpg", "b/photo.jpg", "a/notes.txt"};
        if (wholeGroup)
            marked.push_back("b/notes.txt");
        QVERIFY(m_searched->Mark(kViewSameSize, marked));
        TOperationRun& ops = m_searched->Ops();
        Dirty(ops);
        QStringList seen;
        // Watches only for the windows that will come, so that no watcher
        // outlives this row.
        auto confirm = [&] {
            WhenModal(QStringLiteral("form_DeleteConfirm"), [&](QWidget* c) {
                seen << c->objectName();
                ClickButton(c, cancelAt == c->objectName() ? "btnCancel" : "btnStartDelete");
            });
        };
        WhenModal(QStringLiteral("form_Delete"), [&](QWidget* w) {
            seen << w->objectName();
            if (cancelAt == w->objectName()) {
                QTest::keyClick(w, Qt::Key_Escape);
                return;
            }
            if (wholeGroup) {
                WhenModal(QStringLiteral("form_SecurityAlert"), [&](QWidget* a) {
                    seen << a->objectName();
                    if (cancelAt == a->objectName()) {
                        ClickButton(a, "btnCancel");
                        return;
                    }
                    confirm();
                    ClickButton(a, "btnDeleteAnyway");
                });
            } else {
                confirm();
            }
            ClickButton(w, "btnDeleteFiles");
            // A cancel after the window leaves the window open.
            if (w->isVisible())
                static_cast<QDialog*>(w)->reject();
        });
        const bool confirmed =
            ExecuteDelete(nullptr, m_settings, ops, kViewSameSize, TrashWithRoom);
        QStringList expected{"form_Delete"};
        if (cancelAt != QLatin1String("form_Delete")) {
            if (wholeGroup)
                expected << "form_SecurityAlert";
            if (cancelAt != QLatin1String("form_SecurityAlert"))
                expected << "form_DeleteConfirm";
        }
        QCOMPARE(seen, expected);
        QCOMPARE(confirmed, cancelAt.isEmpty());
        if (!confirmed) {
            ExpectUnconfigured(ops);
            return;
        }
        // Every volume had a trash with room: nothing may go for good.
        QVERIFY(!ops.DeleteDirectly());
        QVERIFY(ops.PermanentVolumes().none());
        QCOMPARE(ops.AllowWholeGroups(), wholeGroup);
    }

    void AlertShowsTheFilesOfTheWholeGroups() {
        QVERIFY(m_searched->Mark(kViewSameSize, {"a/photo.jpg", "a/notes.txt", "b/notes.txt",
                                                 "b/report.pdf", "c/REPORT.PDF"}));
        TOperationRun& ops = m_searched->Ops();
        QStringList files;
        QString caption;
        bool backAtAlert = false;
        WhenModal(QStringLiteral("form_Delete"), [&](QWidget* w) {
            WhenModal(QStringLiteral("form_SecurityAlert"), [&](QWidget* a) {
                QCOMPARE(a->windowTitle(), QStringLiteral("Security alert"));
                QCOMPARE(a->property(kHelpContextProperty).toInt(), 20);
                QCOMPARE(TextOf(a, "lblInfo"),
                         QStringLiteral("In 2 of 3 groups of duplicates you are going to delete "
                                        "ALL files (total 4 files)."));
                QVERIFY(TextOf(a, "lblWarning").contains(QStringLiteral("as \"original\" and")));
                QVERIFY(Button(a, "btnShowFiles")->isDefault());
                QCOMPARE(a->focusWidget(), Button(a, "btnShowFiles"));
                QCOMPARE(uitest::UnnamedControls(a), QStringList());
                WhenModal(QStringLiteral("form_AlertFiles"), [&](QWidget* f) {
                    auto* window = static_cast<Tform_AlertFiles*>(f);
                    caption = TextOf(f, "gbxAlertFiles");
                    const TOperationModel* model = window->Grid()->Model();
                    QCOMPARE(model->ColumnOf(kColMark), -1);
                    QVERIFY(model->ColumnOf(kColGroup) >= 0);
                    files = Rows(window->Grid(), m_searched->Root());
                    QCOMPARE(f->property(kHelpContextProperty).toInt(), 50);
                    QCOMPARE(uitest::UnnamedControls(f), QStringList());
                    QTest::keyClick(f, Qt::Key_Escape);
                });
                // Enter presses "Show files"; the alert stays afterwards.
                QTest::keyClick(a, Qt::Key_Return);
                backAtAlert = a->isVisible();
                ClickButton(a, "btnCancel");
            });
            ClickButton(w, "btnDeleteFiles");
            static_cast<QDialog*>(w)->reject();
        });
        QVERIFY(!ExecuteDelete(nullptr, m_settings, ops, kViewSameSize, TrashWithRoom));
        QVERIFY(backAtAlert);
        QCOMPARE(caption,
                 QStringLiteral(" List of alerted files: 4 file(s), total size 394 bytes"));
        QCOMPARE(files,
                 (QStringList{"a/notes.txt", "b/notes.txt", "b/report.pdf", "c/REPORT.PDF"}));
    }

    void ConfirmationTextsAndItsDefaultButton_data() {
        QTest::addColumn<bool>("directly");
        QTest::addColumn<bool>("trash");
        QTest::addColumn<QString>("verdict");
        QTest::addColumn<bool>("permanent");
        QTest::newRow("trash with room") << false << true
                                         << "Deleted files would be send into Recycle Bin. You "
                                            "will be able to recover deleted files later."
                                         << false;
        QTest::newRow("no trash") << false << false << "Files will be deleted permanently." << true;
        QTest::newRow("directly") << true << true
                                  << "You do not move files to the Recycle Bin (remove "
                                     "directly). Deleted files will be unrecoverable."
                                  << true;
    }

    void ConfirmationTextsAndItsDefaultButton() {
        QFETCH(bool, directly);
        QFETCH(bool, trash);
        QFETCH(QString, verdict);
        QFETCH(bool, permanent);
        QVERIFY(m_searched->Mark(kViewSameSize, {"a/photo.jpg", "b/photo.jpg"}));
        TOperationRun& ops = m_searched->Ops();
        m_settings.bDeleteDirectly = directly;
        QString document;
        WhenModal(QStringLiteral("form_Delete"), [&](QWidget* w) {
            WhenModal(QStringLiteral("form_DeleteConfirm"), [&](QWidget* c) {
                QCOMPARE(c->windowTitle(), QStringLiteral("Confirm multiple file delete"));
                QCOMPARE(c->property(kHelpContextProperty).toInt(), 21);
                QCOMPARE(TextOf(c, "lblInfo"),
                         QStringLiteral("Are you sure you want to delete whole list of 2 file(s) "
                                        "which contains 600 bytes?"));
                QCOMPARE(TextOf(c, "gbxDrives"),
                         QStringLiteral(" List contains a drive from which you delete files "));
                document = Find<QTextEdit>(c, QStringLiteral("RichEdit"))->toPlainText();
                QVERIFY(Button(c, "btnCancel")->isDefault());
                QCOMPARE(uitest::UnnamedControls(c), QStringList());
                // Enter cancels; the Delete window stays open.
                QTest::keyClick(c, Qt::Key_Return);
            });
            ClickButton(w, "btnDeleteFiles");
            QVERIFY(w->isVisible());
            WhenModal(QStringLiteral("form_DeleteConfirm"),
                      [&](QWidget* c) { ClickButton(c, "btnStartDelete"); });
            ClickButton(w, "btnDeleteFiles");
        });
        QVERIFY(ExecuteDelete(nullptr, m_settings, ops, kViewSameSize,
                              trash ? TTrashQuery(TrashWithRoom) : TTrashQuery(NoTrash)));
        QVERIFY(document.contains(verdict));
        QCOMPARE(ops.DeleteDirectly(), directly);
        QCOMPARE(ops.PermanentVolumes().any(), permanent);
        if (permanent)
            QVERIFY(ops.PermanentVolumes().test(m_searched->Store().FileVolume(
                static_cast<std::uint32_t>(m_searched->FileOf("a/photo.jpg")))));
    }

    // A tmpfs mounted inside the searched folder is a volume of its own:
    // the confirmation judges it apart, and only its verdict may let its
    // files go for good.
    void ConfirmationJudgesEveryMountOnItsOwn() {
        m_searched = std::make_unique<TSearchedTree>();
        const test::TTempTree& tree = m_searched->Tree();
        tree.Dir("ram");
        if (::mount("none", tree.Path("ram").c_str(), "tmpfs", 0, "size=1m") != 0)
            QSKIP("cannot mount a tmpfs here");
        struct TUnmount {
            std::string path;
            ~TUnmount() { ::umount2(path.c_str(), MNT_DETACH); }
        } unmount{tree.Path("ram")};
        tree.FileOfSize("disk/photo.jpg", 300, 'p');
        tree.FileOfSize("ram/photo.jpg", 300, 'p');
        tree.FileOfSize("ram/keep.jpg", 300, 'p');
        QVERIFY(m_searched->Search());
        QVERIFY(m_searched->Mark(kViewSameSize, {"disk/photo.jpg", "ram/photo.jpg"}));
        TOperationRun& ops = m_searched->Ops();
        const auto ramVolume = m_searched->Store().FileVolume(
            static_cast<std::uint32_t>(m_searched->FileOf("ram/photo.jpg")));
        const auto diskVolume = m_searched->Store().FileVolume(
            static_cast<std::uint32_t>(m_searched->FileOf("disk/photo.jpg")));
        QVERIFY(ramVolume != diskVolume);

        QString caption;
        QString document;
        WhenModal(QStringLiteral("form_Delete"), [&](QWidget* w) {
            WhenModal(QStringLiteral("form_DeleteConfirm"), [&](QWidget* c) {
                caption = TextOf(c, "gbxDrives");
                document = Find<QTextEdit>(c, QStringLiteral("RichEdit"))->toPlainText();
                ClickButton(c, "btnStartDelete");
            });
            ClickButton(w, "btnDeleteFiles");
        });
        // The real trash of each volume: the system's answer decides.
        QVERIFY(ExecuteDelete(nullptr, m_settings, ops, kViewSameSize));
        QCOMPARE(caption, QStringLiteral(" List contains 2 drives from which you delete files "));
        const QString ramTitle =
            QStringLiteral("Drive ") + ToQString(DecodeFileName(m_searched->Root() + "/ram"));
        QVERIFY2(document.contains(ramTitle + QStringLiteral(" [] (tmpfs, serial ")),
                 qPrintable(document));
        const QString ramSection = document.mid(document.indexOf(ramTitle));
        QVERIFY(ramSection.contains(QStringLiteral("1 files (total 300 bytes) are selected")));
        QVERIFY(ramSection.contains(QStringLiteral("Files will be deleted permanently.")));
        QVERIFY(ops.PermanentVolumes().test(ramVolume));
        // The folder around the mount has its own verdict, whatever it is.
        QCOMPARE(document.count(QStringLiteral("Drive ")), 2);
        TSafetyAnalysis analysis(ops.Drives());
        ops.AnalyseSafety(analysis);
        for (std::size_t i = 0; i < analysis.ItemCount(); ++i)
            if (analysis.Item(i).volume == diskVolume)
                QCOMPARE(ops.PermanentVolumes().test(diskVolume), analysis.Item(i).permanent);
    }

    void VerdictDocumentFormatsEachVolume() {
        TScanDrivesData drives;
        TScanDrivesItem fixed;
        fixed.root = u"/data/";
        fixed.label = u"my {label}\\";
        fixed.fileSystem = u"ext4";
        fixed.serial = 42;
        fixed.driveType = 3;
        TScanDrivesItem ram = fixed;
        ram.root = u"/run/ram/";
        ram.label = u"";
        ram.fileSystem = u"tmpfs";
        ram.driveType = 6;
        const auto fixedIndex = drives.Add(fixed);
        const auto ramIndex = drives.Add(ram);
        TSafetyAnalysis analysis(drives, [](const TScanDrivesItem& item) {
            return item.driveType == 6 ? NoTrash(item) : TrashWithRoom(item);
        });
        analysis.ResetSelection();
        analysis.AddFile(ramIndex, 1000);
        analysis.AddFile(fixedIndex, 1'500'000);
        analysis.AddFile(fixedIndex, 1);
        analysis.Analyse(false);
        QTextDocument document;
        QFont font = QApplication::font();
        BuildVerdictDocument(document, font, analysis, TUnjudgedFiles{}, false);

        QStringList lines;
        for (QTextBlock block = document.begin(); block.isValid(); block = block.next())
            lines << block.text();
        QCOMPARE(lines, (QStringList{
                            " ", "Drive /data [my {label}\\] (ext4, serial 42) is a fixed drive",
                            "  2 files (total 1,500,001 bytes) are selected to delete from "
                            "the drive",
                            "  Deleted files would be send into Recycle Bin. You will be able "
                            "to recover deleted files later.",
                            "", "Drive /run/ram [] (tmpfs, serial 42) is a ramdisk",
                            "  1 files (total 1,000 bytes) are selected to delete from the "
                            "drive",
                            "  Files will be deleted permanently.",
                            "  Move files into temporary folder instead of delete them.", "", ""}));

        // The title alone is bold; the verdicts are green and red.
        auto format = [&](int line, const QString& text) {
            const QTextBlock block = document.findBlockByNumber(line);
            for (auto it = block.begin(); !it.atEnd(); ++it)
                if (it.fragment().text().contains(text))
                    return it.fragment().charFormat();
            return QTextCharFormat();
        };
        QCOMPARE(format(1, QStringLiteral("Drive /data")).fontWeight(), int(QFont::Bold));
        QVERIFY(format(1, QStringLiteral("Drive /data")).fontWeight() !=
                format(1, QStringLiteral("[my")).fontWeight());
        QCOMPARE(format(3, QStringLiteral("Deleted")).foreground().color(), QColor(0, 128, 0));
        QCOMPARE(format(7, QStringLiteral("Files will")).foreground().color(), QColor(255, 0, 0));
        QCOMPARE(format(8, QStringLiteral("Move files")).foreground().style(), Qt::NoBrush);

        // Files on no volume of the table get a section that says what
        // becomes of them.
        BuildVerdictDocument(document, font, analysis, TUnjudgedFiles{2, 10}, true);
        const QString text = document.toPlainText();
        QVERIFY(text.contains(QStringLiteral("Files on no known volume\n  2 files (total 10 "
                                             "bytes)")));
        QVERIFY(text.contains(QStringLiteral("They will not be deleted.")));
    }

private:
    TSettings m_settings;
    std::unique_ptr<TSearchedTree> m_searched;
};

VDX_UITEST_MAIN(DeleteTest)
#include "Delete_test.moc"
