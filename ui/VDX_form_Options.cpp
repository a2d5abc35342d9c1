#include "ui/VDX_form_Options.h"
#include "ui/VDX_unit_DialogParts.h"

#include <QAction>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QShortcut>
#include <QSpinBox>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <algorithm>

#include "engine/VDX_unit_Helpers.h"
#include "operations/VDX_unit_OperationLogs.h"
#include "platform/qt/VDX_unit_Choosers.h"
#include "platform/qt/VDX_unit_FolderBrowser.h"
#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_MessageBox.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_Shell.h"
#include "platform/qt/VDX_unit_WindowPlacement.h"

namespace vdx {

namespace {

constexpr int kWindowHelpContext = 30;
constexpr int kFolderDropDownLines = 12;
constexpr int kLogSizeMin = 100;
constexpr int kLogSizeMax = 100000;
constexpr int kLogSizeStep = 100;
constexpr int kPageIconSize = 16;
constexpr int kCaptionIconSize = 32;

// A page: its entry in the page list, its help context, and where its
// image comes from (the main window's action for the same subject, else
// the icon theme, else the style).
struct TPageInfo {
    const char* caption;
    int helpContext;
    const char* ownerAction;
    const char* themeIcon;
    QStyle::StandardPixmap fallback;
};
constexpr TPageInfo kPages[kOptionsPageCount] = {
    {QT_TRANSLATE_NOOP("Tform_Options", "General"), 36, "actOptions", "preferences-system",
     QStyle::SP_ComputerIcon},
    {QT_TRANSLATE_NOOP("Tform_Options", "Search result report"), 37, "actResAct_Report",
     "x-office-spreadsheet", QStyle::SP_FileIcon},
    {QT_TRANSLATE_NOOP("Tform_Options", "Log files"), 38, "actLogViewer", "text-x-generic",
     QStyle::SP_FileDialogDetailedView},
};

constexpr int kRolePage = Qt::UserRole;

QIcon PageIcon(const TPageInfo& page, const QWidget* owner, const QStyle* style) {
    if (owner)
        if (const auto* action =
                owner->window()->findChild<QAction*>(QString::fromLatin1(page.ownerAction)))
            if (!action->icon().isNull())
                return action->icon();
    return QIcon::fromTheme(QString::fromLatin1(page.themeIcon),
                            style->standardIcon(page.fallback));
}

// "B", "I", "U", "S" for the style bits in that order, or "Normal".
QString StyleLetters(std::int32_t style) {
    QString letters;
    if (style & kFontBold)
        letters += QLatin1Char('B');
    if (style & kFontItalic)
        letters += QLatin1Char('I');
    if (style & kFontUnderline)
        letters += QLatin1Char('U');
    if (style & kFontStrikeOut)
        letters += QLatin1Char('S');
    return letters.isEmpty() ? QStringLiteral("Normal") : letters;
}

std::int32_t ColorValue(const QColor& color) {
    return RgbColor(color.red(), color.green(), color.blue());
}

// The page list: each entry its image and its name, centred vertically,
// the selected one in the settings' selection colours.
class TSheetDelegate : public QStyledItemDelegate {
public:
    TSheetDelegate(QListWidget* list, const TSettings& settings)
        : QStyledItemDelegate(list), m_list(list), m_settings(settings) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const TEntryColors colors = BeginEntry(painter, option, m_list, m_settings.globals);
        const QRect inner = option.rect.adjusted(kMargin, 0, -kMargin, 0);
        const QIcon icon = index.data(Qt::DecorationRole).value<QIcon>();
        const QRect iconRect(inner.left(), inner.top() + (inner.height() - kPageIconSize) / 2,
                             kPageIconSize, kPageIconSize);
        icon.paint(painter, iconRect, Qt::AlignCenter,
                   m_list->isEnabled() ? QIcon::Normal : QIcon::Disabled);
        const QRect textRect = inner.adjusted(kPageIconSize + kMargin, 0, 0, 0);
        painter->drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                          index.data(Qt::DisplayRole).toString());
        EndEntry(painter, option, colors, m_list);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QFontMetrics& metrics = option.fontMetrics;
        const int width = 3 * kMargin + kPageIconSize +
                          metrics.horizontalAdvance(index.data(Qt::DisplayRole).toString());
        return {width, std::max(kPageIconSize, metrics.height()) + 2 * kMargin};
    }

private:
    static constexpr int kMargin = 6;
    QListWidget* m_list;
    const TSettings& m_settings;
};

} // namespace

// ---------------------------------------------------------------------------
// TFolderLabel

