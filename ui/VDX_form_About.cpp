#include "ui/VDX_form_About.h"
#include "ui/VDX_unit_DialogParts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "platform/qt/VDX_unit_WindowPlacement.h"

namespace vdx {

namespace {

constexpr int kLogoSize = 64;

// A button that looks like a link: the link colour of the palette,
// underlined, flat; it takes the focus and Space like any button.
QPushButton* MakeLinkButton(const QString& text, const char* name, const QString& accessible) {
    QPushButton* button = MakeDialogButton(text, name);
    button->setAccessibleName(accessible);
    button->setFlat(true);
    button->setCursor(Qt::PointingHandCursor);
    QFont font = button->font();
    font.setUnderline(true);
    button->setFont(font);
    QPalette palette = button->palette();
    palette.setColor(QPalette::ButtonText, palette.color(QPalette::Link));
    button->setPalette(palette);
    return button;
}

} // namespace

QUrl MakerWebsiteUrl() {
    return QUrl(QString::fromLatin1(kMakerWebsite));
}

QUrl SupportMailUrl() {
    QUrl mail(QStringLiteral("mailto:") + QString::fromLatin1(kSupportMail));
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("subject"), QStringLiteral("Support inquiry for VXL ver ") +
                                                      QString::fromLatin1(kProgramVersion));
    mail.setQuery(query);
    return mail;
}

Tform_About::Tform_About(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("form_About"));
    setWindowTitle(tr("About %1").arg(QString::fromLatin1(kProgramName)));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("imgLogo"));
    QIcon icon = owner ? owner->window()->windowIcon() : QApplication::windowIcon();
    if (icon.isNull())
        icon = style()->standardIcon(QStyle::SP_ComputerIcon);
    logo->setPixmap(icon.pixmap(QSize(kLogoSize, kLogoSize), devicePixelRatioF()));
    logo->setAlignment(Qt::AlignTop);

    auto* name = new QLabel(QString::fromLatin1(kProgramName), this);
    name->setObjectName(QStringLiteral("lblProductName"));
    QFont nameFont = name->font();
    nameFont.setBold(true);
    nameFont.setPointSizeF(nameFont.pointSizeF() * 1.6);
    name->setFont(nameFont);
    auto* version = new QLabel(tr("Version %1").arg(QString::fromLatin1(kProgramVersion)), this);
    version->setObjectName(QStringLiteral("lblVersion"));
    version->setTextInteractionFlags(Qt::TextSelectableByMouse);
    auto* purpose =
        new QLabel(tr("Finds duplicate files by name, size and content, and helps you remove "
                      "them safely."),
                   this);
    purpose->setObjectName(QStringLiteral("lblPurpose"));
    purpose->setWordWrap(true);
    purpose->setMinimumWidth(purpose->fontMetrics().averageCharWidth() * 48);

    QPushButton* website =
        MakeLinkButton(QString::fromLatin1(kMakerWebsite), "btnLinkWebsite", tr("Vardex website"));
    QPushButton* mail =
        MakeLinkButton(QString::fromLatin1(kSupportMail), "btnLinkMail", tr("Send feedback"));
    QPushButton* ok = MakeDialogButton(tr("&Ok"), "btnOk");
    ok->setDefault(true);
    ok->setAutoDefault(true);

    auto* links = new QVBoxLayout;
    links->setSpacing(0);
    for (QPushButton* link : {website, mail}) {
        auto* row = new QHBoxLayout;
        row->addWidget(link);
        row->addStretch(1);
        links->addLayout(row);
    }
    auto* text = new QVBoxLayout;
    text->addWidget(name);
    text->addWidget(version);
    text->addSpacing(8);
    text->addWidget(purpose);
    text->addSpacing(8);
    text->addLayout(links);
    auto* body = new QHBoxLayout;
    body->addWidget(logo);
    body->addSpacing(12);
    body->addLayout(text, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(website, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(MakerWebsiteUrl()); });
    connect(mail, &QPushButton::clicked, this, [] { QDesktopServices::openUrl(SupportMailUrl()); });
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    ok->setFocus();
}

void ExecuteAbout(QWidget* owner) {
    Tform_About about(owner);
    about.adjustSize();
    CenterOverOwner(&about, owner ? owner->window() : nullptr);
    about.exec();
}

} // namespace vdx
