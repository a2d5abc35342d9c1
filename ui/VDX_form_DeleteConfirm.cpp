#include "ui/VDX_form_DeleteConfirm.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QStringList>
#include <QStyle>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>
#include <algorithm>

#include "engine/VDX_unit_Helpers.h"
#include "operations/VDX_unit_SafetyAnalysis.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_WindowPlacement.h"
#include "ui/VDX_unit_DialogParts.h"

namespace vdx {

namespace {

constexpr int kHelpContext = 21;

// Writes the document the way its pieces are specified: runs stay on the
// current line, a paragraph ends it; a carriage return inside a text ends a
// paragraph too, and line feeds are dropped.
class TVerdictWriter {
public:
    TVerdictWriter(QTextDocument& document, const QFont& font) : m_cursor(&document) {
        document.clear();
        document.setDefaultFont(font);
        m_plain.setFont(font);
        m_bold = m_plain;
        m_bold.setFontWeight(QFont::Bold);
        m_red = m_plain;
        m_red.setForeground(QColor(255, 0, 0));
        m_green = m_plain;
        m_green.setForeground(QColor(0, 128, 0));
    }

    void Run(const QString& text, const QTextCharFormat& format) {
        const QStringList lines = QString(text).remove(QLatin1Char('\n')).split(QLatin1Char('\r'));
        for (qsizetype i = 0; i < lines.size(); ++i) {
            if (i > 0)
                m_cursor.insertBlock();
            m_cursor.insertText(lines[i], format);
        }
    }
    void Paragraph(const QString& text, const QTextCharFormat& format) {
        Run(text, format);
        m_cursor.insertBlock();
    }

