// The log viewer over logs in a temporary folder, with its message boxes
// answered by a hook: the list and its states, finding with the question
// that starts again from the top, removing a log and dropping the entries
// of logs that are gone, the UTF-8 switch, and the request for the log
// options that goes to the main window.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>
#include <memory>
#include <sys/stat.h>

#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_LogViewer.h"
#include "ui/VDX_form_Main.h"

using namespace vdx;
using vdx::uitest::Find;
using vdx::uitest::TMessageBoxAnswers;
using vdx::uitest::WhenModal;

namespace {

// Counts the log viewer's requests for the log options.
class TOwner : public QWidget {
public:
    int requests = 0;

protected:
    bool event(QEvent* event) override {
        if (static_cast<int>(event->type()) == kMsgOptionsLogPage) {
            ++requests;
            return true;
        }
        return QWidget::event(event);
    }
};

struct TViewer {
    explicit TViewer(TSettings& settings, QWidget* owner = nullptr) : window(owner, settings) {
        window.Prepare();
        window.show();
    }
    template <typename T>
    T* Get(const char* name) {
        T* control = Find<T>(&window, QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    QListWidget* List() { return Get<QListWidget>("lbxLogList"); }
    QPlainTextEdit* Memo() { return Get<QPlainTextEdit>("Memo"); }
    QPushButton* Button(const char* name) { return Get<QPushButton>(name); }
    QString Panel(const char* name) { return Get<QLabel>(name)->text(); }
    QString TextTitle() { return Get<QGroupBox>("gbxText")->title(); }
    void Select(int row) { List()->setCurrentRow(row, QItemSelectionModel::ClearAndSelect); }
    QString Selected() { return Memo()->textCursor().selectedText(); }
    int CaretLine() { return Memo()->textCursor().blockNumber() + 1; }
    void FindText(const QString& text) {
        Get<QComboBox>("cmbFind")->setEditText(text);
        Button("btnFind")->click();
    }
    Tform_LogViewer window;
};

} // namespace

class LogViewerTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<TSettings> m_settings;

    QString Write(const QString& name, const QByteArray& bytes) {
        const QString path = m_dir.path() + QLatin1Char('/') + name;
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
        return path;
    }
    void SetHistory(const QStringList& paths) {
        m_settings->logFileHistory.items.clear();
        for (const QString& path : paths)
            m_settings->logFileHistory.items.push_back(TStrItem{ToU16(path)});
    }
    QStringList History() const {
        QStringList paths;
        for (const TStrItem& item : m_settings->logFileHistory.items)
            paths << ToQString(item.text);
        return paths;
    }

private slots:
    void init() {
        m_settings = std::make_unique<TSettings>();
        InitGlobals(*m_settings, u"DejaVu Sans", 9);
        m_settings->logSearchHistory.items = {TStrItem{std::u16string(kDefaultFindText)}};
    }

    void AnEmptyHistoryLeavesOnlyTheOptionsAndClose() {
        TViewer v(*m_settings);
        QVERIFY(!v.List()->isEnabled());
        QCOMPARE(v.List()->count(), 1);
        QCOMPARE(v.List()->item(0)->text(), QStringLiteral(" *** there are no stored logs ***"));
        QCOMPARE(v.Get<QGroupBox>("gbxLogList")->title(),
                 QStringLiteral("Logfile list doesn't have log files"));
        QCOMPARE(v.Memo()->toPlainText(), QStringLiteral(" *** there are no lines ***"));
        QVERIFY(!v.Memo()->isEnabled());
        QCOMPARE(v.TextTitle(), QStringLiteral("No log file is selected"));
        for (const char* name : {"btnFind", "btnRemove", "btnRemoveDead"})
            QVERIFY2(!v.Button(name)->isEnabled(), name);
        QVERIFY(!v.Get<QComboBox>("cmbFind")->isEnabled());
        QVERIFY(v.Button("btnOptions")->isEnabled() && v.Button("btnClose")->isEnabled());
        QVERIFY(v.Button("btnClose")->isDefault());
        QCOMPARE(v.Get<QComboBox>("cmbFind")->currentText(), QStringLiteral("folder"));
        QCOMPARE(v.window.windowTitle(), QStringLiteral("Log Viewer"));
        QCOMPARE(HelpContextOf(v.List()), 51);
        QCOMPARE(uitest::UnnamedControls(&v.window), QStringList());
    }