TFolderLabel::TFolderLabel(QWidget* parent) : QLabel(parent) {
    setTextFormat(Qt::PlainText);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TFolderLabel::SetFolder(const QString& folder) {
    m_folder = folder;
    setAccessibleDescription(DisplayFileText(ToU16(folder)));
    Refit();
}

QSize TFolderLabel::sizeHint() const {
    // A long folder must not widen the window; it is fitted instead.
    return {fontMetrics().averageCharWidth() * 30, QLabel::sizeHint().height()};
}

QSize TFolderLabel::minimumSizeHint() const {
    return {0, QLabel::minimumSizeHint().height()};
}

void TFolderLabel::resizeEvent(QResizeEvent* event) {
    QLabel::resizeEvent(event);
    Refit();
}

void TFolderLabel::Refit() {
    const QString full = DisplayFileText(ToU16(m_folder));
    const QString shown = FitPathToWidth(full, font(), std::max(contentsRect().width(), 0));
    setText(shown);
    setToolTip(shown != full ? full : QString());
}

void TFolderLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()) &&
        onActivate)
        onActivate();
}

void TFolderLabel::keyPressEvent(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (event->modifiers() == Qt::NoModifier || event->modifiers() == Qt::KeypadModifier) {
            if (onActivate)
                onActivate();
            event->accept();
            return;
        }
        break;
    default:
        break;
    }
    QLabel::keyPressEvent(event);
}

void TFolderLabel::paintEvent(QPaintEvent* event) {
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    QPainter painter(this);
    QStyleOptionFocusRect focus;
    focus.initFrom(this);
    focus.rect = contentsRect().intersected(
        QRect(contentsRect().topLeft(),
              QSize(fontMetrics().horizontalAdvance(text()) + 2, contentsRect().height())));
    style()->drawPrimitive(QStyle::PE_FrameFocusRect, &focus, &painter, this);
}

// ---------------------------------------------------------------------------
// Tform_Options

