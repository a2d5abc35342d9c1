// The remove-empty window's rules, the folder tree it fills its lists from
// (lazy loading, the selection states, mouse and keys), and the remover's
// progress window over real temporary trees.

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QtTest>
#include <algorithm>
#include <string>
#include <vector>

#include "persistence/VDX_unit_Settings.h"
#include "platform/VDX_unit_Text.h"
#include "platform/qt/VDX_unit_FolderBrowser.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "tests/support/VDX_test_Files.h"
#include "tests/support/VDX_test_TempTree.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_FilterTree.h"
#include "ui/VDX_form_RemoveEmpty.h"
#include "ui/VDX_form_RemoveEmptyProgress.h"
#include "ui/VDX_unit_FolderTreeModel.h"
#include "ui/VDX_unit_LinkLabel.h"

using namespace vdx;
using vdx::uitest::Find;

namespace {

std::u16string U(const std::string& bytes) {
    return DecodeFileName(bytes);
}

QStringList Entries(const TStrList& list) {
    QStringList out;
    for (const TStrItem& item : list)
        out << ToQString(item.text);
    return out;
}

QStringList Shown(QWidget* window, const char* listName) {
    QStringList out;
    if (auto* list = Find<QListWidget>(window, QString::fromLatin1(listName)))
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
    return out;
}

QStringList Names(const TFolderTreeModel& model, const QModelIndex& parent) {
    QStringList out;
    for (int row = 0; row < model.rowCount(parent); ++row)
        out << model.index(row, 0, parent).data().toString();
    return out;
}

QStringList Selected(const TFolderTreeModel& model, const std::string& root) {
    QStringList out;
    for (const std::u16string& path : model.SelectedPaths()) {
        const QString full = ToQString(path);
        out << (full.size() > int(root.size()) ? full.mid(int(root.size()) + 1)
                                               : QStringLiteral("<root>"));
    }
    return out;
}

void Click(QWidget* window, const char* button) {
    QTest::mouseClick(Find<QPushButton>(window, QString::fromLatin1(button)), Qt::LeftButton);
}

// Opens the holding caller again however the action it guards ends.
struct TOpenAtEnd {
    uitest::THoldingCaller& holder;
    ~TOpenAtEnd() { holder.Open(); }
};

} // namespace

