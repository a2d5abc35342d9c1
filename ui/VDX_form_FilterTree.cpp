#include "ui/VDX_form_FilterTree.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "platform/qt/VDX_unit_Help.h"
#include "platform/qt/VDX_unit_QtText.h"
#include "platform/qt/VDX_unit_WindowPlacement.h"
#include "ui/VDX_unit_DialogParts.h"
#include "ui/VDX_unit_FolderTreeModel.h"

namespace vdx {

namespace {

constexpr int kHelpContext = 32;
constexpr int kIndent = 19;

// The state image of a row drawn on its own, for the legend.
QPixmap StateImage(const QWidget* widget, bool selected) {
    QStyle* style = widget->style();
    const int w = style->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, widget);
    const int h = style->pixelMetric(QStyle::PM_IndicatorHeight, nullptr, widget);
    const qreal ratio = widget->devicePixelRatioF();
    QPixmap pixmap(QSize(w, h) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionViewItem option;
    option.initFrom(widget);
    option.rect = QRect(0, 0, w, h);
    option.state |= selected ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &option, &painter, widget);
    return pixmap;
}

} // namespace

QRect TStateDelegate::StateRect(const QStyleOptionViewItem& option,
                                const QModelIndex& index) const {
    QStyleOptionViewItem opt(option);
    initStyleOption(&opt, index);
    const QWidget* widget = opt.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    return style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget);
}

bool TStateDelegate::editorEvent(QEvent* /*event*/, QAbstractItemModel* /*model*/,
                                 const QStyleOptionViewItem& /*option*/,
                                 const QModelIndex& /*index*/) {
    return false;
}

TStateTreeView::TStateTreeView(QWidget* parent) : QTreeView(parent) {
    m_delegate = new TStateDelegate(this);
    setItemDelegate(m_delegate);
    setHeaderHidden(true);
    setIndentation(kIndent);
    setUniformRowHeights(true);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
}

void TStateTreeView::SetFolderModel(TFolderTreeModel* model) {
    m_model = model;
    setModel(model);
    connect(this, &QTreeView::expanded, model,
            [model](const QModelIndex& index) { model->SetExpanded(index, true); });
    connect(this, &QTreeView::collapsed, model,
            [model](const QModelIndex& index) { model->SetExpanded(index, false); });
}

QRect TStateTreeView::StateRect(const QModelIndex& index) const {
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    option.rect = visualRect(index);
    return m_delegate->StateRect(option, index);
}

void TStateTreeView::Click(const QModelIndex& index, bool rightButton) {
    if (!m_model || !index.isValid())
        return;
    setCurrentIndex(index);
    m_model->ClickState(index, rightButton);
    // The sub-folders that a right click selected are shown.
    if (rightButton && !m_model->IsSelected(index))
        expand(index);
}

bool TStateTreeView::ClickState(QMouseEvent* e) {
    if (e->button() != Qt::LeftButton && e->button() != Qt::RightButton)
        return false;
    const QModelIndex index = indexAt(e->position().toPoint());
    if (!index.isValid() || !StateRect(index).contains(e->position().toPoint()))
        return false;
    Click(index, e->button() == Qt::RightButton);
    e->accept();
    return true;
}

void TStateTreeView::mousePressEvent(QMouseEvent* e) {
    if (!ClickState(e))
        QTreeView::mousePressEvent(e);
}

void TStateTreeView::mouseDoubleClickEvent(QMouseEvent* e) {
    // The second press of a double click has already been a click on the
    // image; the double click must not also expand or collapse the folder.
    const QModelIndex index = indexAt(e->position().toPoint());
    if (index.isValid() && StateRect(index).contains(e->position().toPoint())) {
        e->accept();
        return;
    }
    QTreeView::mouseDoubleClickEvent(e);
}

void TStateTreeView::keyPressEvent(QKeyEvent* e) {
    if (e->key() == Qt::Key_Space &&
        (e->modifiers() == Qt::NoModifier || e->modifiers() == Qt::ShiftModifier)) {
        Click(currentIndex(), e->modifiers() == Qt::ShiftModifier);
        e->accept();
        return;
    }
    QTreeView::keyPressEvent(e);
}