Tform_Options::Tform_Options(QWidget* owner, TSettings& settings)
    : QDialog(owner), m_settings(settings) {
    setObjectName(QStringLiteral("form_Options"));
    setWindowTitle(tr("Options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    SetHelpContext(this, kWindowHelpContext);
    if (owner)
        if (const auto* action = owner->window()->findChild<QAction*>(QStringLiteral("actOptions")))
            setWindowIcon(action->icon());

    m_lbxSheets = new QListWidget(this);
    m_lbxSheets->setObjectName(QStringLiteral("lbxSheets"));
    m_lbxSheets->setAccessibleName(tr("Pages"));
    m_lbxSheets->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lbxSheets->setUniformItemSizes(true);
    m_lbxSheets->setItemDelegate(new TSheetDelegate(m_lbxSheets, m_settings));
    m_lbxSheets->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    int listWidth = 0;
    for (int page = 0; page < kOptionsPageCount; ++page) {
        auto* item = new QListWidgetItem(PageIcon(kPages[page], owner, style()),
                                         tr(kPages[page].caption), m_lbxSheets);
        item->setData(kRolePage, page);
        listWidth = std::max(listWidth, m_lbxSheets->sizeHintForColumn(0));
    }
    m_lbxSheets->setFixedWidth(listWidth + 2 * m_lbxSheets->frameWidth() + 4);
    m_lbxSheets->viewport()->installEventFilter(this);

    // The caption bar over the pages: the page's image and name in the
    // selection colours.
    m_pnlMainCaption = new QFrame(this);
    m_pnlMainCaption->setObjectName(QStringLiteral("pnlMainCaption"));
    m_pnlMainCaption->setAutoFillBackground(true);
    QPalette captionPalette = m_pnlMainCaption->palette();
    captionPalette.setColor(QPalette::Window,
                            SettingsColor(m_settings.globals.selectionBack, captionPalette));
    captionPalette.setColor(QPalette::WindowText,
                            SettingsColor(m_settings.globals.selectionText, captionPalette));
    m_pnlMainCaption->setPalette(captionPalette);
    m_imgMainCaption = new QLabel(m_pnlMainCaption);
    m_imgMainCaption->setObjectName(QStringLiteral("imgMainCaption"));
    m_imgMainCaption->setFixedSize(kCaptionIconSize, kCaptionIconSize);
    m_lblMainCaption = new QLabel(m_pnlMainCaption);
    m_lblMainCaption->setObjectName(QStringLiteral("lblMainCaption"));
    m_lblMainCaption->setTextFormat(Qt::PlainText);
    QFont captionFont = m_lblMainCaption->font();
    captionFont.setBold(true);
    captionFont.setPointSizeF(captionFont.pointSizeF() * 1.25);
    m_lblMainCaption->setFont(captionFont);
    auto* captionLayout = new QHBoxLayout(m_pnlMainCaption);
    captionLayout->setContentsMargins(8, 4, 8, 4);
    captionLayout->addWidget(m_imgMainCaption);
    captionLayout->addWidget(m_lblMainCaption, 1);

    m_pages = new QStackedWidget(this);
    m_pages->setObjectName(QStringLiteral("pnlPages"));
    m_pages->addWidget(BuildGeneralPage());
    m_pages->addWidget(BuildReportPage());
    m_pages->addWidget(BuildLogPage());

    m_btnHelp = MakeDialogButton(tr("&Help"), "btnHelp");
    m_btnSave = MakeDialogButton(tr("&Save"), "btnSave");
    m_btnSave->setDefault(true);
    m_btnSave->setAutoDefault(true);
    m_btnCancel = MakeDialogButton(tr("&Cancel"), "btnCancel");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_btnHelp);
    buttons->addStretch(1);
    buttons->addWidget(m_btnSave);
    buttons->addWidget(m_btnCancel);

    auto* right = new QVBoxLayout;
    right->addWidget(m_pnlMainCaption);
    right->addWidget(m_pages, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_lbxSheets);
    body->addLayout(right, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(body, 1);
    layout->addLayout(buttons);

    connect(m_lbxSheets, &QListWidget::currentRowChanged, this, &Tform_Options::SelectPage);
    connect(m_btnSave, &QPushButton::clicked, this, &Tform_Options::accept);
    connect(m_btnCancel, &QPushButton::clicked, this, &Tform_Options::reject);
    connect(m_btnHelp, &QPushButton::clicked, this,
            [this] { ShowHelpContext(HelpContextOf(this)); });
    // Ctrl+Tab and Ctrl+Shift+Tab turn the pages from wherever the focus is,
    // as in tabbed dialogs.
    auto* next = new QShortcut(QKeySequence::NextChild, this);
    connect(next, &QShortcut::activated, this,
            [this] { SelectPage((CurrentPage() + 1) % kOptionsPageCount); });
    auto* previous = new QShortcut(QKeySequence::PreviousChild, this);
    connect(previous, &QShortcut::activated, this,
            [this] { SelectPage((CurrentPage() + kOptionsPageCount - 1) % kOptionsPageCount); });
}

Tform_Options::~Tform_Options() = default;

QWidget* Tform_Options::BuildGeneralPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pnlGeneral"));
    auto check = [page](const char* name, const QString& caption) {
        auto* box = new QCheckBox(caption, page);
        box->setObjectName(QString::fromLatin1(name));
        box->setAccessibleName(PlainCaption(caption));
        return box;
    };

    m_chkColor = check("chkColor", tr("Co&lored main columns in result views"));
    m_pnlColor = new QWidget(page);
    m_pnlColor->setObjectName(QStringLiteral("pnlColor"));
    BuildColorRow(m_colorSN, "SN", tr("Same name, Same size, Same name-size"));
    BuildColorRow(m_colorSC, "SC", tr("Same Content, Full clones, Zero size"));
    auto* colorLayout = new QGridLayout(m_pnlColor);
    colorLayout->setContentsMargins(24, 0, 0, 0);
    int row = 0;
    for (TColorRow* color : {&m_colorSN, &m_colorSC}) {
        colorLayout->addWidget(color->caption, row, 0);
        colorLayout->addWidget(color->swatch, row, 1);
        colorLayout->addWidget(color->button, row, 2);
        ++row;
    }
    colorLayout->setColumnStretch(0, 1);

    m_chkCutPaths = check("chkCutPaths", tr("Cu&t paths in result views"));
    m_chkHiddenFolders = check("chkHiddenFolders", tr("Protect h&idden folders"));
    m_chkWindowsFolder = check("chkWindowsFolder", tr("Protect &Windows folder"));
    m_chkProgramFolder = check("chkProgramFolder", tr("Protect &Program Files folder"));
    m_chkDeleteDirectly =
        check("chkDeleteDirectly", tr("&Delete files directly (do not move into the Recycle Bin)"));

    auto* gbxResultFont = new QGroupBox(tr("Result views font"), page);
    gbxResultFont->setObjectName(QStringLiteral("gbxResultFont"));
    m_lblFontDescription = new QLabel(gbxResultFont);
    m_lblFontDescription->setObjectName(QStringLiteral("LTreesFont"));
    m_lblFontDescription->setTextFormat(Qt::PlainText);
    m_lblFontSample = new QLabel(QStringLiteral("AaBbYyZz"), gbxResultFont);
    m_lblFontSample->setObjectName(QStringLiteral("lblLTreeFontEx"));
    m_lblFontSample->setAccessibleName(tr("Font sample"));
    m_lblFontSample->setFrameShape(QFrame::StyledPanel);
    m_lblFontSample->setFrameShadow(QFrame::Sunken);
    m_lblFontSample->setAlignment(Qt::AlignCenter);
    m_lblFontSample->setAutoFillBackground(true);
    m_lblFontSample->setBackgroundRole(QPalette::Base);
    m_lblFontSample->setForegroundRole(QPalette::Text);
    m_lblFontSample->setMinimumHeight(3 * fontMetrics().height());
    // The mnemonic of the specified "C&hange font" is that of "&Help".
    m_btnChangeFont = MakeDialogButton(tr("Chan&ge font..."), "btnChangeFont");
    m_btnFontColor = MakeDialogButton(tr("Font c&olor..."), "btnFontColor");
    auto* fontButtons = new QVBoxLayout;
    fontButtons->addWidget(m_btnChangeFont);
    fontButtons->addWidget(m_btnFontColor);
    fontButtons->addStretch(1);
    auto* fontLayout = new QGridLayout(gbxResultFont);
    fontLayout->addWidget(m_lblFontDescription, 0, 0);
    fontLayout->addWidget(m_lblFontSample, 1, 0);
    fontLayout->addLayout(fontButtons, 0, 1, 2, 1);
    fontLayout->setColumnStretch(0, 1);

    auto* lblInfIniLocation =
        new QLabel(tr("Location of 'qvd.ini' file with program settings:"), page);
    lblInfIniLocation->setObjectName(QStringLiteral("lblInf_IniLocation"));
    m_lblIniLocation = new TFolderLabel(page);
    m_lblIniLocation->setObjectName(QStringLiteral("lblIniLocation"));
    m_lblIniLocation->setAccessibleName(tr("Location of the settings file"));
    m_lblIniLocation->onActivate = [this] { ExploreShownFolder(m_lblIniLocation->Folder()); };
    lblInfIniLocation->setBuddy(m_lblIniLocation);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addWidget(m_chkColor);
    layout->addWidget(m_pnlColor);
    layout->addSpacing(6);
    for (QCheckBox* box : {m_chkCutPaths, m_chkHiddenFolders, m_chkWindowsFolder,
                           m_chkProgramFolder, m_chkDeleteDirectly})
        layout->addWidget(box);
    layout->addSpacing(6);
    layout->addWidget(gbxResultFont);
    layout->addStretch(1);
    layout->addWidget(lblInfIniLocation);
    layout->addWidget(m_lblIniLocation);

    connect(m_chkColor, &QCheckBox::toggled, this, &Tform_Options::UpdateEnabling);
    connect(m_btnChangeFont, &QPushButton::clicked, this, &Tform_Options::PickFont);
    connect(m_btnFontColor, &QPushButton::clicked, this, &Tform_Options::PickFontColor);
    return page;
}

void Tform_Options::BuildColorRow(TColorRow& row, const char* suffix, const QString& caption) {
    const QString name = QString::fromLatin1(suffix);
    row.caption = new QLabel(caption, m_pnlColor);
    row.caption->setObjectName(QStringLiteral("lblColor") + name);
    row.swatch = new QFrame(m_pnlColor);
    row.swatch->setObjectName(QStringLiteral("shpColor") + name);
    row.swatch->setFrameShape(QFrame::Box);
    row.swatch->setAutoFillBackground(true);
    row.swatch->setFixedSize(4 * fontMetrics().height(), fontMetrics().height() + 6);
    row.swatch->setToolTip(tr("Double click to set the color"));
    row.swatch->installEventFilter(this);
    row.button = MakeDialogButton(tr("Set color"), "");
    row.button->setParent(m_pnlColor);
    row.button->setObjectName(QStringLiteral("btnSetColor") + name);
    row.button->setAccessibleName(tr("Set color: %1").arg(caption));
    connect(row.button, &QPushButton::clicked, this, [this, &row] { PickColor(row); });
}

QWidget* Tform_Options::BuildReportPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pnlReport"));
    QLayout* folder =
        BuildFolderRow(page, m_report, "Report", tr("P&ath to report files folder:"),
                       tr("Actual Report folder:"), u"Locate folder for report files:");

    auto* gbxReport = new QGroupBox(tr("Include additional information into report"), page);
    gbxReport->setObjectName(QStringLiteral("gbxReport"));
    m_chkReportGroups =
        new QCheckBox(tr("&Group caption: summary info for every group of duplicates"), gbxReport);
    m_chkReportGroups->setObjectName(QStringLiteral("chkReport_Groups"));
    m_chkReportGroups->setAccessibleName(PlainCaption(m_chkReportGroups->text()));
    m_chkReportSummary = new QCheckBox(tr("Su&mmary report information"), gbxReport);
    m_chkReportSummary->setObjectName(QStringLiteral("chkReport_Summary"));
    m_chkReportSummary->setAccessibleName(PlainCaption(m_chkReportSummary->text()));
    auto* groupLayout = new QVBoxLayout(gbxReport);
    groupLayout->addWidget(m_chkReportGroups);
    groupLayout->addWidget(m_chkReportSummary);

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addLayout(folder);
    layout->addSpacing(12);
    layout->addWidget(gbxReport);
    layout->addStretch(1);
    return page;
}

