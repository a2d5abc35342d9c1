// The Options window driven through its controls, with the choosers and
// message boxes answered by hooks: what Save writes (and that it survives a
// save and a fresh load), what Cancel leaves alone, the folder checks and
// the create-folder question, the enabling rules and the pages.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QWheelEvent>
#include <QtTest>
#include <memory>

#include "persistence/KLX_unit_Ini.h"
#include "persistence/VDX_unit_Settings.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_Options.h"

using namespace vdx;
using vdx::uitest::Find;
using vdx::uitest::LoadedSettings;
using vdx::uitest::TBrowserAnswers;
using vdx::uitest::TColorAnswers;
using vdx::uitest::TFontAnswers;
using vdx::uitest::TMessageBoxAnswers;
using vdx::uitest::WhenModal;

namespace {

// Every setting in the settings file's form, to tell whether anything
// changed.
std::string Snapshot(const TSettings& settings) {
    TKLXIni ini;
    WriteSettings(settings, ini);
    return ini.SavedText();
}

QString MakeFolder(const QString& relative) {
    const QString path = uitest::TestHome() + QLatin1Char('/') + relative;
    QDir().mkpath(path);
    return path;
}

// Closes a modal window that a failed check left open, so that its exec()
// returns and the failure is reported instead of hanging.
struct TRejectOnExit {
    QWidget* window;
    ~TRejectOnExit() {
        if (window->isVisible())
            static_cast<QDialog*>(window)->reject();
    }
};

// The window's controls by name.
struct TOptions {
    explicit TOptions(QWidget* w) : window(w) {}
    template <typename T>
    T* Get(const char* name) const {
        T* control = Find<T>(window, QString::fromLatin1(name));
        if (!control)
            qFatal("no control %s", name);
        return control;
    }
    QCheckBox* Check(const char* name) const { return Get<QCheckBox>(name); }
    QRadioButton* Radio(const char* name) const { return Get<QRadioButton>(name); }
    QPushButton* Button(const char* name) const { return Get<QPushButton>(name); }
    QComboBox* Combo(const char* name) const { return Get<QComboBox>(name); }
    QString Text(const char* name) const { return Get<QLabel>(name)->text(); }
    void Page(int page) const { Get<QListWidget>("lbxSheets")->setCurrentRow(page); }
    QWidget* window;
};

} // namespace

