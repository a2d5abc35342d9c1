// The help topics in help/: every context of the topic table opens its own
// topic in the help window; every topic is well-formed, titled, and reached
// from the contents; no link, anchor, stylesheet or picture points at
// nothing, and no picture lies unused.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMap>
#include <QSet>
#include <QTextBrowser>
#include <QUrl>
#include <QXmlStreamReader>
#include <QtTest>

#include "platform/qt/VDX_unit_Help.h"
#include "tests/ui/support/VDX_uitest_Support.h"

using namespace vdx;

namespace {

// What a topic names: its title, the anchors it offers and the targets it
// points at (links and the stylesheet; pictures with their alternative text).
struct TTopic {
    QString title;
    QSet<QString> anchors;
    QStringList links;
    QList<std::pair<QString, QString>> pictures;
    QString error;
};

TTopic ReadTopic(const QString& path) {
    TTopic topic;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        topic.error = file.errorString();
        return topic;
    }
    QXmlStreamReader xml(&file);
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = xml.attributes();
        if (attributes.hasAttribute(QStringLiteral("id")))
            topic.anchors.insert(attributes.value(QStringLiteral("id")).toString());
        const auto name = xml.name();
        if (name == QLatin1String("a") || name == QLatin1String("link"))
            topic.links.append(attributes.value(QStringLiteral("href")).toString());
        else if (name == QLatin1String("img"))
            topic.pictures.append({attributes.value(QStringLiteral("src")).toString(),
                                   attributes.value(QStringLiteral("alt")).toString()});
        else if (name == QLatin1String("title"))
            topic.title = xml.readElementText().trimmed();
    }
    if (xml.hasError())
        topic.error = QStringLiteral("line %1: %2").arg(xml.lineNumber()).arg(xml.errorString());
    return topic;
}

// A target inside the help folder: a relative path that stays below it.
bool InsideFolder(const QString& target) {
    const QString clean = QDir::cleanPath(target);
    return !clean.isEmpty() && !QDir::isAbsolutePath(clean) &&
           !clean.startsWith(QLatin1String(".."));
}

} // namespace

class HelpTopicsTest : public QObject {
    Q_OBJECT
private:
    QDir m_folder{QStringLiteral(VDX_HELP_SOURCE_DIR)};
    QMap<QString, TTopic> m_topics; // by file name

private slots:
    void initTestCase() {
        QVERIFY2(m_folder.exists(), qPrintable(m_folder.path()));
        for (const QString& name : m_folder.entryList({QStringLiteral("*.html")}, QDir::Files))
            m_topics.insert(name, ReadTopic(m_folder.filePath(name)));
        QVERIFY(!m_topics.isEmpty());
        SetHelpFolder(m_folder.path());
    }

    void EveryContextOpensItsTopic() {
        // Past the table's last context, and the environment grid's 310,
        // which is not in it.
        QList<int> contexts;
        for (int context = 0; context <= 60; ++context)
            contexts << context;
        contexts << 310;
        QStringList faults;
        for (int context : contexts) {
            const QString topic = HelpTopicOfContext(context);
            ShowHelpContext(context);
            if (HelpWindowTopic() != topic) {
                faults << QStringLiteral("context %1 shows '%2' instead of '%3'")
                              .arg(context)
                              .arg(HelpWindowTopic(), topic);
                continue;
            }
            // The window's title names the topic, so its <title> was read.
            const QString title = m_topics.value(topic).title;
            if (title.isEmpty() || !HelpWindow()->windowTitle().startsWith(title))
                faults << QStringLiteral("context %1: window title '%2'")
                              .arg(context)
                              .arg(HelpWindow()->windowTitle());
        }
        auto* browser = HelpWindow()->findChild<QTextBrowser*>(QStringLiteral("txtTopic"));
        QVERIFY(browser && !browser->toPlainText().trimmed().isEmpty());
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void TopicsAreWellFormedAndPointAtWhatExists() {
        QStringList faults;
        for (auto it = m_topics.cbegin(); it != m_topics.cend(); ++it) {
            const QString& name = it.key();
            const TTopic& topic = it.value();
            if (!topic.error.isEmpty()) {
                faults << name + QStringLiteral(": ") + topic.error;
                continue;
            }
            if (topic.title.isEmpty())
                faults << name + QStringLiteral(": no title");
            for (const QString& link : topic.links) {
                const QUrl url(link);
                const QString scheme = url.scheme();
                if (scheme == QLatin1String("https") || scheme == QLatin1String("mailto"))
                    continue;
                const QString target = url.path();
                if (!scheme.isEmpty() || (!target.isEmpty() && !InsideFolder(target)) ||
                    (target.isEmpty() && !url.hasFragment())) {
                    faults << name + QStringLiteral(": link '%1' leaves the help").arg(link);
                    continue;
                }
                const QString file = target.isEmpty() ? name : target;
                if (!QFileInfo(m_folder.filePath(file)).isFile()) {
                    faults << name + QStringLiteral(": link '%1' has no file").arg(link);
                    continue;
                }
                if (url.hasFragment() && !m_topics.value(file).anchors.contains(url.fragment()))
                    faults << name + QStringLiteral(": link '%1' has no anchor").arg(link);
            }
            for (const auto& [source, alternative] : topic.pictures) {
                if (!InsideFolder(source) || QImage(m_folder.filePath(source)).isNull())
                    faults << name + QStringLiteral(": picture '%1' is not there").arg(source);
                if (alternative.trimmed().isEmpty())
                    faults << name + QStringLiteral(": picture '%1' has no text").arg(source);
            }
        }
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }

    void EveryTopicAndPictureIsReachable() {
        const QString contents = QString::fromLatin1(kHelpContentsTopic);
        QSet<QString> reached{contents};
        QSet<QString> pictures;
        QStringList queue{contents};
        while (!queue.isEmpty()) {
            const TTopic topic = m_topics.value(queue.takeFirst());
            for (const auto& picture : topic.pictures)
                pictures.insert(QDir::cleanPath(picture.first));
            for (const QString& link : topic.links) {
                const QString target = QUrl(link).path();
                if (m_topics.contains(target) && !reached.contains(target)) {
                    reached.insert(target);
                    queue.append(target);
                }
            }
        }
        QStringList faults;
        for (const QString& name : m_topics.keys())
            if (!reached.contains(name))
                faults << name + QStringLiteral(" is not reached from the contents");
        const QDir images(m_folder.filePath(QStringLiteral("images")));
        for (const QString& name : images.entryList(QDir::Files))
            if (!pictures.contains(QStringLiteral("images/") + name))
                faults << QStringLiteral("images/%1 is shown by no topic").arg(name);
        QVERIFY2(faults.isEmpty(), qPrintable(faults.join(QLatin1Char('\n'))));
    }
};

VDX_UITEST_MAIN(HelpTopicsTest)
#include "HelpTopics_test.moc"