QLayout* Tform_Options::BuildFolderRow(QWidget* page, TFolderRow& row, const char* kind,
                                       const QString& caption, const QString& actualCaption,
                                       std::u16string_view browseTitle) {
    const QString name = QString::fromLatin1(kind);
    row.caption = new QLabel(caption, page);
    row.caption->setObjectName(QStringLiteral("lbl%1Path").arg(name));
    row.combo = MakeHistoryCombo("", PlainCaption(caption).chopped(1), kFolderDropDownLines);
    row.combo->setParent(page);
    row.combo->setObjectName(QStringLiteral("cmb%1Folder").arg(name));
    row.caption->setBuddy(row.combo);
    row.browse = MakeDialogButton(tr("&Browse..."), "");
    row.browse->setParent(page);
    row.browse->setObjectName(QStringLiteral("btn%1Browse").arg(name));
    row.browse->setAccessibleName(tr("Browse for the %1 folder").arg(name.toLower()));
    row.actualCaption = new QLabel(actualCaption, page);
    row.actualCaption->setObjectName(QStringLiteral("lblInf_Actual%1").arg(name));
    row.actual = new TFolderLabel(page);
    row.actual->setObjectName(QStringLiteral("lblActual%1").arg(name));
    row.actual->setAccessibleName(PlainCaption(actualCaption).chopped(1));
    row.actual->onActivate = [this, &row] { ExploreShownFolder(row.actual->Folder()); };
    // A double click in the box drops its list down.
    row.combo->lineEdit()->installEventFilter(this);
    connect(row.combo, &QComboBox::editTextChanged, this,
            [this, &row] { UpdateActualFolder(row); });
    connect(row.browse, &QPushButton::clicked, this,
            [this, &row, browseTitle] { Browse(row, browseTitle); });

    auto* grid = new QGridLayout;
    grid->addWidget(row.caption, 0, 0, 1, 2);
    grid->addWidget(row.combo, 1, 0);
    grid->addWidget(row.browse, 1, 1);
    auto* actual = new QHBoxLayout;
    actual->addWidget(row.actualCaption);
    actual->addWidget(row.actual, 1);
    grid->addLayout(actual, 2, 0, 1, 2);
    return grid;
}

