#pragma once
// The log viewer: lists the log files the program has written (the log file
// history, filled by the operation logs, the removed-folders log and the
// command line), shows the selected one read-only, finds text in it,
// deletes single logs from disk and drops the entries of logs that are gone.
// It changes the log file history, the find history and bUTF8 of the
// settings, and its own placement record.

#include <QDialog>
#include <QString>
#include <cstdint>
#include <string_view>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace vdx {

class TSettings;

// The kind word a log's caption starts with: "Full ", "Error ", "Remove
// empty " or nothing, from the log's file name.
QString LogKindWord(std::u16string_view path);

// Finds needle in text from position from, ASCII letters compared without
// case and every other character exactly; the position, or -1.
qsizetype FindAsciiNoCase(const QString& text, const QString& needle, qsizetype from);

class Tform_LogViewer : public QDialog {
    Q_OBJECT
public:
    // The largest part of a log that is shown: its first bytes, cut at the
    // last line break within them.
    static constexpr std::int64_t kShownBytesLimit = 32LL * 1024 * 1024;

    Tform_LogViewer(QWidget* owner, TSettings& settings);
    ~Tform_LogViewer() override;

    // The opening steps: the find list, "UTF8", the placement, the list
    // of logs with nothing selected, the focus in the list.
    void Prepare();

    // The history index of the log shown, -1 when none.
    int LoadedIndex() const { return m_loadedIndex; }

    // Every way of closing ends here: "UTF8" is kept in the settings, the
    // placement stored and the text released.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FillList();
    int SelectedIndex() const;
    void SelectIndex(int index);
    void LoadSelected(bool reload);
    void RefreshControls();
    void UpdateCaret();
    void Find();
    bool FindFrom(const QString& needle, qsizetype from);
    void RemoveLog();
    void RemoveDeadLogs();
    void AskLogOptions();

    TSettings& m_settings;
    int m_loadedIndex = -1;
    bool m_readOk = false;
    QString m_errorText;
    QString m_shownText; // the text box's text, for finding
    std::int64_t m_fileSize = 0;
    std::int64_t m_shownBytes = 0;
    bool m_cutShort = false; // only the first kShownBytesLimit bytes are shown
    QString m_modified;      // empty when the time could not be read

    QGroupBox* m_gbxLogList = nullptr;
    QListWidget* m_lbxLogList = nullptr;
    QLabel* m_lblFindText = nullptr;
    QComboBox* m_cmbFind = nullptr;
    QPushButton* m_btnFind = nullptr;
    QPushButton* m_btnRemove = nullptr;
    QPushButton* m_btnRemoveDead = nullptr;
    QPushButton* m_btnOptions = nullptr;
    QPushButton* m_btnClose = nullptr;
    QGroupBox* m_gbxText = nullptr;
    QPlainTextEdit* m_memo = nullptr;
    QCheckBox* m_chkUTF8 = nullptr;
    QLabel* m_panels[5] = {};
};

// Shows the log viewer modally over owner (the main window). Its "Change
// Log setting" button posts kMsgOptionsLogPage to owner and closes it.
void ExecuteLogViewer(QWidget* owner, TSettings& settings);

} // namespace vdx