class RemoveEmptyTest : public QObject {
    Q_OBJECT
private slots:
    void StartFolderIsChecked_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("caption");
        const QString missed = QStringLiteral(
            "Please enter a main folder for scan.\nClick <Browse> button to select one.");
        const QString invalid = QStringLiteral(
            "The folder you typed does not exist:\n\n%1\n\nPlease enter a main folder for scan. "
            "Click <Browse> button to select one.");
        const QString missedCaption = QStringLiteral("Warning: missed field");
        const QString invalidCaption = QStringLiteral("Invalid folder path");
        QTest::newRow("empty") << QString() << missed << missedCaption;
        QTest::newRow("blanks") << QStringLiteral("   ") << missed << missedCaption;
        QTest::newRow("missing folder")
            << QStringLiteral(" /no/such/folder ") << invalid.arg(QStringLiteral("/no/such/folder"))
            << invalidCaption;
        // A relative path would name another folder for the remover.
        QTest::newRow("relative path")
            << QStringLiteral("tmp") << invalid.arg(QStringLiteral("tmp")) << invalidCaption;
        QTest::newRow("expanded first")
            << QStringLiteral("%VDX_TEST_FOLDER%/gone")
            << invalid.arg(QStringLiteral("/vdx-test/gone")) << invalidCaption;
    }
    void StartFolderIsChecked() {
        QFETCH(QString, typed);
        QFETCH(QString, text);
        QFETCH(QString, caption);
        test::TEnvGuard env("VDX_TEST_FOLDER", "/vdx-test");
        TSettings settings;
        settings.removeEmpty.MainFolder = u"/kept";
        Tform_RemoveEmpty window(settings, nullptr);
        window.show();
        auto* combo = Find<QComboBox>(&window, QStringLiteral("cmbMainFolder"));
        combo->setEditText(typed);
        uitest::TMessageBoxAnswers answers;
        // Start, and both Select... buttons, check the same way; no tree
        // window opens.
        for (const char* button : {"btnStart", "btnSelectInclude", "btnSelectExclude"}) {
            answers.Clear();
            Click(&window, button);
            QCOMPARE(answers.Shown().size(), std::size_t(1));
            QCOMPARE(answers.Shown().front().text, text);
            QCOMPARE(answers.Shown().front().caption, caption);
            QCOMPARE(answers.Shown().front().icon, TMsgIcon::Warning);
            QCOMPARE(answers.Shown().front().owner, &window);
            QVERIFY(window.isVisible());
            QCOMPARE(window.focusWidget(), combo);
        }
        QCOMPARE(ToQString(settings.removeEmpty.MainFolder), QStringLiteral("/kept"));
        QCOMPARE(settings.removeHistory.Count(), std::size_t(0));
    }

    void StartCommitsTheWorkingCopy() {
        test::TTempTree tree;
        tree.Dir("data");
        const std::string root = test::Canonical(tree.Root());
        test::TEnvGuard env("VDX_TEST_ROOT", root);
        TSettings settings;
        settings.AddToHistory(settings.removeHistory, U(root + "/other"));
        settings.AddToHistory(settings.removeHistory, U(root + "/data/"));
        settings.removeEmpty.MainFolder = U(root + "/data/");
        settings.removeEmpty.ExcludeList = {TStrItem{u"/x/*.*"}};

        Tform_RemoveEmpty window(settings, nullptr);
        auto* combo = Find<QComboBox>(&window, QStringLiteral("cmbMainFolder"));
        QCOMPARE(combo->insertPolicy(), QComboBox::NoInsert);
        QCOMPARE(combo->count(), 2);
        QCOMPARE(combo->currentIndex(), 0); // the history entry equal to the start folder
        QCOMPARE(Shown(&window, "memExclude"), QStringList{QStringLiteral("/x/*.*")});
        QVERIFY(!Find<QPushButton>(&window, QStringLiteral("btnClearInclude"))->isEnabled());
        QVERIFY(Find<QPushButton>(&window, QStringLiteral("btnClearExclude"))->isEnabled());

        // Enter presses Start. The folder with and without its trailing "/"
        // is one history entry.
        uitest::WhenModal(window.objectName(), [&](QWidget*) {
            Find<QCheckBox>(&window, QStringLiteral("chkSubfolders"))->setChecked(false);
            Find<QCheckBox>(&window, QStringLiteral("chkAllowHidden"))->setChecked(true);
            Find<QCheckBox>(&window, QStringLiteral("chkRemoveLog"))->setChecked(false);
            combo->setFocus();
            combo->setEditText(ToQString(U("  " + root + "/data  ")));
            QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        });
        QCOMPARE(window.exec(), int(QDialog::Accepted));
        const TRemoveEmpty& r = settings.removeEmpty;
        QCOMPARE(ToQString(r.MainFolder), ToQString(U(root + "/data")));
        QVERIFY(!r.bSubFolders && r.bAllowRemoveH && !r.bAllowRemoveS && !r.bStoreLog);
        QCOMPARE(Entries(r.ExcludeList), QStringList{QStringLiteral("/x/*.*")});
        QCOMPARE(settings.removeHistory.Count(), std::size_t(2));
        QCOMPARE(ToQString(settings.removeHistory.Text(0)), ToQString(U(root + "/data")));

        // The start folder is kept as typed, its references not expanded.
        Tform_RemoveEmpty again(settings, nullptr);
        again.show();
        Find<QComboBox>(&again, QStringLiteral("cmbMainFolder"))
            ->setEditText(QStringLiteral("%VDX_TEST_ROOT%/data"));
        Click(&again, "btnStart");
        QCOMPARE(again.result(), int(QDialog::Accepted));
        QCOMPARE(ToQString(settings.removeEmpty.MainFolder),
                 QStringLiteral("%VDX_TEST_ROOT%/data"));
    }

    void CancelLeavesTheSettingsAlone() {
        test::TTempTree tree;
        tree.Dir("data");
        TSettings settings;
        settings.removeEmpty.MainFolder = U(tree.Root() + "/data");
        settings.removeEmpty.IncludeList = {TStrItem{u"/a/*.*"}, TStrItem{u"/b/*.*"}};
        settings.AddToHistory(settings.removeHistory, u"/earlier");
        Tform_RemoveEmpty window(settings, nullptr);
        window.show();
        QCOMPARE(Shown(&window, "memInclude"),
                 (QStringList{QStringLiteral("/a/*.*"), QStringLiteral("/b/*.*")}));
        auto* clear = Find<QPushButton>(&window, QStringLiteral("btnClearInclude"));
        QTest::mouseClick(clear, Qt::LeftButton);
        QVERIFY(!clear->isEnabled());
        QVERIFY(Shown(&window, "memInclude").isEmpty());
        QVERIFY(window.WorkingCopy().IncludeList.empty());
        auto* combo = Find<QComboBox>(&window, QStringLiteral("cmbMainFolder"));
        QTest::mouseDClick(combo->lineEdit(), Qt::LeftButton);
        QTRY_VERIFY(combo->view()->isVisible()); // a double click opens the drop-down
        combo->hidePopup();
        combo->setEditText(QStringLiteral("/"));
        QTest::keyClick(&window, Qt::Key_Escape);
        QCOMPARE(window.result(), int(QDialog::Rejected));
        QCOMPARE(settings.removeEmpty.IncludeList.size(), std::size_t(2));
        QCOMPARE(ToQString(settings.removeEmpty.MainFolder), ToQString(U(tree.Root() + "/data")));
    }

    void BrowseTakesTheChosenFolder() {
        TSettings settings;
        settings.removeEmpty.MainFolder = u"/usr";
        std::vector<TFolderBrowserRequest> asked;
        SetFolderBrowserHook([&asked](const TFolderBrowserRequest& request) {
            asked.push_back(request);
            return std::optional<QString>(QStringLiteral("/tmp"));
        });
        Tform_RemoveEmpty window(settings, nullptr);
        window.show();
        Click(&window, "btnBrowse");
        SetFolderBrowserHook({});
        QCOMPARE(asked.size(), std::size_t(1));
        QCOMPARE(asked.front().title, QStringLiteral("Select main folder"));
        QCOMPARE(asked.front().startFolder, QStringLiteral("/usr"));
        auto* combo = Find<QComboBox>(&window, QStringLiteral("cmbMainFolder"));
        QCOMPARE(combo->currentText(), QStringLiteral("/tmp"));
        QCOMPARE(window.focusWidget(), combo);
    }

    void SelectFillsTheListFromTheTree() {
        test::TTempTree tree;
        for (const char* dir : {"data/Sub/deep", "data/Other", "data/Keep"})
            tree.Dir(dir);
        const std::string root = test::Canonical(tree.Root());
        const std::string data = root + "/data";
        TSettings settings;
        settings.removeEmpty.MainFolder = U(data);
        settings.removeEmpty.IncludeList = {TStrItem{u"/Other/*.*"}};
        Tform_RemoveEmpty window(settings, nullptr);
        window.show();

        QString caption;
        QStringList selectedOnOpening;
        uitest::WhenModal(QStringLiteral("form_FilterTree"), [&](QWidget* w) {
            auto* filter = qobject_cast<Tform_FilterTree*>(w);
            QCOMPARE(uitest::UnnamedControls(filter), QStringList());
            caption = filter->windowTitle();
            TFolderTreeModel& model = *filter->Model();
            selectedOnOpening = Selected(model, data);
            // A real click on the state image of Sub.
            const QModelIndex sub = model.Locate(U(data + "/Sub"));
            const QRect image = filter->Tree()->StateRect(sub);
            QTest::mouseClick(filter->Tree()->viewport(), Qt::LeftButton, {}, image.center());
            Click(filter, "btnOk");
        });
        Click(&window, "btnSelectInclude");

        QCOMPARE(caption,
                 QStringLiteral("Select folders to be considered for search empty folders"));
        QCOMPARE(selectedOnOpening, QStringList{QStringLiteral("Other")});
        // In tree order, relative to the start folder, its name not repeated.
        const QStringList expected{QStringLiteral("/Other/*.*"), QStringLiteral("/Sub/*.*")};
        QCOMPARE(Entries(window.WorkingCopy().IncludeList), expected);
        QCOMPARE(Shown(&window, "memInclude"), expected);
        QVERIFY(Find<QPushButton>(&window, QStringLiteral("btnClearInclude"))->isEnabled());
        QVERIFY(settings.removeEmpty.IncludeList.size() == 1); // only Start commits

        // The start folder itself, in the exclude tree.
        uitest::WhenModal(QStringLiteral("form_FilterTree"), [&](QWidget* w) {
            auto* filter = qobject_cast<Tform_FilterTree*>(w);
            caption = filter->windowTitle();
            filter->Model()->ClickState(filter->Model()->RootIndex(), false);
            Click(filter, "btnOk");
        });
        Click(&window, "btnSelectExclude");
        QCOMPARE(caption,
                 QStringLiteral("Select folders to be ignored while search empty folders"));
        QCOMPARE(Entries(window.WorkingCopy().ExcludeList), QStringList{QStringLiteral("/*.*")});
    }

    void TreeLoadsFoldersWhenExpanded() {
        test::TTempTree tree;
        for (const char* dir : {"A/A1", "b", "C", ".hidden", "line\nbreak", "\xff"})
            tree.Dir(dir);
        tree.File("file.txt", "x");
        tree.Symlink(tree.Path("A"), "link");
        const std::string root = test::Canonical(tree.Root());

        TFolderTreeModel model;
        QVERIFY(model.SetRoot(U(root + "/")));
        QCOMPARE(model.rowCount(), 1);
        const QModelIndex top = model.RootIndex();
        QCOMPARE(top.data().toString(), ToQString(U(root)));
        QCOMPARE(model.LoadCount(), 0);
        QVERIFY(model.hasChildren(top));
        QVERIFY(model.canFetchMore(top));
        QCOMPARE(model.rowCount(top), 0);

        model.fetchMore(top);
        QCOMPARE(model.LoadCount(), 1);
        QVERIFY(!model.canFetchMore(top));
        // Real folders only (the link and the file are not), hidden ones
        // included, by name without regard to letter case; control
        // characters shown, not obeyed.
        const QStringList names = Names(model, top);
        QCOMPARE(names.size(), 6);
        QVERIFY(names.indexOf(QStringLiteral("A")) < names.indexOf(QStringLiteral("b")));
        QVERIFY(names.indexOf(QStringLiteral("b")) < names.indexOf(QStringLiteral("C")));
        QVERIFY(names.contains(QStringLiteral(".hidden")));
        QVERIFY(names.contains(QStringLiteral("line\u240Abreak")));
        QVERIFY(!names.contains(QStringLiteral("link")));

        const QModelIndex a = model.index(names.indexOf(QStringLiteral("A")), 0, top);
        const QModelIndex b = model.index(names.indexOf(QStringLiteral("b")), 0, top);
        QVERIFY(model.hasChildren(a));
        QVERIFY(!model.hasChildren(b));
        QVERIFY(!model.canFetchMore(b));
        QCOMPARE(model.LoadCount(), 1); // nothing below the top loaded yet

        QVERIFY(model.Locate(U(root + "/A/A1")).isValid());
        QCOMPARE(model.LoadCount(), 2);
        QVERIFY(!model.Locate(U(root + "/link")).isValid());
        QVERIFY(!model.Locate(U(root + "/link/A1")).isValid());
        QVERIFY(!model.Locate(u"/elsewhere").isValid());
        // A name that is not UTF-8 comes back byte for byte.
        const QModelIndex raw = model.Locate(U(root + "/\xff"));
        QVERIFY(raw.isValid());
        QCOMPARE(EncodeFileName(model.PathOf(raw)), root + "/\xff");

        QVERIFY(!model.SetRoot(U(root + "/missing/")));
        QCOMPARE(model.rowCount(), 0);
    }

    void TreeSelectionStates() {
        test::TTempTree tree;
        for (const char* dir : {"P/Q/R", "P/S", "T", "U/V"})
            tree.Dir(dir);
        const std::string root = test::Canonical(tree.Root());
        TFolderTreeModel model;
        QVERIFY(model.SetRoot(U(root)));
        auto at = [&](const char* rel) { return model.Locate(U(root + "/" + rel)); };
        (void)at("P/Q/R");
        (void)at("P/S");

        struct TStep {
            const char* node;
            bool right;
            QStringList selected;
        };
        const TStep steps[] = {
            {"P/Q", false, {"P/Q"}},
            // A folder and then its parent: only the parent stays.
            {"P", false, {"P"}},
            // A child of the selected parent moves the selection down.
            {"P/Q", false, {"P/Q"}},
            // Right click on a selected folder: its direct sub-folders.
            {"P/Q", true, {"P/Q/R"}},
            {"P/Q/R", false, {}},
            {"P", true, {"P"}},
            {"P", true, {"P/Q", "P/S"}},
            {"T", false, {"P/Q", "P/S", "T"}},
            {"", false, {"<root>"}},
        };
        for (const TStep& step : steps) {
            const QModelIndex index = *step.node ? at(step.node) : model.RootIndex();
            model.ClickState(index, step.right);
            QCOMPARE(Selected(model, root), step.selected);
        }

        // A right click on a folder whose sub-folders were never shown loads
        // them to select them.
        const int loads = model.LoadCount();
        const QModelIndex u = model.index(2, 0, model.RootIndex());
        QCOMPARE(u.data().toString(), QStringLiteral("U"));
        model.ClickState(u, false);
        model.ClickState(u, true);
        QCOMPARE(Selected(model, root), QStringList{QStringLiteral("U/V")});
        QCOMPARE(model.LoadCount(), loads + 1);
        // An accessibility client's toggle is a left click.
        QVERIFY(model.setData(u, Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(Selected(model, root), QStringList{QStringLiteral("U")});
    }

    void TreeWindowMouseAndKeys() {
        test::TTempTree tree;
        for (const char* dir : {"Sub/deep", "Other"})
            tree.Dir(dir);
        const std::string root = test::Canonical(tree.Root());
        Tform_FilterTree window(nullptr);
        window.Prepare(QStringLiteral("caption"), U(root + "/"), {U(root + "/Sub/deep")});
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        TFolderTreeModel& model = *window.Model();
        TStateTreeView* view = window.Tree();
        QCOMPARE(view->currentIndex(), model.RootIndex());
        QVERIFY(view->isExpanded(model.RootIndex()));
        QVERIFY(view->isExpanded(model.Locate(U(root + "/Sub")))); // the way to a selection
        QCOMPARE(Selected(model, root), QStringList{QStringLiteral("Sub/deep")});
        QVERIFY(!Find<QLabel>(&window, QStringLiteral("lblWrongPath"))->isVisibleTo(&window));

        // Right button on the selected folder's parent: as the left one.
        const QModelIndex sub = model.Locate(U(root + "/Sub"));
        QTest::mouseClick(view->viewport(), Qt::RightButton, {}, view->StateRect(sub).center());
        QCOMPARE(Selected(model, root), QStringList{QStringLiteral("Sub")});
        // A double click on the image is two clicks, not an expansion.
        const QModelIndex other = model.Locate(U(root + "/Other"));
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, view->StateRect(other).center());
        QCOMPARE(Selected(model, root), QStringList{QStringLiteral("Sub")});
        // A click beside the image selects the row only.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(other).center());
        QCOMPARE(view->currentIndex(), other);
        QCOMPARE(Selected(model, root), QStringList{QStringLiteral("Sub")});

        view->setFocus();
        view->setCurrentIndex(sub);
        QTest::keyClick(view, Qt::Key_Space, Qt::ShiftModifier);
        QCOMPARE(Selected(model, root), QStringList{QStringLiteral("Sub/deep")});
        QTest::keyClick(view, Qt::Key_Space);
        QCOMPARE(Selected(model, root), QStringList{QStringLiteral("Sub")});

        window.Prepare(QStringLiteral("caption"), U(root + "/missing/"), {});
        QVERIFY(Find<QLabel>(&window, QStringLiteral("lblWrongPath"))->isVisible());
        QCOMPARE(model.rowCount(), 0);
    }

    void RemoverRunsWithFoldersChosenInTheTree() {
        test::TTempTree tree;
        for (const char* dir : {"data/inc/e1/e11", "data/inc/exc/e2", "data/out/e3"})
            tree.Dir(dir);
        tree.File("data/inc/keep/file.txt", "x");
        const std::string root = test::Canonical(tree.Root());
        const std::string data = root + "/data";
        TSettings settings;
        settings.LogFolder = U(root + "/logs");
        uitest::TEditorStandIn editor;

        auto pick = [&data](const char* rel) {
            uitest::WhenModal(QStringLiteral("form_FilterTree"), [&data, rel](QWidget* w) {
                auto* filter = qobject_cast<Tform_FilterTree*>(w);
                filter->Model()->ClickState(filter->Model()->Locate(U(data + "/" + rel)), false);
                Click(filter, "btnOk");
            });
        };
        uitest::WhenModal(QStringLiteral("form_RemoveEmpty"), [&](QWidget* w) {
            QCOMPARE(uitest::UnnamedControls(w), QStringList());
            Find<QComboBox>(w, QStringLiteral("cmbMainFolder"))->setEditText(ToQString(U(data)));
            pick("inc");
            Click(w, "btnSelectInclude");
            pick("inc/exc");
            Click(w, "btnSelectExclude");
            Click(w, "btnStart");
        });
        QString finalFolderLine;
        bool notepadShown = false;
        bool logIsLink = false;
        uitest::WhenModal(
            QStringLiteral("form_RemoveEmpty_Progress"),
            [&](QWidget* w) {
                auto* button = Find<QPushButton>(w, QStringLiteral("btnCancel"));
                QTRY_COMPARE(button->text(), QStringLiteral("Close"));
                QCOMPARE(uitest::UnnamedControls(w), QStringList());
                finalFolderLine = Find<QLabel>(w, QStringLiteral("lblMainFolder"))->text();
                notepadShown = Find<QLabel>(w, QStringLiteral("lblNotepad"))->isVisible();
                auto* log = Find<TLinkLabel>(w, QStringLiteral("lblLog"));
                logIsLink = log->IsLink();
                QTest::mouseClick(log, Qt::LeftButton);
                QTest::mouseClick(button, Qt::LeftButton);
            },
            30'000);
        QVERIFY(ExecuteRemoveEmpty(nullptr, settings));

        const TRemoveEmpty& r = settings.removeEmpty;
        QCOMPARE(Entries(r.IncludeList), QStringList{QStringLiteral("/inc/*.*")});
        QCOMPARE(Entries(r.ExcludeList), QStringList{QStringLiteral("/inc/exc/*.*")});
        // Only the empty folders inside the include and outside the exclude
        // folder went, deepest first.
        QVERIFY(!test::Exists(data + "/inc/e1"));
        QVERIFY(test::Exists(data + "/inc/exc/e2"));
        QVERIFY(test::Exists(data + "/out/e3"));
        QVERIFY(test::Exists(data + "/inc/keep/file.txt"));
        QCOMPARE(finalFolderLine, QStringLiteral("Removing is completed in the folder: ") +
                                      ToQString(U(data + "/")));
        QVERIFY(notepadShown);
        QVERIFY(logIsLink);

        const std::string logPath = root + "/logs/QVDRemovedFolders.txt";
        const QString log = QString::fromStdString(test::ReadAll(logPath));
        const QString e11 =
            QStringLiteral("Deleted empty folder '%1/inc/e1/e11/'").arg(ToQString(U(data)));
        const QString e1 =
            QStringLiteral("Deleted empty folder '%1/inc/e1/'").arg(ToQString(U(data)));
        QVERIFY2(log.contains(e11) && log.indexOf(e11) < log.indexOf(e1), qPrintable(log));
        QVERIFY(!log.contains(QStringLiteral("e2/")) && !log.contains(QStringLiteral("e3/")));
        QCOMPARE(ToQString(settings.logFileHistory.Text(0)), ToQString(U(logPath)));
        QCOMPARE(editor.starts.size(), std::size_t(1));
        QCOMPARE(editor.starts.front().last(), ToQString(U(logPath)));
    }

    void RemoverAbortQuestion_data() {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("storeLog");
        QTest::newRow("No goes on") << int(kIdNo) << true;
        QTest::newRow("Yes aborts") << int(kIdYes) << true;
        QTest::newRow("Yes aborts, no log") << int(kIdYes) << false;
    }
    void RemoverAbortQuestion() {
        QFETCH(int, answer);
        QFETCH(bool, storeLog);
        const bool aborts = answer == kIdYes;
        test::TTempTree tree;
        tree.Dir("data/empty");
        const std::string root = test::Canonical(tree.Root());
        TSettings settings;
        settings.LogFolder = U(root + "/logs");
        settings.removeEmpty.MainFolder = U(root + "/data");
        settings.removeEmpty.bStoreLog = storeLog;
        uitest::TMessageBoxAnswers answers;
        answers.Queue(answer);

        Tform_RemoveEmpty_Progress window(settings, nullptr);
        QCOMPARE(window.windowTitle(), QStringLiteral("Removing empty folders"));
        QCOMPARE(Find<QLabel>(&window, QStringLiteral("lblInf_Log"))->text(),
                 storeLog ? QStringLiteral("Log file is stored in:")
                          : QStringLiteral("Log file is not stored"));
        uitest::THoldingCaller holder; // before the walk
        window.SetCallerWrap([&holder](TMainThreadCaller* inner) {
            holder.SetInner(inner);
            return &holder;
        });
        bool openAfterAnswer = false;
        QString buttonWhileRunning;
        QString folderLine;
        bool notepadShown = true;
        uitest::WhenModal(window.objectName(), [&](QWidget*) {
            {
                TOpenAtEnd openAtEnd{holder};
                QTRY_VERIFY(holder.Held());
                auto* button = Find<QPushButton>(&window, QStringLiteral("btnCancel"));
                buttonWhileRunning = button->text();
                QTest::mouseClick(button, Qt::LeftButton);
                openAfterAnswer = window.isVisible();
            }
            QTRY_VERIFY(window.Done());
            folderLine = Find<QLabel>(&window, QStringLiteral("lblMainFolder"))->text();
            notepadShown = Find<QLabel>(&window, QStringLiteral("lblNotepad"))->isVisible();
            QTest::keyClick(&window, Qt::Key_Escape); // closes once the run is over
        });
        window.exec();

        QCOMPARE(buttonWhileRunning, QStringLiteral("Abort"));
        QVERIFY(openAfterAnswer);
        QCOMPARE(answers.Shown().size(), std::size_t(1));
        QCOMPARE(answers.LastText(),
                 QStringLiteral("Do you want to abort removing empty folders?"));
        QCOMPARE(answers.Shown().front().caption, QStringLiteral("Confirm abort removing"));
        QCOMPARE(window.Remover().Aborted(), aborts);
        QCOMPARE(test::Exists(root + "/data/empty"), aborts);
        const QString folder = ToQString(U(root + "/data/"));
        QCOMPARE(folderLine, (aborts ? QStringLiteral("Removing is terminated in the folder: ")
                                     : QStringLiteral("Removing is completed in the folder: ")) +
                                 folder);
        QCOMPARE(notepadShown, storeLog);
        const std::string log = test::ReadAll(root + "/logs/QVDRemovedFolders.txt");
        QCOMPARE(!log.empty(), storeLog);
        if (storeLog)
            QCOMPARE(log.find("WARNING: scanning was aborted") != std::string::npos, aborts);
    }
};

VDX_UITEST_MAIN(RemoveEmptyTest)
#include "RemoveEmpty_test.moc"
