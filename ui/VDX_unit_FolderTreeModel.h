#pragma once
// The folder tree of the remove-empty window's include and exclude lists:
// one top node for a start folder and, loaded when a node is first
// expanded, the real sub-folders of each folder (hidden ones included,
// symbolic links never followed, sorted by name without regard to letter
// case in the user's locale). Each loaded node is selected or not; a
// selected folder stands for itself and everything below it, so a
// selection never holds a folder together with one of its ancestors or
// descendants.

#include <QAbstractItemModel>
#include <QIcon>
#include <memory>
#include <string>
#include <vector>

namespace vdx {

class TFolderTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TFolderTreeModel(QObject* parent = nullptr);
    ~TFolderTreeModel() override;

    // Makes root (an absolute folder path; the folder itself may be reached
    // through a link, as the user named it) the one top node, not loaded
    // yet. False, and an empty tree, when it is not a folder that can be
    // read.
    bool SetRoot(const std::u16string& root);
    QModelIndex RootIndex() const;

    // The folder path of a node, without a trailing "/" (the root "/"
    // keeps it).
    std::u16string PathOf(const QModelIndex& index) const;
    bool IsSelected(const QModelIndex& index) const;

    // A click on a node's state image. Left button: a node that is not
    // selected becomes selected and every loaded node below it and every
    // node above it not selected; a selected node becomes not selected.
    // Right button: as the left one on a node that is not selected; a
    // selected node becomes not selected and each of its direct sub-folders
    // (loaded now if need be) selected.
    void ClickState(const QModelIndex& index, bool rightButton);

    // The node of path, walking down from the top node and loading the
    // folders on the way; invalid when path is not below the top node or a
    // folder on the way is missing.
    QModelIndex Locate(std::u16string_view path);

    // The paths of the selected nodes, in tree order.
    std::vector<std::u16string> SelectedPaths() const;

    // The view tells which nodes are expanded; they show the open icon.
    void SetExpanded(const QModelIndex& index, bool expanded);

    // How many folders have been listed so far (each load lists one).
    int LoadCount() const { return m_loads; }

    // QAbstractItemModel
    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    // A new check state (an accessibility client's toggle) is a left click.
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    bool hasChildren(const QModelIndex& parent = {}) const override;
    bool canFetchMore(const QModelIndex& parent) const override;
    void fetchMore(const QModelIndex& parent) override;

private:
    struct TNode;

    TNode* NodeOf(const QModelIndex& index) const;
    QModelIndex IndexOf(const TNode* node) const;
    std::u16string NodePath(const TNode* node) const;
    void Load(TNode* node);
    void SetSelected(TNode* node, bool selected);
    void DeselectBelow(TNode* node);

    std::unique_ptr<TNode> m_root;
    QIcon m_folderIcon;
    QIcon m_openIcon;
    int m_loads = 0;
};

} // namespace vdx