class OptionsTest : public QObject {
    Q_OBJECT
private slots:
    void EveryPageWritesItsSettingsAndTheyComeBackAfterARestart() {
        auto settings = LoadedSettings();
        const QString reports = MakeFolder(QStringLiteral("round/Reports"));
        const QString logs = MakeFolder(QStringLiteral("round/Logs"));
        TColorAnswers colors;
        colors.answers = {QColor(10, 20, 30), QColor(40, 50, 60), QColor(200, 0, 0)};
        TFontAnswers fonts;
        QFont chosen(QStringLiteral("DejaVu Serif"), 14);
        chosen.setBold(true);
        chosen.setItalic(true);
        fonts.answers = {chosen};

        WhenModal(QStringLiteral("form_Options"), [&](QWidget* w) {
            const TRejectOnExit guard{w};
            const TOptions o(w);
            QCOMPARE(o.window->windowTitle(), QStringLiteral("Options"));
            // General: both colours (by button and by a double click on the
            // swatch), the switches, the font and its colour.
            o.Button("btnSetColorSN")->click();
            QTest::mouseDClick(o.Get<QWidget>("shpColorSC"), Qt::LeftButton);
            o.Check("chkColor")->setChecked(false);
            o.Check("chkCutPaths")->setChecked(true);
            o.Check("chkHiddenFolders")->setChecked(false);
            o.Check("chkWindowsFolder")->setChecked(false);
            o.Check("chkProgramFolder")->setChecked(false);
            o.Check("chkDeleteDirectly")->setChecked(true);
            o.Button("btnChangeFont")->click();
            o.Button("btnFontColor")->click();
            QCOMPARE(o.Text("LTreesFont"), QStringLiteral("DejaVu Serif, 14, BI"));
            QCOMPARE(o.Get<QLabel>("lblLTreeFontEx")->font().pointSize(), 14);
            // Report.
            o.Page(kOptionsReport);
            o.Combo("cmbReportFolder")->setEditText(QStringLiteral(" ") + reports);
            QCOMPARE(o.Get<TFolderLabel>("lblActualReport")->Folder(), reports);
            o.Check("chkReport_Groups")->setChecked(false);
            // Log files: the full log appends to one file of 2,500 KB, the
            // error log makes a new file each time and is off.
            o.Page(kOptionsLog);
            o.Combo("cmbLogFolder")->setEditText(logs);
            o.Radio("rbtLogFull_single")->setChecked(true);
            o.Radio("rbtLogFull_Append")->setChecked(true);
            o.Get<QSpinBox>("spnLogFull_Size")->setValue(2500);
            o.Radio("rbtLogError_new")->setChecked(true);
            o.Radio("rbtLogError_Overwrite")->setChecked(true);
            o.Check("chkLogError")->setChecked(false);
            o.Button("btnSave")->click();
        });
        TMessageBoxAnswers boxes;
        QVERIFY(ExecuteOptions(nullptr, *settings, kOptionsGeneral));
        QCOMPARE(boxes.Shown().size(), std::size_t{0});
        QCOMPARE(colors.asked.size(), std::size_t{3});

        const auto check = [&](const TSettings& s) {
            QVERIFY(!s.bColorViews);
            QCOMPARE(s.clColorSN, RgbColor(10, 20, 30));
            QCOMPARE(s.clColorSC, RgbColor(40, 50, 60));
            QVERIFY(s.bCutPaths && s.bDeleteDirectly);
            QVERIFY(!s.bHiddenFolders && !s.bWindowsFolder && !s.bProgramFolder);
            QCOMPARE(ToQString(s.resultFont.name), QStringLiteral("DejaVu Serif"));
            QCOMPARE(s.resultFont.size, 14);
            QCOMPARE(s.resultFont.style, kFontBold | kFontItalic);
            QCOMPARE(s.resultFont.color, RgbColor(200, 0, 0));
            QCOMPARE(ToQString(s.ReportFolder), reports + QLatin1Char('/'));
            QVERIFY(!s.bReport_Groups && s.bReport_Summary);
            QCOMPARE(ToQString(s.LogFolder), logs);
            QVERIFY(s.LogFull_bUse && !s.LogFull_bCreateNew && !s.LogFull_bOverwrite);
            QCOMPARE(s.LogFull_MaxSize, 2500);
            QVERIFY(!s.LogError_bUse && s.LogError_bCreateNew && s.LogError_bOverwrite);
            QCOMPARE(ToQString(s.reportPathHistory.Text(0)), reports);
            QCOMPARE(ToQString(s.logPathHistory.Text(0)), logs);
        };
        check(*settings);
        QCOMPARE(SaveSettings(*settings), 0);
        const auto restarted = LoadedSettings();
        check(*restarted);

        // The window opens with what was saved.
        WhenModal(QStringLiteral("form_Options"), [&](QWidget* w) {
            const TRejectOnExit guard{w};
            const TOptions o(w);
            QVERIFY(!o.Check("chkColor")->isChecked());
            QCOMPARE(o.Combo("cmbReportFolder")->currentText(), reports + QLatin1Char('/'));
            QCOMPARE(o.Combo("cmbLogFolder")->currentIndex(), 0);
            QCOMPARE(o.Get<QSpinBox>("spnLogFull_Size")->value(), 2500);
            QVERIFY(o.Radio("rbtLogError_new")->isChecked());
            o.Button("btnCancel")->click();
        });
        QVERIFY(!ExecuteOptions(nullptr, *restarted, kOptionsGeneral));
        // The other tests start from the defaults again.
        QVERIFY(QFile::remove(ToQString(SettingsFileToSave(restarted->globals))));
    }