QWidget* Tform_Options::BuildLogPage() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("pnlLog"));
    QLayout* folder = BuildFolderRow(page, m_log, "Log", tr("P&ath to log files folder:"),
                                     tr("Actual Log folder:"), u"Locate folder for log files:");
    m_logError.errorLog = true;
    QGroupBox* fullGroup =
        BuildLogGroup(page, m_logFull, "LogFull", tr("Store &full log"), tr("Full log filename:"));
    QGroupBox* errorGroup = BuildLogGroup(page, m_logError, "LogError", tr("Store &error log"),
                                          tr("Error log filename:"));

    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 6, 0, 0);
    layout->addLayout(folder);
    layout->addSpacing(12);
    layout->addWidget(m_logFull.use);
    layout->addWidget(fullGroup);
    layout->addSpacing(6);
    layout->addWidget(m_logError.use);
    layout->addWidget(errorGroup);
    layout->addStretch(1);
    return page;
}

QGroupBox* Tform_Options::BuildLogGroup(QWidget* page, TLogGroup& log, const char* kind,
                                        const QString& useCaption, const QString& nameCaption) {
    const QString name = QString::fromLatin1(kind);
    const QString which = log.errorLog ? tr("error log") : tr("full log");
    log.use = new QCheckBox(useCaption, page);
    log.use->setObjectName(QStringLiteral("chk") + name);
    log.use->setAccessibleName(PlainCaption(useCaption));
    log.group = new QGroupBox(page);
    log.group->setObjectName(QStringLiteral("gbx") + name);
    auto named = [&name](QWidget* w, const char* prefix, const char* suffix) {
        w->setObjectName(QString::fromLatin1(prefix) + name + QString::fromLatin1(suffix));
    };
    log.nameCaption = new QLabel(nameCaption, log.group);
    named(log.nameCaption, "lbl", "_inf");
    log.namePreview = new QLabel(log.group);
    named(log.namePreview, "lbl", "_ex");
    log.namePreview->setTextFormat(Qt::PlainText);
    log.namePreview->setTextInteractionFlags(Qt::TextSelectableByMouse);
    log.namePreview->setAccessibleName(PlainCaption(nameCaption).chopped(1));
    auto radio = [&](const char* suffix, const QString& caption) {
        auto* button = new QRadioButton(caption, log.group);
        named(button, "rbt", suffix);
        button->setAccessibleName(caption + QStringLiteral(" (") + which + QLatin1Char(')'));
        return button;
    };
    log.createNew = radio("_new", tr("create new logfile for each file deleting"));
    log.single = radio("_single", tr("always write log to single file"));
    log.overwrite = radio("_Overwrite", tr("Overwrite existing file"));
    log.append = radio("_Append", tr("Append to existing file"));
    // Two pairs in one group: each pair excludes only its own partner.
    auto* modes = new QButtonGroup(log.group);
    modes->addButton(log.createNew);
    modes->addButton(log.single);
    auto* writes = new QButtonGroup(log.group);
    writes->addButton(log.overwrite);
    writes->addButton(log.append);
    log.sizeCaption = new QLabel(tr("Max log file size:"), log.group);
    named(log.sizeCaption, "lbl", "_Size");
    log.size = new QSpinBox(log.group);
    named(log.size, "spn", "_Size");
    log.size->setRange(kLogSizeMin, kLogSizeMax);
    log.size->setSingleStep(kLogSizeStep);
    log.size->setAccessibleName(tr("Max %1 file size in KBytes").arg(which));
    log.sizeCaption->setBuddy(log.size);
    log.sizeUnit = new QLabel(tr("KBytes"), log.group);
    named(log.sizeUnit, "lbl", "_KBytes");

    constexpr int kIndent = 24;
    auto* grid = new QGridLayout(log.group);
    grid->setColumnMinimumWidth(0, kIndent);
    grid->setColumnMinimumWidth(1, kIndent);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(log.nameCaption);
    nameRow->addWidget(log.namePreview, 1);
    grid->addLayout(nameRow, 0, 0, 1, 6);
    grid->addWidget(log.createNew, 1, 0, 1, 6);
    grid->addWidget(log.single, 2, 0, 1, 6);
    grid->addWidget(log.overwrite, 3, 1, 1, 5);
    grid->addWidget(log.append, 4, 1, 1, 5);
    grid->addWidget(log.sizeCaption, 5, 2);
    grid->addWidget(log.size, 5, 3);
    grid->addWidget(log.sizeUnit, 5, 4);
    grid->setColumnStretch(5, 1);

    connect(log.use, &QCheckBox::toggled, this, &Tform_Options::UpdateEnabling);
    connect(log.single, &QRadioButton::toggled, this, &Tform_Options::UpdateEnabling);
    connect(log.append, &QRadioButton::toggled, this, &Tform_Options::UpdateEnabling);
    connect(log.createNew, &QRadioButton::toggled, this, [this, &log] { UpdatePreview(log); });
    return log.group;
}

