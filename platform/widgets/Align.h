#pragma once
// Aligned children share their parent's area in the order top, bottom, left,
// right, and last the one that fills the rest; within one kind, in creation
// order. Children without an alignment keep the place they were given.
#include <QWidget>

namespace platform {

enum class TAlign { None, Top, Bottom, Left, Right, Client };

void SetAlign(QWidget* control, TAlign align);
TAlign AlignOf(const QWidget* control);
// Lays out the aligned children of parent, and theirs, at once.
void AlignChildren(QWidget* parent);

}  // namespace platform
