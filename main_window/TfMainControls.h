#pragma once
// The window's controls, under the names the window's design gives them: each
// field is named once more, by the composition's row that fills it
// (Composition.cpp), and that name is the control's object name too.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>

#include "components/FolderDialog.h"
#include "components/Frmszlmt.h"
#include "platform/widgets/TFileListBox.h"
#include "platform/widgets/TImage.h"
#include "platform/widgets/TLabel.h"
#include "platform/widgets/TPanel.h"
#include "platform/widgets/TSaveDialog.h"
#include "platform/widgets/TScrollBar.h"
#include "platform/widgets/TStatusBar.h"

namespace main_window {

// By kind, each kind in the order of creation.
struct TfMainControls {
    platform::TStatusBar* Status = nullptr;
    platform::TPanel *Panel4 = nullptr, *Panel3 = nullptr, *Panel2 = nullptr, *Panel5 = nullptr, *Panel1 = nullptr,
                     *Panel6 = nullptr, *Panel7 = nullptr, *Panel8 = nullptr, *Panel9 = nullptr;
    QPushButton *bView = nullptr, *bCopy = nullptr, *bMove = nullptr, *bDelete = nullptr, *bExit = nullptr,
                *bEdit = nullptr, *bFirst = nullptr, *bBack = nullptr, *bNext = nullptr, *bLast = nullptr;
    QCheckBox* xScale = nullptr;
    platform::TLabel *Label1 = nullptr, *Label2 = nullptr;
    platform::TFileListBox* cFile = nullptr;
    platform::TImage* iPic = nullptr;
    platform::TScrollBar *pHScroll = nullptr, *pVScroll = nullptr;
    platform::TSaveDialog dSave;
    components::TBrowseForFolderDialog* dPath = nullptr;
    components::TFormSizeLimit* zLim = nullptr;
    QMenu* PopupMenu1 = nullptr;
    QAction *First1 = nullptr, *Back1 = nullptr, *Next1 = nullptr, *Last1 = nullptr, *N1 = nullptr, *View1 = nullptr,
            *Edit1 = nullptr, *Copyto1 = nullptr, *Moveto1 = nullptr, *Delete1 = nullptr;
    // Beyond the window's design: the menu's own additions, after its items.
    QAction *N2 = nullptr, *FollowNew1 = nullptr, *ChooseFolder1 = nullptr, *Gallery1 = nullptr,
            *FileManager1 = nullptr;
};

}  // namespace main_window