// ---------------------------------------------------------------------------
// Showing

void Tform_Options::Prepare() {
    const TSettings& s = m_settings;
    m_chkColor->setChecked(s.bColorViews);
    m_colorSN.value = s.clColorSN;
    m_colorSC.value = s.clColorSC;
    ShowColor(m_colorSN);
    ShowColor(m_colorSC);
    m_chkCutPaths->setChecked(s.bCutPaths);
    m_chkHiddenFolders->setChecked(s.bHiddenFolders);
    m_chkWindowsFolder->setChecked(s.bWindowsFolder);
    m_chkProgramFolder->setChecked(s.bProgramFolder);
    m_chkDeleteDirectly->setChecked(s.bDeleteDirectly);
    m_font = s.resultFont;
    ShowFont();
    m_lblIniLocation->SetFolder(ToQString(TrimText(ExpandEnvVars(TrimText(s.settingsFolder)))));

    FillHistoryCombo(m_report.combo, s.reportPathHistory, s.ReportFolder, true);
    FillHistoryCombo(m_log.combo, s.logPathHistory, s.LogFolder, true);
    UpdateActualFolder(m_report);
    UpdateActualFolder(m_log);
    m_chkReportGroups->setChecked(s.bReport_Groups);
    m_chkReportSummary->setChecked(s.bReport_Summary);
    LoadLogGroup(m_logFull, s.LogFull_bUse, s.LogFull_bCreateNew, s.LogFull_bOverwrite,
                 s.LogFull_MaxSize);
    LoadLogGroup(m_logError, s.LogError_bUse, s.LogError_bCreateNew, s.LogError_bOverwrite,
                 s.LogError_MaxSize);
    UpdateEnabling();
    m_lbxSheets->setFocus();
}

void Tform_Options::LoadLogGroup(TLogGroup& log, bool use, bool createNew, bool overwrite,
                                 std::int32_t maxSize) {
    log.use->setChecked(use);
    (createNew ? log.createNew : log.single)->setChecked(true);
    (overwrite ? log.overwrite : log.append)->setChecked(true);
    log.size->setValue(std::clamp<std::int32_t>(maxSize, kLogSizeMin, kLogSizeMax));
    UpdatePreview(log);
}

void Tform_Options::SelectPage(int page) {
    if (page < 0 || page >= kOptionsPageCount)
        page = kOptionsGeneral;
    if (m_lbxSheets->currentRow() != page) {
        // Comes back here through currentRowChanged.
        m_lbxSheets->setCurrentRow(page);
        return;
    }
    m_pages->setCurrentIndex(page);
    const TPageInfo& info = kPages[page];
    m_lblMainCaption->setText(tr(info.caption));
    m_imgMainCaption->setPixmap(m_lbxSheets->item(page)->icon().pixmap(
        QSize(kCaptionIconSize, kCaptionIconSize), devicePixelRatioF()));
    SetHelpContext(this, info.helpContext);
}