    void TheListShowsSizesGreysWhatCannotBeReadAndNamesTheKind() {
        const QString full = Write(QStringLiteral("VDX_full.log"), QByteArray(3000, 'x'));
        const QString error = Write(QStringLiteral("VDX_error (May 1, 2024 at 10-00-00).log"),
                                    QByteArray("error line\r\n"));
        const QString removed =
            Write(QStringLiteral("QVDRemovedFolders.txt"), QByteArray("/a\r\n/b\r\n"));
        const QString other = Write(QStringLiteral("notes.txt"), QByteArray("x"));
        const QString missing = m_dir.path() + QStringLiteral("/gone.log");
        // A FIFO would block whoever opens it for reading: it is no log.
        const QString fifo = m_dir.path() + QStringLiteral("/pipe.log");
        QCOMPARE(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
        SetHistory({full, error, removed, other, missing, fifo});

        TViewer v(*m_settings);
        QCOMPARE(v.Get<QGroupBox>("gbxLogList")->title(),
                 QStringLiteral("Logfile list contains 6 log files"));
        QCOMPARE(v.List()->item(0)->text(), full + QStringLiteral(" (2 KB)"));
        QCOMPARE(v.List()->item(4)->text(), missing);
        QVERIFY(v.List()->selectedItems().isEmpty());
        QCOMPARE(v.window.LoadedIndex(), -1);

        const struct {
            int row;
            QString title;
        } kinds[] = {
            {1, QStringLiteral("Error log file: VDX_error (May 1, 2024 at 10-00-00).log")},
            {2, QStringLiteral("Remove empty log file: QVDRemovedFolders.txt")},
            {3, QStringLiteral("log file: notes.txt")},
            {0, QStringLiteral("Full log file: VDX_full.log")},
        };
        for (const auto& kind : kinds) {
            v.Select(kind.row);
            QCOMPARE(v.window.LoadedIndex(), kind.row);
            QCOMPARE(v.TextTitle(), kind.title);
            QVERIFY(v.Memo()->isEnabled());
        }
        QCOMPARE(v.Panel("pnlLines"), QStringLiteral("1 lines"));
        QCOMPARE(v.Panel("pnlBytes"), QStringLiteral("3,000 bytes"));
        QVERIFY(v.Panel("pnlModified").startsWith(QStringLiteral("modified ")));
        QCOMPARE(v.Panel("pnlPath"), full);
        QCOMPARE(v.Panel("pnlCaret"), QStringLiteral("1: 1"));

        for (int row : {4, 5}) {
            v.Select(row);
            QVERIFY(!v.Memo()->isEnabled());
            QCOMPARE(
                v.Memo()->toPlainText(),
                QStringLiteral(" *** error reading file '%1' ***").arg(row == 4 ? missing : fifo));
            QCOMPARE(v.TextTitle(), QStringLiteral("Logfile: is empty"));
            QVERIFY(!v.Button("btnFind")->isEnabled() && v.Button("btnRemove")->isEnabled());
            QVERIFY(!v.Get<QLabel>("pnlLines")->isVisible());
        }
    }

    void FindingWrapsAroundOnlyWhenTheUserAgrees() {
        // "alpha" three times, the last at the very end of the log.
        const QString log = Write(QStringLiteral("VDX_full.log"),
                                  QByteArray("Alpha one\r\nbeta\r\nsecond ALPHA\r\nlast alpha"));
        SetHistory({log});
        TViewer v(*m_settings);
        v.Select(0);
        TMessageBoxAnswers boxes;

        v.FindText(QStringLiteral("alpha"));
        QCOMPARE(v.Selected(), QStringLiteral("Alpha"));
        QCOMPARE(v.Panel("pnlCaret"), QStringLiteral("1: 6"));
        v.Button("btnFind")->click();
        QCOMPARE(v.CaretLine(), 3);
        QCOMPARE(v.Selected(), QStringLiteral("ALPHA"));
        v.Button("btnFind")->click();
        QCOMPARE(v.CaretLine(), 4);
        QCOMPARE(v.Panel("pnlCaret"), QStringLiteral("4: 11"));
        QVERIFY(boxes.Shown().empty());

        // After the last match: No stays, Yes starts again from the top.
        boxes.Queue(kIdNo);
        boxes.Queue(kIdYes);
        v.Button("btnFind")->click();
        QCOMPARE(v.CaretLine(), 4);
        v.Button("btnFind")->click();
        QCOMPARE(v.CaretLine(), 1);
        QCOMPARE(boxes.Shown().size(), std::size_t{2});
        QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("Confirm start search"));
        QCOMPARE(boxes.Shown()[0].text,
                 QStringLiteral("The text 'alpha' was not found. Search from beginning again?"));
        QCOMPARE(boxes.Shown()[0].buttons, TMsgButtons::YesNoCancel);

        // A match at the start with nothing after it asks the same.
        boxes.Clear();
        v.Memo()->moveCursor(QTextCursor::Start);
        v.FindText(QStringLiteral("alpha one"));
        QCOMPARE(v.Selected(), QStringLiteral("Alpha one"));
        boxes.Queue(kIdNo);
        v.Button("btnFind")->click();
        QCOMPARE(boxes.Shown().size(), std::size_t{1});
        QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("Confirm start search"));
        QCOMPARE(v.Selected(), QStringLiteral("Alpha one"));

