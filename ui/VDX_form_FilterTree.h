#pragma once
// The folder tree window of the remove-empty window: the sub-folders of the
// start folder with a state image per folder, in which the user picks the
// folders for the include or the exclude list.

#include <QDialog>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <string>
#include <vector>

class QLabel;

namespace vdx {

class TFolderTreeModel;

// Draws the rows and tells where a row's state image lies; it never
// changes a state itself (the view turns clicks into the model's rules).
class TStateDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QRect StateRect(const QStyleOptionViewItem& option, const QModelIndex& index) const;

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

// The tree: a left or right click on a state image (or Space and
// Shift+Space on the current folder) applies the model's click rules.
class TStateTreeView : public QTreeView {
    Q_OBJECT
public:
    explicit TStateTreeView(QWidget* parent = nullptr);
    void SetFolderModel(TFolderTreeModel* model);
    // The state image of a row, in viewport coordinates.
    QRect StateRect(const QModelIndex& index) const;

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    // Applies a press on the state image under the mouse; false when it was
    // elsewhere.
    bool ClickState(QMouseEvent* e);
    void Click(const QModelIndex& index, bool rightButton);

    TFolderTreeModel* m_model = nullptr;
    TStateDelegate* m_delegate = nullptr;
};

class Tform_FilterTree : public QDialog {
    Q_OBJECT
public:
    explicit Tform_FilterTree(QWidget* owner);

    // Shows the tree of base (a folder path ending with "/") under caption,
    // its top node current and expanded, and each of paths (full folder
    // paths below base) located and selected as by a left click. A base that
    // cannot be read gives an empty tree and says so.
    void Prepare(const QString& caption, const std::u16string& base,
                 const std::vector<std::u16string>& paths);
    // The selected folders in tree order, without trailing "/".
    std::vector<std::u16string> SelectedPaths() const;

    TFolderTreeModel* Model() const { return m_model; }
    TStateTreeView* Tree() const { return m_tree; }

protected:
    void showEvent(QShowEvent* e) override;

private:
    TFolderTreeModel* m_model;
    TStateTreeView* m_tree;
    QLabel* m_lblWrongPath;
};

// Shows the tree window modally over owner; true on OK with selected
// holding the chosen folders.
bool ExecuteFilterTree(QWidget* owner, const QString& caption, const std::u16string& base,
                       const std::vector<std::u16string>& paths,
                       std::vector<std::u16string>& selected);

} // namespace vdx
