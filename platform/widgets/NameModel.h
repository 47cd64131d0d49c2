#pragma once
// The picture list's model: the names of one NameList, each decoded for the
// eye only when a view asks for it (the rows on screen), never all at once.
#include <QAbstractListModel>
#include <QTextDocument>
#include <functional>

#include "../system/PathBytes.h"
#include "../system/FileMask.h"
#include "Dialogs.h"

namespace platform {

class NameModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    const NameList& Names() const { return names_; }
    void Reset(NameList names) {
        beginResetModel();
        names_ = std::move(names);
        endResetModel();
    }
    void Insert(std::size_t row, std::string_view name) {
        beginInsertRows({}, int(row), int(row));
        names_.Insert(row, name);
        endInsertRows();
    }
    void Remove(std::size_t row) {
        beginRemoveRows({}, int(row), int(row));
        names_.Erase(row);
        endRemoveRows();
    }
    // The name as its row shows it.
    QString Shown(int row) const {
        const std::string_view n = names_[std::size_t(row)];
        return NameForDisplay(QByteArrayView(n.data(), qsizetype(n.size())));
    }
    // The name as a screen reader hears it: a newline or a tab read out raw
    // would end the entry or say nothing, so control characters come as their
    // visible symbols, as wherever a path is shown on one line.
    QString Heard(int row) const { return PathForDisplay(Shown(row)); }

    // What the entry's tooltip and a screen reader's description say of its
    // file; asked only for the row a view asks about.
    std::function<QString(int row)> Describe;
    // Every row's description may say more now: views ask again.
    void DescriptionsChanged() {
        if (!names_.size()) return;
        Q_EMIT dataChanged(index(0), index(int(names_.size()) - 1), {Qt::ToolTipRole, Qt::AccessibleDescriptionRole});
    }

    // An entry can be dragged out (its file is offered); nothing is edited or dropped in.
    Qt::ItemFlags flags(const QModelIndex& index) const override {
        return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled | Qt::ItemIsDragEnabled | Qt::ItemNeverHasChildren
                               : Qt::NoItemFlags;
    }
    int rowCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : int(names_.size()); }
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override {
        if (!index.isValid() || index.row() >= rowCount()) return {};
        if (role == Qt::DisplayRole || role == Qt::EditRole) return Shown(index.row());
        if (role == Qt::AccessibleTextRole) return Heard(index.row());
        if ((role == Qt::ToolTipRole || role == Qt::AccessibleDescriptionRole) && Describe) {
            const QString said = Describe(index.row());
            if (said.isEmpty()) return {};  // no line for a file that cannot be read
            // Text from the game's logs is shown as it is, never taken for markup.
            return role == Qt::ToolTipRole && Qt::mightBeRichText(said) ? QVariant(PlainToolTip(said)) : QVariant(said);
        }
        return {};
    }

private:
    NameList names_;
};

}  // namespace platform
