// The about window: what it says, and that its two links open the maker's
// web page and a mail to the support address (caught by URL handlers, so
// no browser or mail program starts).

#include <QApplication>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>
#include <QtTest>

#include "tests/ui/support/VDX_uitest_Support.h"
#include "ui/VDX_form_About.h"

using namespace vdx;
using vdx::uitest::Find;
using vdx::uitest::WhenModal;

namespace {

// Records the URLs the desktop is asked to open.
class TUrlCatcher : public QObject {
    Q_OBJECT
public:
    TUrlCatcher() {
        for (const char* scheme : {"https", "mailto"})
            QDesktopServices::setUrlHandler(QString::fromLatin1(scheme), this, "Open");
    }
    ~TUrlCatcher() override {
        for (const char* scheme : {"https", "mailto"})
            QDesktopServices::unsetUrlHandler(QString::fromLatin1(scheme));
    }
    QList<QUrl> opened;

public slots:
    void Open(const QUrl& url) { opened << url; }
};

} // namespace

class AboutTest : public QObject {
    Q_OBJECT
private slots:
    void NamesTheProgramAndOpensItsLinks() {
        TUrlCatcher catcher;
        WhenModal(QStringLiteral("form_About"), [](QWidget* w) {
            QCOMPARE(Find<QLabel>(w, QStringLiteral("lblProductName"))->text(),
                     QStringLiteral("Vardex Lite"));
            QCOMPARE(Find<QLabel>(w, QStringLiteral("lblVersion"))->text(),
                     QStringLiteral("Version 1.0.1"));
            QCOMPARE(uitest::UnnamedControls(w), QStringList());
            Find<QPushButton>(w, QStringLiteral("btnLinkWebsite"))->click();
            Find<QPushButton>(w, QStringLiteral("btnLinkMail"))->click();
            // Enter presses OK.
            QTest::keyClick(w, Qt::Key_Return);
        });
        ExecuteAbout(nullptr);
        QCOMPARE(catcher.opened.size(), 2);
        QCOMPARE(catcher.opened[0], QUrl(QStringLiteral("https://vardex.example.org/")));
        const QUrl mail = catcher.opened[1];
        QCOMPARE(mail.scheme(), QStringLiteral("mailto"));
        QCOMPARE(mail.path(), QStringLiteral("support@vardex.example.org"));
        QCOMPARE(QUrlQuery(mail).queryItemValue(QStringLiteral("subject"), QUrl::FullyDecoded),
                 QStringLiteral("Support inquiry for VXL ver 1.0.1"));
    }
};

VDX_UITEST_MAIN(AboutTest)
#include "About_test.moc"