    const QTextCharFormat& Plain() const { return m_plain; }
    const QTextCharFormat& Bold() const { return m_bold; }
    const QTextCharFormat& Red() const { return m_red; }
    const QTextCharFormat& Green() const { return m_green; }

private:
    QTextCursor m_cursor;
    QTextCharFormat m_plain;
    QTextCharFormat m_bold;
    QTextCharFormat m_red;
    QTextCharFormat m_green;
};

} // namespace

void BuildVerdictDocument(QTextDocument& document, const QFont& font,
                          const TSafetyAnalysis& analysis, const TUnjudgedFiles& unjudged,
                          bool deleteDirectly) {
    TVerdictWriter w(document, font);
    const QString indent = QStringLiteral("  ");
    w.Paragraph(QStringLiteral(" "), w.Plain());
    for (std::size_t i = 0; i < analysis.ItemCount(); ++i) {
        const TOutputItem& item = analysis.Item(i);
        w.Run(ToQString(item.title), w.Bold());
        w.Paragraph(ToQString(item.details), w.Plain());
        w.Run(indent, w.Plain());
        w.Paragraph(ToQString(item.selection), w.Plain());
        w.Run(indent, w.Plain());
        w.Paragraph(ToQString(item.verdict), item.alert ? w.Red() : w.Green());
        if (!item.advice.empty()) {
            w.Run(indent, w.Plain());
            w.Paragraph(ToQString(item.advice) + QStringLiteral("\r\n"), w.Plain());
        } else {
            w.Paragraph(QString(), w.Bold());
        }
    }
    if (unjudged.count > 0) {
        w.Paragraph(QObject::tr("Files on no known volume"), w.Bold());
        w.Run(indent, w.Plain());
        w.Paragraph(QObject::tr("%1 files (total %2 bytes) are selected to delete from these "
                                "volumes")
                        .arg(GroupedNumber(static_cast<std::uint64_t>(unjudged.count)),
                             GroupedNumber(unjudged.bytes)),
                    w.Plain());
        w.Run(indent, w.Plain());
        w.Paragraph(deleteDirectly
                        ? QObject::tr("No verdict is known for these files. They will not be "
                                      "deleted.")
                        : QObject::tr("No verdict is known for these files. They go into the "
                                      "Recycle Bin where their volume has one, and stay where "
                                      "they are otherwise."),
                    w.Red());
    }
}

Tform_DeleteConfirm::Tform_DeleteConfirm(QWidget* owner, const TSafetyAnalysis& analysis,
                                         std::int32_t count, std::uint64_t bytes,
                                         const TUnjudgedFiles& unjudged, bool deleteDirectly)
    : QDialog(owner) {
    setObjectName(QStringLiteral("form_DeleteConfirm"));
    setWindowTitle(tr("Confirm multiple file delete"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowIcon(style()->standardIcon(QStyle::SP_MessageBoxQuestion, nullptr, this));
    SetHelpContext(this, kHelpContext);

    auto makeLabel = [](const QString& text, const char* name, bool wrap) {
        auto* label = new QLabel(text);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextFormat(Qt::PlainText);
        label->setWordWrap(wrap);
        return label;
    };
    m_lblInfo =
        makeLabel(tr("Are you sure you want to delete whole list of %1 file(s) which "
                     "contains %2 bytes?")
                      .arg(GroupedNumber(static_cast<std::uint64_t>(count)), GroupedNumber(bytes)),
                  "lblInfo", false);
    m_lblWarning = makeLabel(tr("WARNING: Delete files at your own risk. You should make sure "
                                "those files can be deleted safely. If you are not sure, just "
                                "click the button <Cancel>."),
                             "lblWarning", true);
    m_lblRecommend = makeLabel(tr("We recommend you to move files to temporary folder for "
                                  "keeping some time before deletion."),
                               "lblRecommend", false);
    QLabel* picture = MakeWarningPicture(this);
    picture->setAlignment(Qt::AlignHCenter | Qt::AlignVCenter);

    const std::size_t items = analysis.ItemCount();
    m_gbxDrives =
        new QGroupBox(items == 1 ? tr(" List contains a drive from which you delete files ")
                                 : tr(" List contains %1 drives from which you delete files ")
                                       .arg(GroupedNumber(items)));
    m_gbxDrives->setObjectName(QStringLiteral("gbxDrives"));
    m_richEdit = new QTextEdit;
    m_richEdit->setObjectName(QStringLiteral("RichEdit"));
    m_richEdit->setAccessibleName(tr("Drives and verdicts"));
    m_richEdit->setReadOnly(true);
    m_richEdit->setFrameShape(QFrame::NoFrame);
    m_richEdit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_richEdit->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_richEdit->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    QPalette face = m_richEdit->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    m_richEdit->setPalette(face);
    BuildVerdictDocument(*m_richEdit->document(), font(), analysis, unjudged, deleteDirectly);
    auto* drives = new QVBoxLayout(m_gbxDrives);
    drives->addWidget(m_richEdit);

    m_btnStart = MakeDialogButton(tr("&Start delete files"), "btnStartDelete");
    m_btnCancel = MakeDialogButton(tr("&Cancel"), "btnCancel");
    m_btnCancel->setDefault(true);
    m_btnCancel->setAutoDefault(true);
    m_btnHelp = MakeDialogButton(tr("&Help"), "btnHelp");

    auto* texts = new QVBoxLayout;
    texts->addWidget(m_lblInfo);
    texts->addWidget(m_lblWarning);
    texts->addWidget(m_lblRecommend);
    auto* top = new QHBoxLayout;
    top->setObjectName(QStringLiteral("pnlTop"));
    top->addWidget(picture);
    top->addSpacing(8);
    top->addLayout(texts, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_btnStart);
    buttons->addWidget(m_btnCancel);
    buttons->addWidget(m_btnHelp);
    buttons->addStretch(1);

    auto* main = new QVBoxLayout(this);
    main->addLayout(top);
    main->addWidget(m_gbxDrives, 1);
    main->addLayout(buttons);

    setTabOrder(m_btnCancel, m_btnHelp);
    setTabOrder(m_btnHelp, m_richEdit);
    setTabOrder(m_richEdit, m_btnStart);
    connect(m_btnStart, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_btnHelp, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });

    // The width the two one-line texts need; the document's lines and two
    // more below the texts, within five sixths of the work area.
    const QFontMetrics metrics(font());
    const int textWidth = std::max(metrics.horizontalAdvance(m_lblInfo->text()),
                                   metrics.horizontalAdvance(m_lblRecommend->text())) +
                          8;
    m_lblInfo->setMinimumWidth(textWidth);
    m_richEdit->setMinimumHeight(3 * (metrics.lineSpacing() + 1));
    m_richEdit->document()->setTextWidth(textWidth);
    const int lines = m_richEdit->document()->lineCount() + 2;
    const QSize natural = sizeHint();
    int height = natural.height() - m_richEdit->sizeHint().height() +
                 lines * (metrics.lineSpacing() + 1) + 2 * m_richEdit->frameWidth();
    const QScreen* screen = owner ? owner->screen() : QGuiApplication::primaryScreen();
    if (screen)
        height = std::min(height, screen->availableGeometry().height() * 5 / 6);
    resize(natural.width(), std::max(height, minimumSizeHint().height()));
    m_btnCancel->setFocus();
}

bool ExecuteDeleteConfirm(QWidget* owner, const TSafetyAnalysis& analysis, std::int32_t count,
                          std::uint64_t bytes, const TUnjudgedFiles& unjudged,
                          bool deleteDirectly) {
    Tform_DeleteConfirm dialog(owner, analysis, count, bytes, unjudged, deleteDirectly);
    CenterOverOwner(&dialog, owner);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vdx
