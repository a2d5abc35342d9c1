#pragma once
// What every window test needs: a home and settings folder of its own (set
// before the application starts, so nothing touches the user's files),
// message boxes and the folder, colour and font choosers answered from
// queues, and a way to act on a modal window once its exec() has started.

#include <QDialog>
#include <QScopeGuard>
#include <QString>
#include <QStringList>
#include <QWidget>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "platform/VDX_unit_Threads.h"
#include "platform/qt/VDX_unit_Choosers.h"
#include "platform/qt/VDX_unit_FolderBrowser.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_Shell.h"

namespace vdx {
class TSettings;
}

namespace vdx::uitest {

// Points HOME, XDG_CONFIG_HOME, XDG_DATA_HOME and TMPDIR at a fresh folder
// and returns it. Called by VDX_UITEST_MAIN before the application exists.
QString MakeTestHome();
// The folder MakeTestHome made.
QString TestHome();

// Settings as the program has them at start-up: the test home's folders,
// the settings file there loaded when it exists.
std::unique_ptr<TSettings> LoadedSettings();

// Answers message boxes while it lives: each box takes the next queued
// answer and is recorded. A box with no answer queued gets its escape
// result (No or Cancel) and is recorded as unexpected.
class TMessageBoxAnswers {
public:
    TMessageBoxAnswers();
    ~TMessageBoxAnswers();
    TMessageBoxAnswers(const TMessageBoxAnswers&) = delete;
    TMessageBoxAnswers& operator=(const TMessageBoxAnswers&) = delete;

    void Queue(int answer) { m_answers.push_back(answer); }
    const std::vector<TMessageBoxRequest>& Shown() const { return m_shown; }
    int Unexpected() const { return m_unexpected; }
    // The text of the last box shown, "" when none was.
    QString LastText() const { return m_shown.empty() ? QString() : m_shown.back().text; }
    void Clear() {
        m_shown.clear();
        m_answers.clear();
        m_unexpected = 0;
    }

private:
    std::deque<int> m_answers;
    std::vector<TMessageBoxRequest> m_shown;
    int m_unexpected = 0;
};

// Answers one chooser from a queue while it lives and records what each
// showing asked; with nothing queued it answers Cancel.
template <typename TRequest, typename TAnswer>
class TChooserAnswers {
public:
    using THook = std::function<std::optional<TAnswer>(const TRequest&)>;
    explicit TChooserAnswers(void (*setHook)(THook)) : m_setHook(setHook) {
        m_setHook([this](const TRequest& request) {
            asked.push_back(request);
            std::optional<TAnswer> answer;
            if (!answers.empty()) {
                answer = answers.front();
                answers.pop_front();
            }
            return answer;
        });
    }
    ~TChooserAnswers() { m_setHook({}); }
    TChooserAnswers(const TChooserAnswers&) = delete;
    TChooserAnswers& operator=(const TChooserAnswers&) = delete;

    std::deque<std::optional<TAnswer>> answers;
    std::vector<TRequest> asked;

private:
    void (*m_setHook)(THook);
};

struct TBrowserAnswers : TChooserAnswers<TFolderBrowserRequest, QString> {
    TBrowserAnswers() : TChooserAnswers(&SetFolderBrowserHook) {}
};
struct TColorAnswers : TChooserAnswers<TColorRequest, QColor> {
    TColorAnswers() : TChooserAnswers(&SetColorChooserHook) {}
};
struct TFontAnswers : TChooserAnswers<TFontRequest, QFont> {
    TFontAnswers() : TChooserAnswers(&SetFontChooserHook) {}
};

// Closes dialog (reject) when it is still open as the returned guard goes
// out of scope: a check that fails inside a WhenModal action returns early
// and must not leave the dialog's exec() waiting for ever.
[[nodiscard]] inline auto RejectOnExit(QWidget* dialog) {
    return qScopeGuard([dialog] {
        if (auto* d = qobject_cast<QDialog*>(dialog); d && d->isVisible())
            d->reject();
    });
}

// Runs action on the modal window named objectName as soon as it is the
// active modal widget (after its exec() has started), polling every 10 ms
// for up to timeoutMs; then stops. Returns at once.
void WhenModal(const QString& objectName, std::function<void(QWidget*)> action,
               int timeoutMs = 10000);

// The object names of the controls below root that Tab reaches but that
// have no accessible name (a screen reader would have nothing to say),
// and of the editable combo boxes whose edit has none.
QStringList UnnamedControls(const QWidget* root);

// Presses key on the widget that has the keyboard focus (waiting a moment
// for a window just shown to get it; the active modal window when nothing
// has), as a user would. A mnemonic clicks its button only after a short
// delay: this returns once that click has happened.
void PressKey(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// The objectName of the widget with the keyboard focus; "" when none has it.
QString FocusName();
// Where the focus goes on each of count presses of Tab (of Shift+Tab when
// backwards), by objectName.
QStringList TabWalk(int count, bool backwards = false);

// Runs each of a worker's routines through the window's own caller (set
// with SetInner before the worker starts), then holds the worker after the
// first routine for which holdWhen is true (after the first routine at all
// without one) until Open: the run is then surely still going, at a known
// point, when the test acts on its window. holdWhen runs on the worker's
// thread right after the routine has run on the user-interface thread.
class THoldingCaller : public TMainThreadCaller {
public:
    explicit THoldingCaller(std::function<bool()> holdWhen = {})
        : m_holdWhen(std::move(holdWhen)) {}
    ~THoldingCaller() override { Open(); }
    void SetInner(TMainThreadCaller* inner) { m_inner = inner; }
    void CallSync(const std::function<void()>& routine) override;
    bool Held();
    void Open();

private:
    TMainThreadCaller* m_inner = nullptr;
    std::function<bool()> m_holdWhen;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_held = false;
    bool m_open = false;
};

// Stands in for the desktop's text editor while it lives: the shell helpers
// find "editor %f" as the default text/plain application, and Start records
// each command line instead of starting a program.
class TEditorStandIn : public TShellLauncher {
public:
    TEditorStandIn();
    ~TEditorStandIn() override;
    TEditorStandIn(const TEditorStandIn&) = delete;
    TEditorStandIn& operator=(const TEditorStandIn&) = delete;

    QString TextEditorCommand() override { return QStringLiteral("editor %f"); }
    int Start(const QString& program, const QStringList& arguments) override {
        starts.push_back(QStringList{program} + arguments);
        return 0;
    }
    std::vector<QStringList> starts;

private:
    TShellLauncher* m_previous;
};

// The text of the label, or the title of the group box, named name in
// window; "<no NAME>" when there is neither.
QString TextOf(QWidget* window, const char* name);
// Clicks the button named name in window with the mouse; a failed check
// when it is missing or disabled.
void ClickButton(QWidget* window, const char* name);

// The child of root with that objectName and type, or null.
template <typename T>
T* Find(QWidget* root, const QString& objectName) {
    return root ? root->findChild<T*>(objectName) : nullptr;
}

} // namespace vdx::uitest

// A Qt Test main that gives the test program its own home first.
#define VDX_UITEST_MAIN(TestObject)                                                                \
    int main(int argc, char** argv) {                                                              \
        vdx::uitest::MakeTestHome();                                                               \
        QApplication app(argc, argv);                                                              \
        app.setAttribute(Qt::AA_Use96Dpi, true);                                                   \
        TestObject tc;                                                                             \
        QTEST_SET_MAIN_SOURCE_PATH                                                                 \
        return QTest::qExec(&tc, argc, argv);                                                      \
    }