int Tform_Options::CurrentPage() const {
    return m_pages->currentIndex();
}

void Tform_Options::ShowColor(TColorRow& row) {
    QPalette palette = row.swatch->palette();
    palette.setColor(QPalette::Window, SettingsColor(row.value, palette));
    row.swatch->setPalette(palette);
}

void Tform_Options::ShowFont() {
    const QFont font = FontOfData(m_font);
    const int size = m_font.size > 0 ? m_font.size : font.pointSize();
    m_lblFontDescription->setText(
        QStringLiteral("%1, %2, %3")
            .arg(font.family(), QString::number(size), StyleLetters(m_font.style)));
    m_lblFontSample->setFont(font);
    QPalette palette = m_lblFontSample->palette();
    palette.setColor(QPalette::Text, SettingsColor(m_font.color, palette));
    m_lblFontSample->setPalette(palette);
}

void Tform_Options::UpdateEnabling() {
    m_pnlColor->setEnabled(m_chkColor->isChecked());
    for (TLogGroup* log : {&m_logFull, &m_logError}) {
        const bool use = log->use->isChecked();
        log->group->setEnabled(use);
        const bool single = use && log->single->isChecked();
        log->overwrite->setEnabled(single);
        log->append->setEnabled(single);
        const bool sized = single && log->append->isChecked();
        log->sizeCaption->setEnabled(sized);
        log->size->setEnabled(sized);
        log->sizeUnit->setEnabled(sized);
    }
}

void Tform_Options::UpdatePreview(TLogGroup& log) {
    log.namePreview->setText(ToQString(LogFileName(log.errorLog, log.createNew->isChecked())));
}

void Tform_Options::UpdateActualFolder(TFolderRow& row) {
    row.actual->SetFolder(
        ToQString(TrimText(ExpandEnvVars(TrimText(ToU16(row.combo->currentText()))))));
}

// ---------------------------------------------------------------------------
// Commands

void Tform_Options::PickColor(TColorRow& row) {
    if (!m_pnlColor->isEnabled())
        return;
    QColor color = SettingsColor(row.value, row.swatch->palette());
    if (!ChooseColor(this, tr("Set color"), color))
        return;
    row.value = ColorValue(color);
    ShowColor(row);
}

void Tform_Options::PickFont() {
    QFont font = FontOfData(m_font);
    if (!ChooseFont(this, tr("Result views font"), font))
        return;
    m_font = FontDataOf(font, m_font.color);
    ShowFont();
}

void Tform_Options::PickFontColor() {
    QColor color = SettingsColor(m_font.color, m_lblFontSample->palette());
    if (!ChooseColor(this, tr("Result views font color"), color))
        return;
    m_font.color = ColorValue(color);
    ShowFont();
}

void Tform_Options::Browse(TFolderRow& row, std::u16string_view title) {
    std::u16string folder = ExpandEnvVars(TrimText(ToU16(row.combo->currentText())));
    if (BrowseForFolder(this, title, u"", folder))
        row.combo->setEditText(ToQString(AddTrailingBackslash(folder)));
}

void Tform_Options::ExploreShownFolder(const QString& folder) {
    const std::u16string path = ToU16(folder);
    if (path.empty() || !FolderExists(path))
        return;
    const TShellResult result = ExploreFolder(this, path);
    if (result.Ok())
        return;
    // Without a system error (the launcher only reported failure) the
    // message gives the folder and the shell's reason.
    QStringList parts;
    if (result.errorCode != 0)
        parts << ToQString(SystemErrorText(result.errorCode));
    parts << folder << ShellErrorText(result.shellCode);
    const QString text = parts.join(QStringLiteral("\r\n\r\n"));
    MessageBoxCentered(this, ToU16(text), u"Explore file folder failed", TMsgButtons::Ok,
                       TMsgIcon::Error);
}