        // From the first character a miss is reported at once.
        boxes.Clear();
        v.Memo()->moveCursor(QTextCursor::Start);
        boxes.Queue(kIdOk);
        v.FindText(QStringLiteral("gamma"));
        QCOMPARE(boxes.Shown().size(), std::size_t{1});
        QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("Search result"));
        QCOMPARE(boxes.Shown()[0].text, QStringLiteral("The text 'gamma' is not found."));
        QCOMPARE(boxes.Unexpected(), 0);

        // Enter in the find box finds instead of closing the window; the
        // texts searched are remembered, newest first, trimmed.
        boxes.Clear();
        v.Memo()->moveCursor(QTextCursor::Start);
        auto* find = v.Get<QComboBox>("cmbFind");
        find->setEditText(QStringLiteral("second "));
        QTest::keyClick(find->lineEdit(), Qt::Key_Return);
        QVERIFY(v.window.isVisible());
        QCOMPARE(v.CaretLine(), 3);
        QCOMPARE(ToQString(m_settings->logSearchHistory.Text(0)), QStringLiteral("second"));
        QCOMPARE(ToQString(m_settings->logSearchHistory.Text(1)), QStringLiteral("gamma"));
        QCOMPARE(find->count(), int(m_settings->logSearchHistory.Count()));
        QVERIFY(boxes.Shown().empty());
    }

    void RemovingALogDeletesItsFileOnlyAfterTheQuestion() {
        const QString a = Write(QStringLiteral("a.log"), "a\r\n");
        const QString b = Write(QStringLiteral("b.log"), "b\r\n");
        const QString c = Write(QStringLiteral("c.log"), "c\r\n");
        // An entry naming a folder loses only its entry.
        const QString folder = m_dir.path() + QStringLiteral("/folder.log");
        QVERIFY(QDir().mkpath(folder));
        SetHistory({a, b, c, folder});
        TViewer v(*m_settings);
        v.Select(1);
        TMessageBoxAnswers boxes;
        boxes.Queue(kIdNo);
        v.Button("btnRemove")->click();
        QVERIFY(QFile::exists(b));
        QCOMPARE(History(), (QStringList{a, b, c, folder}));
        QCOMPARE(boxes.Shown()[0].caption, QStringLiteral("Confirm delete logfile"));
        QCOMPARE(boxes.Shown()[0].text,
                 QStringLiteral("Do you really want to delete from a disk the logfile?\n\n") + b);

        boxes.Queue(kIdYes);
        v.Button("btnRemove")->click();
        QVERIFY(!QFile::exists(b));
        QVERIFY(QFile::exists(a) && QFile::exists(c));
        QCOMPARE(History(), (QStringList{a, c, folder}));
        // The entry now at the same place is shown.
        QCOMPARE(v.window.LoadedIndex(), 1);
        QCOMPARE(v.Memo()->toPlainText(), QStringLiteral("c\n"));

        v.Select(2);
        boxes.Queue(kIdYes);
        v.Button("btnRemove")->click();
        QVERIFY(QFileInfo(folder).isDir());
        QCOMPARE(History(), (QStringList{a, c}));
        QCOMPARE(v.window.LoadedIndex(), 1);
        QCOMPARE(boxes.Unexpected(), 0);

        // A line break in a name is shown as a picture, in the list and in
        // the question, so that no name can pass for another.
        const QString twoLines = Write(QStringLiteral("two\nlines.log"), "x\r\n");
        SetHistory({twoLines});
        TViewer w(*m_settings);
        const QString shown = m_dir.path() + QStringLiteral("/two\u240Alines.log");
        QCOMPARE(w.List()->item(0)->text(), shown + QStringLiteral(" (0 KB)"));
        w.Select(0);
        QCOMPARE(w.Panel("pnlPath"), shown);
        boxes.Clear();
        boxes.Queue(kIdYes);
        w.Button("btnRemove")->click();
        QCOMPARE(boxes.Shown()[0].text,
                 QStringLiteral("Do you really want to delete from a disk the logfile?\n\n") +
                     shown);
        QVERIFY(!QFile::exists(twoLines));
    }

    void RemovingDeadLogsDropsOnlyTheEntriesOfLogsThatAreGone() {
        const QString a = Write(QStringLiteral("a.log"), "a\r\n");
        const QString b = Write(QStringLiteral("b.log"), "b\r\n");
        const QString gone = m_dir.path() + QStringLiteral("/gone.log");
        const QString goneFolder = m_dir.path() + QStringLiteral("/no-folder/x.log");
        const QString belowFile = a + QStringLiteral("/x.log");
        SetHistory({gone, a, goneFolder, b, belowFile});
        TViewer v(*m_settings);
        v.Select(1);
        TMessageBoxAnswers boxes;
        v.Button("btnRemoveDead")->click();
        QCOMPARE(History(), (QStringList{a, b}));
        QVERIFY(QFile::exists(a) && QFile::exists(b));
        QCOMPARE(v.List()->count(), 2);
        QVERIFY(v.List()->selectedItems().isEmpty());
        QCOMPARE(v.TextTitle(), QStringLiteral("No log file is selected"));
        QVERIFY(boxes.Shown().empty());

        // Once every log is gone the list says so.
        QVERIFY(QFile::remove(a) && QFile::remove(b));
        v.Button("btnRemoveDead")->click();
        QVERIFY(History().isEmpty());
        QVERIFY(!v.List()->isEnabled() && !v.Button("btnRemoveDead")->isEnabled());
    }

    void TheUtf8SwitchDecodesTheSameBytesTheOtherWay() {
        const QString name = QStringLiteral("Müller/日本.txt");
        const QString log =
            Write(QStringLiteral("VDX_full.log"),
                  QByteArray("Ok deleting: '/home/") + name.toUtf8() + QByteArray("'\r\n"));
        SetHistory({log});
        m_settings->bUTF8 = true;
        {
            TViewer v(*m_settings);
            v.Select(0);
            QVERIFY(v.Memo()->toPlainText().contains(name));
            auto* utf8 = v.Get<QCheckBox>("chkUTF8");
            QVERIFY(utf8->isChecked());
            utf8->click();
            const QString latin1 = QString::fromLatin1(name.toUtf8());
            QVERIFY(v.Memo()->toPlainText().contains(latin1));
            QVERIFY(v.Memo()->toPlainText().contains(QStringLiteral("MÃ¼ller")));
            QVERIFY(!v.Memo()->toPlainText().contains(name));
            v.window.reject();
        }
        QVERIFY(!m_settings->bUTF8);
        TViewer again(*m_settings);
        QVERIFY(!again.Get<QCheckBox>("chkUTF8")->isChecked());
    }

    void TheLogOptionsAreAskedOfTheMainWindow() {
        TOwner owner;
        WhenModal(QStringLiteral("form_LogViewer"),
                  [](QWidget* w) { Find<QPushButton>(w, QStringLiteral("btnOptions"))->click(); });
        ExecuteLogViewer(&owner, *m_settings);
        QTRY_COMPARE(owner.requests, 1);
        // The viewer's placement was recorded when it closed.
        QVERIFY(
            m_settings->placements[static_cast<std::size_t>(TPlacementWindow::LogViewer)].width >
            0);
    }
};

VDX_UITEST_MAIN(LogViewerTest)
#include "LogViewer_test.moc"
