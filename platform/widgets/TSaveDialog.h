#pragma once
// The save-file dialog as a component: set its texts, Execute, read FileName.
#include <QString>
#include <QWidget>

#include "Dialogs.h"

namespace platform {

class TSaveDialog {
public:
    QString Title;
    QString FileName;
    QString InitialDir;
    QString DefaultExt;
    QString Filter;
    bool OverwritePrompt = true;
    bool HideReadOnly = true;
    bool PathMustExist = true;
    QWidget* Owner = nullptr;
    // A size beside the file's type when it offers sizes; Size is then the one chosen or typed.
    SizeChoice Sizes;
    QString Size;

    bool Execute() {
        SaveRequest request{Owner, Title, FileName, InitialDir, DefaultExt, Filter, OverwritePrompt, HideReadOnly,
                            PathMustExist};
        if (!Sizes.sizes.isEmpty()) {
            const auto saved = Dialogs().SaveAndSize(request, Sizes);
            if (!saved) return false;
            FileName = saved->path;
            Size = saved->size;
            return true;
        }
        const auto chosen = Dialogs().Save(request);
        if (!chosen) return false;
        FileName = *chosen;
        return true;
    }
};

}  // namespace platform
