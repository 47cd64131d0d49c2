#pragma once
// The window's controls, in the order of their creation, under the names the
// window's composition gives them.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include "components/FolderDialog.h"
#include "components/Frmszlmt.h"
#include "platform/ui/TFileListBox.h"
#include "platform/ui/TImage.h"
#include "platform/ui/TLabel.h"
#include "platform/ui/TPanel.h"
#include "platform/ui/TSaveDialog.h"
#include "platform/ui/TScrollBar.h"
#include "platform/ui/TStatusBar.h"

namespace main_window {

struct TfMainControls {
    platform::TStatusBar* Status = nullptr;
    platform::TPanel* Panel4 = nullptr;
    QPushButton* bView = nullptr;
    QPushButton* bCopy = nullptr;
    QPushButton* bMove = nullptr;
    QPushButton* bDelete = nullptr;
    platform::TPanel* Panel3 = nullptr;
    QPushButton* bExit = nullptr;
    QCheckBox* xScale = nullptr;
    QPushButton* bEdit = nullptr;
    platform::TPanel* Panel2 = nullptr;
    platform::TLabel* Label1 = nullptr;
    platform::TFileListBox* cFile = nullptr;
    platform::TPanel* Panel5 = nullptr;
    platform::TPanel* Panel1 = nullptr;
    platform::TImage* iPic = nullptr;
    platform::TScrollBar* pHScroll = nullptr;
    platform::TScrollBar* pVScroll = nullptr;
    platform::TPanel* Panel6 = nullptr;
    platform::TLabel* Label2 = nullptr;
    platform::TPanel* Panel7 = nullptr;
    platform::TPanel* Panel8 = nullptr;
    QPushButton* bFirst = nullptr;
    QPushButton* bBack = nullptr;
    platform::TPanel* Panel9 = nullptr;
    QPushButton* bNext = nullptr;
    QPushButton* bLast = nullptr;
    platform::TSaveDialog dSave;
    components::TBrowseForFolderDialog* dPath = nullptr;
    components::TFormSizeLimit* zLim = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction* First1 = nullptr;
    QAction* Back1 = nullptr;
    QAction* Next1 = nullptr;
    QAction* Last1 = nullptr;
    QAction* N1 = nullptr;
    QAction* View1 = nullptr;
    QAction* Edit1 = nullptr;
    QAction* Copyto1 = nullptr;
    QAction* Moveto1 = nullptr;
    QAction* Delete1 = nullptr;

};

}  // namespace main_window
