/*
 * Holds the rules for a command on several screenshots as plain functions that share no state.
 * DistinctNames settles which names are acted on, NameAs what a converted copy is called, and
 * CopyKinds and CopySizeChoice supply what the user can choose. The text chosen comes back through
 * ChosenCopySize, and CopySizeNote puts the size into words. TallyNote then turns the counts of a
 * run into one status sentence.
 */
#include "SeveralRules.h"

#include <QStringList>
#include <algorithm>

#include "SaveTypes.h"
#include "platform/system/FileMask.h"

namespace main_window {

namespace {

QString Screenshots(int count) {
    return count == 1 ? QStringLiteral("screenshot") : QStringLiteral("screenshots");
}

}  // namespace

std::vector<QByteArray> DistinctNames(const std::vector<QByteArray>& names) {
    std::vector<QByteArray> out;
    out.reserve(names.size());
    for (const QByteArray& name : names)
        if (!name.isEmpty()) out.push_back(name);
    // std::unique drops only equal neighbours, so the sort has to come first: b, a, b becomes a,
    // b, b and then a, b.
    std::sort(out.begin(), out.end(), platform::BytesSortBefore);
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

QByteArray NameAs(const QByteArray& name, platform::PictureFormat format) {
    if (format == platform::PictureFormat::Bitmap) return name;
    // ".hidden" is all name and no extension.
    const qsizetype dot = name.lastIndexOf('.');
    // With PNG, "a.b.bmp" has its last dot at 3 and becomes "a.b.png". "shot" gives -1 and
    // ".hidden" gives 0, so both keep the whole name and get ".png" added.
    return (dot > 0 ? name.left(dot) : name) + SaveTypeOf(format).extension.toLatin1();
}

const std::vector<CopyKind>& CopyKinds() {
    static const std::vector<CopyKind> kinds{
        {"Bitmaps, as they are", platform::PictureFormat::Bitmap},
        {"PNG (the same pixels, smaller)", platform::PictureFormat::Png},
        {"JPEG (smaller still, not the same pixels)", platform::PictureFormat::Jpeg},
    };
    return kinds;
}

platform::SizeChoice CopySizeChoice(platform::CopySize remembered) {
    platform::SizeChoice choice;
    choice.label = QStringLiteral("Si&ze:");
    for (const platform::CopySize& size : platform::OfferedCopySizes(remembered))
        choice.sizes << platform::CopySizeText(size);
    choice.chosen = platform::CopySizeText(remembered);
    // ChosenCopySize uses the same parser, so a text accepted here has a size there too and does
    // not fall back to the default.
    choice.takes = [](const QString& text) { return platform::CopySizeFromText(text).has_value(); };
    // %1 stays for the text the user gave.
    choice.refused = QStringLiteral("%1 is not a size: choose one of the list, or type the copy's width in pixels, "
                                    "from 1 to ") +
                     QString::number(platform::kMostCopyWidth) + u'.';
    return choice;
}

platform::CopySize ChosenCopySize(const QString& text) { return platform::CopySizeFromText(text).value_or(platform::CopySize{}); }

QString CopySizeNote(platform::CopySize size) {
    switch (size.kind) {
        case platform::CopySize::Kind::Full: break;
        case platform::CopySize::Kind::Half: return QStringLiteral(" at half size");
        case platform::CopySize::Kind::Width: return QStringLiteral(" no wider than %1 pixels").arg(size.width);
    }
    return {};
}

Note TallyNote(SeveralVerb verb, const Tally& tally, const QString& as) {
    const QString done = verb == SeveralVerb::Delete ? QStringLiteral("Deleted")
                         : verb == SeveralVerb::Copy ? QStringLiteral("Copied")
                                                     : QStringLiteral("Moved");
    const QString failed = verb == SeveralVerb::Delete ? QStringLiteral("could not be deleted")
                           : verb == SeveralVerb::Copy ? QStringLiteral("could not be copied")
                                                       : QStringLiteral("could not be moved");
    Note note;
    // forGood is a part of done: equal to it adds " for good", while 1 out of 3 adds " (1 of them
    // for good)". Zero is tested first, so a run with nothing done does not claim it.
    const QString how = tally.forGood == 0            ? as
                        : tally.forGood == tally.done ? as + QStringLiteral(" for good")
                                                      : as + QStringLiteral(" (%1 of them for good)").arg(tally.forGood);
    if (tally.done == tally.asked) {
        note.text = QStringLiteral(" %1 %2 %3%4.").arg(done).arg(tally.asked).arg(Screenshots(tally.asked), how);
        return note;
    }
    QStringList why;
    if (tally.gone > 0) why << QStringLiteral("%1 not a file in the picture folder").arg(tally.gone);
    if (tally.declined > 0) why << QStringLiteral("%1 skipped").arg(tally.declined);
    if (tally.failed > 0) why << QStringLiteral("%1 %2").arg(tally.failed).arg(failed);
    if (tally.kept > 0) why << QStringLiteral("%1 copied but left in the picture folder").arg(tally.kept);
    if (tally.changed > 0)
        why << QStringLiteral("%1 changed during the move and left in the picture folder").arg(tally.changed);
    if (tally.noTrash > 0)
        why << QStringLiteral("%1 left as they were, their disk has no Trash after all").arg(tally.noTrash);
    // Left() is what no other count covers: 10 asked, 4 done and 1 declined before a stop leaves
    // 5.
    if (tally.stopped && tally.Left() > 0) why << QStringLiteral("%1 left as they were when stopped").arg(tally.Left());
    // The last three texts go through one arg call, which fills its places in a single pass, so a
    // percent sign in them is not taken for another place.
    note.text = QStringLiteral(" %1 %2 of %3 %4%5: %6.")
                    .arg(done)
                    .arg(tally.done)
                    .arg(tally.asked)
                    .arg(Screenshots(tally.asked), how, why.join(QStringLiteral(", ")));
    // Names declined or not reached after a stop follow from the user's own choice, so they alone
    // do not raise the alert.
    note.alert = tally.gone > 0 || tally.failed > 0 || tally.kept > 0 || tally.changed > 0 || tally.noTrash > 0;
    return note;
}

}  // namespace main_window