    void CancelAndEscapeChangeNothing() {
        auto settings = LoadedSettings();
        const std::string before = Snapshot(*settings);
        TColorAnswers colors;
        colors.answers = {QColor(1, 2, 3)};
        TFontAnswers fonts;
        fonts.answers = {QFont(QStringLiteral("DejaVu Sans Mono"), 20)};
        for (const bool escape : {false, true}) {
            colors.answers = {QColor(1, 2, 3)};
            fonts.answers = {QFont(QStringLiteral("DejaVu Sans Mono"), 20)};
            WhenModal(QStringLiteral("form_Options"), [escape](QWidget* w) {
                const TRejectOnExit guard{w};
                const TOptions o(w);
                o.Button("btnSetColorSN")->click();
                o.Button("btnChangeFont")->click();
                for (const char* box : {"chkColor", "chkCutPaths", "chkHiddenFolders",
                                        "chkDeleteDirectly", "chkReport_Summary", "chkLogFull"})
                    o.Check(box)->toggle();
                o.Combo("cmbReportFolder")->setEditText(QStringLiteral("/elsewhere"));
                o.Radio("rbtLogError_new")->setChecked(true);
                if (escape)
                    QTest::keyClick(o.window, Qt::Key_Escape);
                else
                    o.Button("btnCancel")->click();
            });
            TMessageBoxAnswers boxes;
            QVERIFY(!ExecuteOptions(nullptr, *settings, kOptionsGeneral));
            QCOMPARE(boxes.Shown().size(), std::size_t{0});
            QCOMPARE(Snapshot(*settings), before);
        }
    }