bool Tform_Options::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == m_colorSN.swatch || watched == m_colorSC.swatch) {
            PickColor(watched == m_colorSN.swatch ? m_colorSN : m_colorSC);
            return true;
        }
        for (TFolderRow* row : {&m_report, &m_log})
            if (watched == row->combo->lineEdit()) {
                row->combo->showPopup();
                return true;
            }
    }
    if (event->type() == QEvent::Wheel && watched == m_lbxSheets->viewport()) {
        // The wheel steps through the pages one entry at a time.
        const int delta = static_cast<QWheelEvent*>(event)->angleDelta().y();
        if (delta != 0) {
            const int row = std::clamp(m_lbxSheets->currentRow() + (delta > 0 ? -1 : 1), 0,
                                       m_lbxSheets->count() - 1);
            m_lbxSheets->setCurrentRow(row);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------
// Confirming

bool Tform_Options::CheckFolder(TFolderRow& row, int page, std::u16string_view subject) {
    const std::u16string typed = TrimText(ToU16(row.combo->currentText()));
    const auto stay = [&] {
        SelectPage(page);
        row.combo->setFocus();
    };
    const std::u16string_view browseHint =
        u"You can choose an existing folder by click the <Browse> button.";
    if (typed.empty()) {
        stay();
        MessageBoxCentered(this, browseHint, u"Warning: empty field", TMsgButtons::Ok,
                           TMsgIcon::Warning);
        return false;
    }
    const auto creationError = [&](std::u16string_view folder, int errorCode) {
        stay();
        std::u16string text = u"Unable to create the folder\r\n";
        text += ToU16(DisplayFileText(folder));
        text += u"\r\n\r\n";
        text += SystemErrorText(errorCode);
        MessageBoxCentered(this, text, u"Folder creation error", TMsgButtons::Ok, TMsgIcon::Error);
        return false;
    };
    std::u16string folder;
    if (const int rc = ExpandPathEnvVars(typed, folder); rc != 0)
        return creationError(typed, rc);
    if (folder.empty() || folder.front() != kPathDelim) {
        // A relative folder would be taken from wherever the program happened
        // to be started, a different place at every start.
        stay();
        std::u16string text(subject);
        text += u" is not a full path:\r\n\r\n";
        text += ToU16(DisplayFileText(folder));
        text += u"\r\n\r\nType a folder that begins with \"/\" (or with a variable such as "
                u"%HOME%).\r\n";
        text += browseHint;
        MessageBoxCentered(this, text, u"Warning: folder is not a full path", TMsgButtons::Ok,
                           TMsgIcon::Warning);
        return false;
    }
    if (FolderExists(folder))
        return true;
    stay();
    std::u16string question(subject);
    question += u" does not exist.\r\n\r\n";
    question += ToU16(DisplayFileText(folder));
    question += u"\r\n\r\n";
    question += browseHint;
    question += u"\r\nOr you can create the folder.\r\n\r\nDo you want to create the folder?";
    if (MessageBoxCentered(this, question, u"Warning: folder does not exist",
                           TMsgButtons::YesNoCancel, TMsgIcon::Question) != kIdYes)
        return false;
    int errorCode = 0;
    if (!ForceFolders(folder, errorCode))
        return creationError(folder, errorCode != 0 ? errorCode : ENOENT);
    return true;
}

void Tform_Options::accept() {
    if (!CheckFolder(m_report, kOptionsReport, u"The folder for Report files"))
        return;
    if (!CheckFolder(m_log, kOptionsLog, u"The folder for Log files"))
        return;

    TSettings& s = m_settings;
    s.bCutPaths = m_chkCutPaths->isChecked();
    s.bColorViews = m_chkColor->isChecked();
    s.clColorSN = m_colorSN.value;
    s.clColorSC = m_colorSC.value;
    s.bHiddenFolders = m_chkHiddenFolders->isChecked();
    s.bWindowsFolder = m_chkWindowsFolder->isChecked();
    s.bProgramFolder = m_chkProgramFolder->isChecked();
    s.bDeleteDirectly = m_chkDeleteDirectly->isChecked();
    s.resultFont = m_font;

    s.LogFull_bUse = m_logFull.use->isChecked();
    s.LogFull_bCreateNew = m_logFull.createNew->isChecked();
    s.LogFull_bOverwrite = m_logFull.overwrite->isChecked();
    s.LogFull_MaxSize = m_logFull.size->value();
    s.LogError_bUse = m_logError.use->isChecked();
    s.LogError_bCreateNew = m_logError.createNew->isChecked();
    s.LogError_bOverwrite = m_logError.overwrite->isChecked();
    s.LogError_MaxSize = m_logError.size->value();

    // Both folders are kept as typed, variables unexpanded, so that they
    // follow the variables at the next use.
    const std::u16string logText = TrimText(ToU16(m_log.combo->currentText()));
    const std::u16string reportText = TrimText(ToU16(m_report.combo->currentText()));
    s.LogFolder = logText;
    s.bReport_Groups = m_chkReportGroups->isChecked();
    s.bReport_Summary = m_chkReportSummary->isChecked();
    s.ReportFolder = AddTrailingBackslash(reportText);
    s.AddToHistory(s.logPathHistory, logText);
    s.AddToHistory(s.reportPathHistory, reportText);
    QDialog::accept();
}

bool ExecuteOptions(QWidget* owner, TSettings& settings, int page) {
    Tform_Options dialog(owner, settings);
    dialog.Prepare();
    dialog.SelectPage(page);
    dialog.adjustSize();
    CenterOverOwner(&dialog, owner ? owner->window() : nullptr);
    return dialog.exec() == QDialog::Accepted;
}

} // namespace vdx
