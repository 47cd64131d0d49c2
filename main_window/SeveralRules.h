#pragma once
// The rules of a command on several screenshots at once that need no window:
// which names it takes, what a converted copy is called, and what the status
// line says when it is done.
#include <QByteArray>
#include <QString>
#include <vector>

#include "platform/picture/CopySize.h"
#include "platform/picture/PictureWriter.h"
#include "platform/widgets/Dialogs.h"

namespace main_window {

// The names once each, in the list's order: a name given twice is acted on,
// and counted, once. Empty names are dropped.
std::vector<QByteArray> DistinctNames(const std::vector<QByteArray>& names);

// The name a copy of name takes as format: its extension (from the last dot
// on, a leading dot aside) replaced by the format's; a bitmap keeps its name.
QByteArray NameAs(const QByteArray& name, platform::PictureFormat format);

// The kinds a copy of several can be written as, in the order offered.
struct CopyKind {
    const char* label;  // as the choice shows it
    platform::PictureFormat format;
};
const std::vector<CopyKind>& CopyKinds();

// The size a copy is written at, as Copy to's dialog and Copy as's question
// offer it, remembered shown first; and the size the user chose or typed
// there (full size for anything the choice would not have taken).
platform::SizeChoice CopySizeChoice(platform::CopySize remembered);
platform::CopySize ChosenCopySize(const QString& text);
// For the note of several: " at half size", " no wider than 1280 pixels", or
// empty at full size.
QString CopySizeNote(platform::CopySize size);

// What came of each name.
struct Tally {
    int asked = 0;     // the names given
    int done = 0;
    int gone = 0;      // not a file in the picture folder when their turn came
    int declined = 0;  // the name was taken and the user let that one go
    int failed = 0;
    // Stopped by the user: the names not reached are left as they were.
    bool stopped = false;
    int kept = 0;  // moves whose copy was made but whose source could not be removed
    int changed = 0;  // moves whose source another program wrote meanwhile, left where it was
    int forGood = 0;  // of those done, deleted where their disk has no Trash
    int noTrash = 0;  // deletes left undone: their disk had no Trash after all, and the question had not said so
    int Left() const { return asked - done - gone - declined - failed - kept - changed - noTrash; }
};

enum class SeveralVerb { Delete, Copy, Move };

struct Note {
    QString text;
    bool alert = false;  // something could not be done, not only declined or stopped
};

// " Copied 3 screenshots.", or how many of how many and why not the rest:
// " Moved 2 of 4 screenshots: 1 not a file in the picture folder, 1 skipped."
// Deletes that went for good, not to the Trash, say so: " Deleted 3 screenshots for good."
// as says which format the copies were written in (" as PNG"), or is empty.
Note TallyNote(SeveralVerb verb, const Tally& tally, const QString& as = {});

}  // namespace main_window
