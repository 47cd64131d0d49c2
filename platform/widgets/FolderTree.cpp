/*
 * Keeps a tree of folder nodes behind a Qt model and fills it from the disk one level at a time. A
 * view's questions through index and rowCount read a folder without notice on first need, while
 * IndexOf walks down a path and announces the rows it adds. Indexes carry a plain pointer to their
 * Node, so nodes must stay where they are until SetShowHidden frees them inside a model reset.
 */
#include "FolderTree.h"

#include <QApplication>
#include <QIcon>
#include <QStyle>
#include <algorithm>

#include "../system/PathBytes.h"

namespace platform {

// A folder holding more entries than this is read no further: the picker must
// open, whatever a disk holds.
constexpr qsizetype kMostEntries = 100000;

// A node is owned by its parent's children; parent only points back. row is the node's place in
// that vector and must match it, since createIndex is given it.
struct FolderTree::Node {
    QString path;  // with its bytes kept
    QString name;
    Node* parent = nullptr;
    int row = 0;
    bool loaded = false;
    std::vector<std::unique_ptr<Node>> children;
};

FolderTree::FolderTree(QObject* parent) : QAbstractItemModel(parent), root_(std::make_unique<Node>()) {
    auto top = std::make_unique<Node>();
    top->path = top->name = QStringLiteral("/");
    top->parent = root_.get();
    root_->children.push_back(std::move(top));
    root_->loaded = true;
}

FolderTree::~FolderTree() = default;

// Frees all below "/" to be read again under the new rule. Indexes from before are void; a caller
// that wants its place back keeps the path and asks IndexOf, as the picker does.
void FolderTree::SetShowHidden(bool shown) {
    if (shown == showHidden_) return;
    beginResetModel();
    showHidden_ = shown;
    Node* top = root_->children.front().get();
    top->children.clear();
    top->loaded = false;
    endResetModel();
}

FolderTree::Node* FolderTree::NodeOf(const QModelIndex& index) const {
    return index.isValid() ? static_cast<Node*>(index.internalPointer()) : root_.get();
}

std::vector<std::unique_ptr<FolderTree::Node>> FolderTree::ReadChildren(Node* node) const {
    std::vector<std::pair<QString, QString>> found;  // name, path
    // "/" already ends in a slash, so its child becomes "/usr", and that folder's child
    // "/usr/lib".
    const QString base = node->path.endsWith(u'/') ? node->path : node->path + u'/';
    for (const QString& name : FolderEntries(node->path, kMostEntries)) {
        if (!showHidden_ && name.startsWith(u'.')) continue;
        if (IsFolder(base + name)) found.emplace_back(name, base + name);
    }
    std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
        // Case is ignored first and settles only ties, so the order is the same at each reading:
        // "apps", "Bin", "bin".
        const int c = a.first.compare(b.first, Qt::CaseInsensitive);
        return c != 0 ? c < 0 : a.first < b.first;
    });
    std::vector<std::unique_ptr<Node>> children;
    for (auto& [name, path] : found) {
        auto child = std::make_unique<Node>();
        child->name = std::move(name);
        child->path = std::move(path);
        child->parent = node;
        child->row = int(children.size());
        children.push_back(std::move(child));
    }
    return children;
}

void FolderTree::Load(Node* node) const {
    if (node->loaded) return;
    node->loaded = true;
    node->children = ReadChildren(node);
}

QString FolderTree::PathOf(const QModelIndex& index) const { return index.isValid() ? NodeOf(index)->path : QString(); }

// "/home/ann" finds "home" under "/", then "ann" under that; "/" has no parts and gives the top
// itself. Names are compared exactly, so the path should be clean: a ".." in it matches no child.
QModelIndex FolderTree::IndexOf(const QString& path) {
    if (!path.startsWith(u'/') || !IsFolder(path)) return {};
    Node* node = root_->children.front().get();
    QModelIndex at = createIndex(0, 0, node);
    for (const QString& part : path.split(u'/', Qt::SkipEmptyParts)) {
        if (!node->loaded) {
            // Rows that come to be known are announced as a view expects; the
            // node counts as read first, so a view asking meanwhile sees none yet.
            auto children = ReadChildren(node);
            node->loaded = true;
            if (!children.empty()) {
                beginInsertRows(at, 0, int(children.size()) - 1);
                node->children = std::move(children);
                endInsertRows();
            }
        }
        const auto it = std::find_if(node->children.begin(), node->children.end(),
                                     [&](const std::unique_ptr<Node>& c) { return c->name == part; });
        if (it == node->children.end()) return {};  // hidden, or past what was read
        node = it->get();
        at = createIndex(node->row, 0, node);
    }
    return at;
}

QModelIndex FolderTree::index(int row, int column, const QModelIndex& parent) const {
    Node* node = NodeOf(parent);
    Load(node);
    if (column != 0 || row < 0 || row >= int(node->children.size())) return {};
    return createIndex(row, 0, node->children[std::size_t(row)].get());
}

QModelIndex FolderTree::parent(const QModelIndex& child) const {
    if (!child.isValid()) return {};
    Node* up = NodeOf(child)->parent;
    // The node above "/" is never given out as an index; "/" reports no parent and is a top-level
    // row.
    if (up == nullptr || up == root_.get()) return {};
    return createIndex(up->row, 0, up);
}

int FolderTree::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    Node* node = NodeOf(parent);
    Load(node);
    return int(node->children.size());
}

// Answers without touching the disk, so a view can draw an arrow beside an unread folder; the
// answer turns to false if the folder is read and found empty.
bool FolderTree::hasChildren(const QModelIndex& parent) const {
    const Node* node = NodeOf(parent);
    return !node->loaded || !node->children.empty();  // an unread folder may have some
}

QVariant FolderTree::data(const QModelIndex& index, int role) const {
    if (!index.isValid()) return {};
    if (role == Qt::DisplayRole || role == Qt::AccessibleTextRole) return PathForDisplay(NodeOf(index)->name);
    if (role == Qt::DecorationRole) return QApplication::style()->standardIcon(QStyle::SP_DirIcon);
    return {};
}

}  // namespace platform
