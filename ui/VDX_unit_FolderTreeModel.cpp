#include "ui/VDX_unit_FolderTreeModel.h"

#include <QApplication>
#include <QCollator>
#include <QElapsedTimer>
#include <QStyle>
#include <algorithm>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "platform/VDX_unit_DirReader.h"
#include "platform/VDX_unit_FileSystem.h"
#include "platform/VDX_unit_Text.h"
#include "platform/qt/VDX_unit_QtText.h"

namespace vdx {

struct TFolderTreeModel::TNode {
    TNode* parent = nullptr;
    int row = 0;
    std::u16string name; // the top node: its whole path
    std::vector<std::unique_ptr<TNode>> children;
    bool loaded = false;
    bool hasSubFolders = false;
    bool selected = false;
    bool expanded = false;
};

namespace {

// Loading a folder that takes longer than this shows the busy cursor.
constexpr qint64 kBusyCursorMs = 50;
constexpr std::size_t kListingBuffer = 32 * 1024;

// A descriptor closed when it goes out of scope.
class TFd {
public:
    explicit TFd(int fd) : m_fd(fd) {}
    ~TFd() {
        if (m_fd >= 0)
            (void)Fs().Close(m_fd);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// Opens a folder for listing, -1 when it cannot be. Only the top node may
// be reached through a link (the user named it so); below it a link is
// never followed.
int OpenFolder(int dirFd, const char* name, bool followLink) {
    int fd = -1;
    const int flags = O_RDONLY | O_DIRECTORY | O_CLOEXEC | (followLink ? 0 : O_NOFOLLOW);
    return Fs().OpenAt(dirFd, name, flags, 0, fd) == 0 ? fd : -1;
}

// A real folder: a link to one is not.
bool IsFolderEntry(int dirFd, const TDirEntry& entry) {
    if (entry.type == DT_DIR)
        return true;
    if (entry.type != DT_UNKNOWN)
        return false;
    struct stat st {};
    return Fs().StatAt(dirFd, entry.name, st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISDIR(st.st_mode);
}

bool HasSubFolder(int fd, std::vector<unsigned char>& buffer) {
    TDirReader reader(fd, buffer.data(), buffer.size());
    TDirEntry entry;
    while (reader.Next(entry))
        if (IsFolderEntry(fd, entry))
            return true;
    return false;
}

struct TChild {
    std::u16string name;
    QString key; // what the collator compares
    bool hasSubFolders = false;
};

// Shows the busy cursor once a load has taken long enough to be noticed,
// and takes it away again at the end of the load.
class TBusyCursor {
public:
    TBusyCursor() { m_timer.start(); }
    ~TBusyCursor() {
        if (m_shown)
            QApplication::restoreOverrideCursor();
    }
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
    void Check() {
        if (!m_shown && m_timer.elapsed() > kBusyCursorMs) {
            QApplication::setOverrideCursor(Qt::WaitCursor);
            m_shown = true;
        }
    }

private:
    QElapsedTimer m_timer;
    bool m_shown = false;
};

} // namespace

TFolderTreeModel::TFolderTreeModel(QObject* parent) : QAbstractItemModel(parent) {
    QStyle* style = QApplication::style();
    m_folderIcon =
        QIcon::fromTheme(QStringLiteral("folder"), style->standardIcon(QStyle::SP_DirIcon));
    m_openIcon = QIcon::fromTheme(QStringLiteral("folder-open"),
                                  style->standardIcon(QStyle::SP_DirOpenIcon));
}

TFolderTreeModel::~TFolderTreeModel() = default;

bool TFolderTreeModel::SetRoot(const std::u16string& root) {
    beginResetModel();
    m_root.reset();
    std::u16string path = root;
    while (path.size() > 1 && path.back() == u'/')
        path.pop_back();
    bool ok = false;
    if (!path.empty() && path.front() == u'/') {
        const TFd fd(OpenFolder(AT_FDCWD, EncodeFileName(path).c_str(), true));
        if (fd.Get() >= 0) {
            std::vector<unsigned char> buffer(kListingBuffer);
            m_root = std::make_unique<TNode>();
            m_root->name = path;
            m_root->hasSubFolders = HasSubFolder(fd.Get(), buffer);
            ok = true;
        }
    }
    endResetModel();
    return ok;
}

QModelIndex TFolderTreeModel::RootIndex() const {
    return IndexOf(m_root.get());
}

TFolderTreeModel::TNode* TFolderTreeModel::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<TNode*>(index.internalPointer()) : nullptr;
}

QModelIndex TFolderTreeModel::IndexOf(const TNode* node) const {
    return node ? createIndex(node->row, 0, const_cast<TNode*>(node)) : QModelIndex();
}

std::u16string TFolderTreeModel::NodePath(const TNode* node) const {
    if (!node->parent)
        return node->name;
    std::u16string path = NodePath(node->parent);
    if (path.back() != u'/')
        path += u'/';
    return path + node->name;
}

std::u16string TFolderTreeModel::PathOf(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    return node ? NodePath(node) : std::u16string();
}

bool TFolderTreeModel::IsSelected(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    return node && node->selected;
}

void TFolderTreeModel::Load(TNode* node) {
    if (node->loaded)
        return;
    node->loaded = true;
    ++m_loads;
    TBusyCursor busy;
    std::vector<TChild> children;
    {
        const TFd fd(OpenFolder(AT_FDCWD, EncodeFileName(NodePath(node)).c_str(), !node->parent));
        if (fd.Get() >= 0) {
            std::vector<unsigned char> buffer(kListingBuffer);
            std::vector<unsigned char> subBuffer(kListingBuffer);
            TDirReader reader(fd.Get(), buffer.data(), buffer.size());
            TDirEntry entry;
            while (reader.Next(entry)) {
                busy.Check();
                if (!IsFolderEntry(fd.Get(), entry))
                    continue;
                TChild child;
                child.name = DecodeFileName(entry.Name());
                child.key = ToQString(child.name);
                const TFd sub(OpenFolder(fd.Get(), entry.name, false));
                child.hasSubFolders = sub.Get() >= 0 && HasSubFolder(sub.Get(), subBuffer);
                children.push_back(std::move(child));
            }
        }
    }
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    std::sort(children.begin(), children.end(), [&collator](const TChild& a, const TChild& b) {
        const int order = collator.compare(a.key, b.key);
        return order != 0 ? order < 0 : a.name < b.name;
    });
    if (children.empty()) {
        // It had sub-folders when its parent was read; they are gone now.
        node->hasSubFolders = false;
        const QModelIndex index = IndexOf(node);
        emit dataChanged(index, index);
        return;
    }
    node->hasSubFolders = true;
    beginInsertRows(IndexOf(node), 0, static_cast<int>(children.size()) - 1);
    node->children.reserve(children.size());
    for (TChild& child : children) {
        auto n = std::make_unique<TNode>();
        n->parent = node;
        n->row = static_cast<int>(node->children.size());
        n->name = std::move(child.name);
        n->hasSubFolders = child.hasSubFolders;
        node->children.push_back(std::move(n));
    }
    endInsertRows();
}

void TFolderTreeModel::SetSelected(TNode* node, bool selected) {
    if (node->selected == selected)
        return;
    node->selected = selected;
    const QModelIndex index = IndexOf(node);
    emit dataChanged(index, index, {Qt::CheckStateRole});
}

void TFolderTreeModel::DeselectBelow(TNode* node) {
    for (const auto& child : node->children) {
        SetSelected(child.get(), false);
        DeselectBelow(child.get());
    }
}

void TFolderTreeModel::ClickState(const QModelIndex& index, bool rightButton) {
    TNode* node = NodeOf(index);
    if (!node)
        return;
    if (!node->selected) {
        for (TNode* above = node->parent; above; above = above->parent)
            SetSelected(above, false);
        DeselectBelow(node);
        SetSelected(node, true);
        return;
    }
    SetSelected(node, false);
    if (!rightButton)
        return;
    // The sub-folders are what the user asked for, whether or not they were
    // on screen yet.
    Load(node);
    for (const auto& child : node->children)
        SetSelected(child.get(), true);
}

QModelIndex TFolderTreeModel::Locate(std::u16string_view path) {
    if (!m_root)
        return {};
    const std::u16string& rootPath = m_root->name;
    if (path == rootPath)
        return RootIndex();
    const std::u16string prefix = rootPath == u"/" ? rootPath : rootPath + u"/";
    if (!path.starts_with(prefix))
        return {};
    TNode* node = m_root.get();
    std::u16string_view rest = path.substr(prefix.size());
    while (!rest.empty()) {
        const std::size_t slash = rest.find(u'/');
        const std::u16string_view part = rest.substr(0, slash);
        rest = slash == std::u16string_view::npos ? std::u16string_view() : rest.substr(slash + 1);
        if (part.empty())
            continue;
        Load(node);
        const auto found = std::find_if(node->children.begin(), node->children.end(),
                                        [part](const auto& child) { return child->name == part; });
        if (found == node->children.end())
            return {};
        node = found->get();
    }
    return IndexOf(node);
}

std::vector<std::u16string> TFolderTreeModel::SelectedPaths() const {
    std::vector<std::u16string> paths;
    if (!m_root)
        return paths;
    std::vector<const TNode*> pending{m_root.get()};
    while (!pending.empty()) {
        const TNode* node = pending.back();
        pending.pop_back();
        if (node->selected)
            paths.push_back(NodePath(node));
        for (auto it = node->children.rbegin(); it != node->children.rend(); ++it)
            pending.push_back(it->get());
    }
    return paths;
}

void TFolderTreeModel::SetExpanded(const QModelIndex& index, bool expanded) {
    if (TNode* node = NodeOf(index); node && node->expanded != expanded) {
        node->expanded = expanded;
        emit dataChanged(index, index, {Qt::DecorationRole});
    }
}

QModelIndex TFolderTreeModel::index(int row, int column, const QModelIndex& parent) const {
    if (column != 0 || row < 0)
        return {};
    if (!parent.isValid())
        return row == 0 && m_root ? IndexOf(m_root.get()) : QModelIndex();
    const TNode* node = NodeOf(parent);
    if (!node || row >= static_cast<int>(node->children.size()))
        return {};
    return IndexOf(node->children[static_cast<std::size_t>(row)].get());
}

QModelIndex TFolderTreeModel::parent(const QModelIndex& index) const {
    const TNode* node = NodeOf(index);
    return node ? IndexOf(node->parent) : QModelIndex();
}

int TFolderTreeModel::rowCount(const QModelIndex& parent) const {
    if (!parent.isValid())
        return m_root ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    return static_cast<int>(NodeOf(parent)->children.size());
}

int TFolderTreeModel::columnCount(const QModelIndex& /*parent*/) const {
    return 1;
}

QVariant TFolderTreeModel::data(const QModelIndex& index, int role) const {
    const TNode* node = NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return DisplayFileText(node->name);
    case Qt::DecorationRole:
        return node->expanded ? m_openIcon : m_folderIcon;
    case Qt::CheckStateRole:
        return node->selected ? Qt::Checked : Qt::Unchecked;
    case Qt::ToolTipRole:
        return node->parent ? QVariant() : QVariant(DisplayFileText(node->name));
    default:
        return {};
    }
}

Qt::ItemFlags TFolderTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid())
        return Qt::NoItemFlags;
    // Checkable, so that an accessibility client sees the state; the view
    // itself turns clicks into ClickState.
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

bool TFolderTreeModel::setData(const QModelIndex& index, const QVariant& value, int role) {
    if (role != Qt::CheckStateRole || !NodeOf(index))
        return false;
    const bool selected = value.toInt() == Qt::Checked;
    if (selected != IsSelected(index))
        ClickState(index, false);
    return true;
}

bool TFolderTreeModel::hasChildren(const QModelIndex& parent) const {
    if (!parent.isValid())
        return m_root != nullptr;
    const TNode* node = NodeOf(parent);
    return node->loaded ? !node->children.empty() : node->hasSubFolders;
}

bool TFolderTreeModel::canFetchMore(const QModelIndex& parent) const {
    const TNode* node = NodeOf(parent);
    return node && !node->loaded && node->hasSubFolders;
}

void TFolderTreeModel::fetchMore(const QModelIndex& parent) {
    if (TNode* node = NodeOf(parent))
        Load(node);
}

} // namespace vdx