Tform_FilterTree::Tform_FilterTree(QWidget* owner)
    : QDialog(owner, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                         Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint) {
    setObjectName(QStringLiteral("form_FilterTree"));
    setSizeGripEnabled(true);
    setWindowIcon(
        QIcon::fromTheme(QStringLiteral("folder"), style()->standardIcon(QStyle::SP_DirIcon)));
    SetHelpContext(this, kHelpContext);

    m_lblWrongPath = new QLabel(tr("wrong initial path"), this);
    m_lblWrongPath->setObjectName(QStringLiteral("lblWrongPath"));
    m_lblWrongPath->hide();

    m_model = new TFolderTreeModel(this);
    m_tree = new TStateTreeView(this);
    m_tree->setObjectName(QStringLiteral("treeSource"));
    m_tree->setAccessibleName(tr("Folders"));
    m_tree->setAccessibleDescription(
        tr("Space selects or deselects a folder; Shift+Space selects its sub-folders"));
    m_tree->SetFolderModel(m_model);

    auto* legend = new QGroupBox(tr("Legend of images"), this);
    legend->setObjectName(QStringLiteral("gbxLegend"));
    auto* legendLayout = new QGridLayout(legend);
    const QString texts[2] = {tr("the directory is selected"), tr("the directory is not selected")};
    for (int i = 0; i < 2; ++i) {
        auto* image = new QLabel(legend);
        image->setObjectName(i == 0 ? QStringLiteral("imgSelected")
                                    : QStringLiteral("imgNotSelected"));
        image->setPixmap(StateImage(m_tree, i == 0));
        auto* text = new QLabel(texts[i], legend);
        text->setObjectName(i == 0 ? QStringLiteral("lblSelected")
                                   : QStringLiteral("lblNotSelected"));
        legendLayout->addWidget(image, i, 0);
        legendLayout->addWidget(text, i, 1);
    }
    legendLayout->setColumnStretch(1, 1);

    auto* tipsBox = new QGroupBox(tr("Quick tips"), this);
    tipsBox->setObjectName(QStringLiteral("gbxTips"));
    auto* tips = new QPlainTextEdit(tipsBox);
    tips->setObjectName(QStringLiteral("memTips"));
    tips->setAccessibleName(tr("Quick tips"));
    tips->setReadOnly(true);
    tips->setTabChangesFocus(true);
    tips->setPlainText(DisplayText(
        u"Click right mouse button on the image to select/deselect all of subdirectories and "
        u"files of a directory.\r\n\r\nClick left mouse button on the image to select/deselect a "
        u"single directory or file only."));
    QPalette tipsPalette = tips->palette();
    tipsPalette.setColor(QPalette::Base, tipsPalette.color(QPalette::ToolTipBase));
    tipsPalette.setColor(QPalette::Text, tipsPalette.color(QPalette::ToolTipText));
    tips->setPalette(tipsPalette);
    auto* tipsLayout = new QVBoxLayout(tipsBox);
    tipsLayout->addWidget(tips);

    auto* side = new QVBoxLayout;
    side->addWidget(legend);
    side->addWidget(tipsBox, 1);
    auto* body = new QHBoxLayout;
    body->addWidget(m_tree, 3);
    body->addLayout(side, 1);

    auto* ok = MakeDialogButton(tr("&Ok"), "btnOk");
    ok->setDefault(true);
    ok->setAutoDefault(true);
    auto* cancel = MakeDialogButton(tr("&Cancel"), "btnCancel");
    auto* help = MakeDialogButton(tr("&Help"), "btnHelp");
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(help, &QPushButton::clicked, this, [] { ShowHelpContext(kHelpContext); });
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    buttons->addWidget(help);

    auto* outer = new QVBoxLayout(this);
    outer->addWidget(m_lblWrongPath);
    outer->addLayout(body, 1);
    outer->addLayout(buttons);
    resize(720, 480);
}

void Tform_FilterTree::Prepare(const QString& caption, const std::u16string& base,
                               const std::vector<std::u16string>& paths) {
    setWindowTitle(caption);
    const bool ok = m_model->SetRoot(base);
    m_lblWrongPath->setVisible(!ok);
    if (ok) {
        const QModelIndex root = m_model->RootIndex();
        m_tree->setCurrentIndex(root);
        m_tree->expand(root);
        for (const std::u16string& path : paths) {
            const QModelIndex found = m_model->Locate(path);
            if (!found.isValid())
                continue;
            m_model->ClickState(found, false);
            for (QModelIndex above = found.parent(); above.isValid(); above = above.parent())
                m_tree->expand(above);
        }
    }
    m_tree->setFocus();
}

std::vector<std::u16string> Tform_FilterTree::SelectedPaths() const {
    return m_model->SelectedPaths();
}

void Tform_FilterTree::showEvent(QShowEvent* e) {
    QDialog::showEvent(e);
    CenterOverOwner(this, parentWidget());
}

bool ExecuteFilterTree(QWidget* owner, const QString& caption, const std::u16string& base,
                       const std::vector<std::u16string>& paths,
                       std::vector<std::u16string>& selected) {
    Tform_FilterTree window(owner);
    window.Prepare(caption, base, paths);
    if (window.exec() != QDialog::Accepted)
        return false;
    selected = window.SelectedPaths();
    return true;
}

} // namespace vdx