    void FolderChecksKeepTheWindowOpenUntilBothFoldersExist() {
        auto settings = LoadedSettings();
        const QString base = MakeFolder(QStringLiteral("checks"));
        qputenv("VDX_OPTIONS_BASE", base.toUtf8());
        QFile file(base + QStringLiteral("/plain-file"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();

        struct TCase {
            const char* label;
            const char* combo;  // the box given the text
            QString text;       // typed
            QList<int> answers; // to the boxes that follow
            QString caption;    // of the first box
            QString textStart;  // of the first box
            int page;           // shown afterwards
            QString created;    // a folder that must exist afterwards ("" none)
            QString notCreated; // a folder that must not
        };
        const QString typedNew = QStringLiteral("%VDX_OPTIONS_BASE%/new/reports");
        const QList<TCase> cases = {
            {"empty report folder",
             "cmbReportFolder",
             QStringLiteral("   "),
             {kIdOk},
             QStringLiteral("Warning: empty field"),
             QStringLiteral("You can choose an existing folder by click the <Browse> button."),
             kOptionsReport,
             {},
             {}},
            {"empty log folder",
             "cmbLogFolder",
             QString(),
             {kIdOk},
             QStringLiteral("Warning: empty field"),
             QStringLiteral("You can choose"),
             kOptionsLog,
             {},
             {}},
            {"missing folder, No",
             "cmbReportFolder",
             typedNew,
             {kIdNo},
             QStringLiteral("Warning: folder does not exist"),
             QStringLiteral("The folder for Report files does not exist.\n\n") + base +
                 QStringLiteral("/new/reports\n\nYou can choose an existing folder by click the "
                                "<Browse> button.\nOr you can create the folder.\n\nDo you want "
                                "to create the folder?"),
             kOptionsReport,
             {},
             base + QStringLiteral("/new")},
            {"missing folder, Cancel",
             "cmbReportFolder",
             typedNew,
             {kIdCancel},
             QStringLiteral("Warning: folder does not exist"),
             QStringLiteral("The folder for"),
             kOptionsReport,
             {},
             base + QStringLiteral("/new")},
            {"log folder below a file",
             "cmbLogFolder",
             base + QStringLiteral("/plain-file/logs"),
             {kIdYes, kIdOk},
             QStringLiteral("Warning: folder does not exist"),
             QStringLiteral("The folder for Log files does not exist."),
             kOptionsLog,
             {},
             {}},
            {"relative folder",
             "cmbLogFolder",
             QStringLiteral("logs"),
             {kIdOk},
             QStringLiteral("Warning: folder is not a full path"),
             QStringLiteral("The folder for Log files is not a full path:\n\nlogs"),
             kOptionsLog,
             {},
             {}},
        };
        for (const TCase& c : cases) {
            const std::string before = Snapshot(*settings);
            Tform_Options dialog(nullptr, *settings);
            dialog.Prepare();
            dialog.SelectPage(kOptionsGeneral);
            dialog.show();
            const TOptions o(&dialog);
            o.Combo(c.combo)->setEditText(c.text);
            TMessageBoxAnswers boxes;
            for (int answer : c.answers)
                boxes.Queue(answer);
            o.Button("btnSave")->click();
            QVERIFY2(dialog.isVisible(), c.label);
            QVERIFY2(!boxes.Shown().empty(), c.label);
            QCOMPARE(boxes.Shown().front().caption, c.caption);
            QVERIFY2(boxes.Shown().front().text.startsWith(c.textStart),
                     qPrintable(boxes.Shown().front().text));
            QCOMPARE(boxes.Unexpected(), 0);
            QCOMPARE(dialog.CurrentPage(), c.page);
            QCOMPARE(dialog.focusWidget(), o.Combo(c.combo));
            QCOMPARE(Snapshot(*settings), before);
            if (!c.notCreated.isEmpty())
                QVERIFY2(!QFileInfo::exists(c.notCreated), c.label);
            if (QString(c.label) == QLatin1String("log folder below a file")) {
                QCOMPARE(boxes.Shown().back().caption, QStringLiteral("Folder creation error"));
                QVERIFY(boxes.Shown().back().text.startsWith(
                    QStringLiteral("Unable to create the folder\n") + base +
                    QStringLiteral("/plain-file/logs\n\n")));
            }
        }

        // Yes creates the missing folder in its expanded form; the setting
        // keeps the variable, with a trailing "/".
        Tform_Options dialog(nullptr, *settings);
        dialog.Prepare();
        dialog.show();
        const TOptions o(&dialog);
        o.Combo("cmbReportFolder")->setEditText(typedNew);
        TMessageBoxAnswers boxes;
        boxes.Queue(kIdYes);
        o.Button("btnSave")->click();
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(QFileInfo(base + QStringLiteral("/new/reports")).isDir());
        QCOMPARE(ToQString(settings->ReportFolder), typedNew + QLatin1Char('/'));
        QCOMPARE(ToQString(settings->reportPathHistory.Text(0)), typedNew);
        QCOMPARE(boxes.Shown().size(), std::size_t{1});
    }

    void EnablingRulesAndNamePreviews() {
        auto settings = LoadedSettings();
        settings->LogFull_bCreateNew = true;
        Tform_Options dialog(nullptr, *settings);
        dialog.Prepare();
        const TOptions o(&dialog);
        const auto enabled = [&](const char* name) { return o.Get<QWidget>(name)->isEnabled(); };

        // The size needs the single file and appending; the file modes need
        // the store switch.
        QVERIFY(o.Radio("rbtLogFull_new")->isChecked());
        QVERIFY(!enabled("rbtLogFull_Overwrite") && !enabled("spnLogFull_Size"));
        QVERIFY(o.Text("lblLogFull_ex").startsWith(QStringLiteral("VDX_full (")));
        QVERIFY(o.Text("lblLogFull_ex").endsWith(QStringLiteral(").log")));
        o.Radio("rbtLogFull_single")->click();
        QCOMPARE(o.Text("lblLogFull_ex"), QStringLiteral("VDX_full.log"));
        QVERIFY(enabled("rbtLogFull_Overwrite") && enabled("rbtLogFull_Append"));
        o.Radio("rbtLogFull_Overwrite")->click();
        QVERIFY(!enabled("spnLogFull_Size") && !enabled("lblLogFull_KBytes"));
        o.Radio("rbtLogFull_Append")->click();
        QVERIFY(enabled("spnLogFull_Size") && enabled("lblLogFull_Size"));
        o.Check("chkLogFull")->setChecked(false);
        for (const char* name :
             {"gbxLogFull", "rbtLogFull_new", "lblLogFull_inf", "lblLogFull_ex", "spnLogFull_Size"})
            QVERIFY2(!enabled(name), name);
        QVERIFY(enabled("chkLogFull") && enabled("spnLogError_Size"));
        QCOMPARE(o.Text("lblLogError_ex"), QStringLiteral("VDX_error.log"));
        QCOMPARE(o.Get<QSpinBox>("spnLogError_Size")->minimum(), 100);
        QCOMPARE(o.Get<QSpinBox>("spnLogError_Size")->maximum(), 100000);
        QCOMPARE(o.Get<QSpinBox>("spnLogError_Size")->singleStep(), 100);

        // Without coloured columns the colour controls rest, and Save keeps
        // the colours as they were.
        settings->clColorSN = RgbColor(1, 2, 3);
        dialog.Prepare();
        o.Check("chkColor")->setChecked(false);
        for (const char* name : {"lblColorSN", "shpColorSN", "btnSetColorSN", "btnSetColorSC"})
            QVERIFY2(!enabled(name), name);
        TColorAnswers colors;
        QTest::mouseDClick(o.Get<QWidget>("shpColorSN"), Qt::LeftButton);
        QVERIFY(colors.asked.empty());
        TMessageBoxAnswers boxes;
        dialog.accept();
        QCOMPARE(dialog.result(), int(QDialog::Accepted));
        QVERIFY(!settings->bColorViews);
        QCOMPARE(settings->clColorSN, RgbColor(1, 2, 3));
    }

    void PagesCaptionsAndHelp() {
        auto settings = LoadedSettings();
        settings->resultFont = TFontData{u"DejaVu Sans", 11, RgbColor(0, 0, 0), 0};
        // The log viewer's request opens the log page with its help context.
        Tform_Options dialog(nullptr, *settings);
        QCOMPARE(HelpContextOf(&dialog), 30);
        dialog.Prepare();
        dialog.SelectPage(kOptionsLog);
        dialog.show();
        QApplication::setActiveWindow(&dialog);
        const TOptions o(&dialog);
        auto* list = o.Get<QListWidget>("lbxSheets");
        QCOMPARE(dialog.CurrentPage(), int(kOptionsLog));
        QCOMPARE(HelpContextOf(list), 38);
        QCOMPARE(o.Text("lblMainCaption"), QStringLiteral("Log files"));
        QCOMPARE(dialog.focusWidget(), list);
        QVERIFY(!o.Get<QWidget>("pnlGeneral")->isVisible());
        // The wheel over the page list steps one page.
        QWheelEvent up(QPointF(5, 5), list->viewport()->mapToGlobal(QPointF(5, 5)), QPoint(),
                       QPoint(0, 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(list->viewport(), &up);
        QCOMPARE(dialog.CurrentPage(), int(kOptionsReport));
        QCOMPARE(HelpContextOf(list), 37);
        QCOMPARE(o.Text("lblMainCaption"), QStringLiteral("Search result report"));
        list->setCurrentRow(0);
        QCOMPARE(HelpContextOf(list), 36);
        QCOMPARE(o.Text("LTreesFont"), QStringLiteral("DejaVu Sans, 11, Normal"));
        QVERIFY(o.Get<QWidget>("pnlGeneral")->isVisible());
        // Ctrl+Tab turns the page from any control.
        o.Check("chkCutPaths")->setFocus();
        QTest::keyClick(o.Check("chkCutPaths"), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(dialog.CurrentPage(), int(kOptionsReport));
        // Tab goes from the page list down the page to the buttons.
        list->setCurrentRow(kOptionsReport);
        QStringList order;
        for (QWidget* w = list->nextInFocusChain(); w != list; w = w->nextInFocusChain())
            if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) &&
                !w->objectName().isEmpty() && !w->objectName().startsWith(QLatin1String("qt_")))
                order << w->objectName();
        QCOMPARE(order, (QStringList{"cmbReportFolder", "btnReportBrowse", "lblActualReport",
                                     "chkReport_Groups", "chkReport_Summary", "btnHelp", "btnSave",
                                     "btnCancel"}));
        // Every control a user can reach has an accessible name.
        QCOMPARE(uitest::UnnamedControls(&dialog), QStringList());
    }

    void BrowsePutsTheChosenFolderIntoTheBox() {
        auto settings = LoadedSettings();
        const QString chosen = MakeFolder(QStringLiteral("browsed"));
        settings->LogFolder = u"%HOME%/browsed";
        Tform_Options dialog(nullptr, *settings);
        dialog.Prepare();
        const TOptions o(&dialog);
        // The actual folder shows the expanded form.
        QCOMPARE(o.Get<TFolderLabel>("lblActualLog")->Folder(), chosen);
        TBrowserAnswers browser;
        browser.answers = {chosen, std::nullopt};
        o.Button("btnLogBrowse")->click();
        QCOMPARE(browser.asked.front().title, QStringLiteral("Locate folder for log files:"));
        QCOMPARE(browser.asked.front().startFolder, chosen);
        QCOMPARE(o.Combo("cmbLogFolder")->currentText(), chosen + QLatin1Char('/'));
        // Cancel leaves the box as it was.
        o.Button("btnReportBrowse")->click();
        QCOMPARE(browser.asked.back().title, QStringLiteral("Locate folder for report files:"));
        QCOMPARE(o.Combo("cmbReportFolder")->currentText(), ToQString(settings->ReportFolder));
    }
};

VDX_UITEST_MAIN(OptionsTest)
#include "Options_test.moc"
