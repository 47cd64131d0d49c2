#pragma once
// The file system's folders as a tree model, read by their names' bytes: a
// folder whose name is not UTF-8 is listed (shown with U+FFFD for the bytes
// that are not text) and picked as the very folder it is. One column, the
// name. A folder's subfolders are read when it is first opened.
#include <QAbstractItemModel>
#include <memory>
#include <vector>

namespace platform {

class FolderTree : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit FolderTree(QObject* parent = nullptr);
    ~FolderTree() override;

    // Hidden folders (names beginning with ".") are left out unless shown.
    void SetShowHidden(bool shown);
    bool ShowsHidden() const { return showHidden_; }

    // The folder at index, as a path that keeps its bytes (PathBytes.h).
    QString PathOf(const QModelIndex& index) const;
    // The index of an existing folder (its parents read on the way); invalid when it is not in the tree.
    QModelIndex IndexOf(const QString& path);

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& = {}) const override { return 1; }
    bool hasChildren(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

private:
    struct Node;
    Node* NodeOf(const QModelIndex& index) const;
    // The subfolders of node, read from the disk, sorted, not yet attached.
    std::vector<std::unique_ptr<Node>> ReadChildren(Node* node) const;
    void Load(Node* node) const;

    std::unique_ptr<Node> root_;  // above "/", holding it as its one child
    bool showHidden_ = false;
};

}  // namespace platform
