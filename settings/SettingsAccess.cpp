/*
 * Gives each setting its own short trip to the registry store: choose the machine or user root,
 * open one key, read or write values as text, close. The root is set before the key is opened,
 * since the key paths are relative to it. The option functions share ReadOption and WriteOption
 * and differ only in how they turn text into a bool, a number or a size. Bounds are applied on
 * reading as well as on writing, because the stored text may not be what these writers put there.
 * FamilyKeyReader alone keeps its key open between calls.
 */
#include "SettingsAccess.h"

#include "SettingsLayout.h"

#include <algorithm>

namespace settings {

using platform::ReadNumber;
using platform::RegistryStore;

// Rewrites all three values at every call, so the key describes the copy of the program that
// called last.
void RecordProgram() {
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    if (!store.OpenKey(kProgramKey, true)) return;
    store.WriteString(kDefaultValue, kProgramName);
    store.WriteString(kVersionValue, kVersionText);
    store.WriteString(kBuildValue, kBuildText);
    store.CloseKey();
}

void RegisterProgramLocation(const QString& programFile) {
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    if (!store.OpenKey(kOwnAppPathsKey, true)) return;
    store.WriteString(kDefaultValue, programFile);
    // The folder keeps its closing slash: "/opt/v/app" gives "/opt/v/". A name without a slash
    // gives an empty text, as lastIndexOf's -1 becomes a length of 0.
    store.WriteString(kAppPathValue, programFile.left(programFile.lastIndexOf(u'/') + 1));
    store.CloseKey();
}

bool ReadPlacement(const PlacementSteps& apply) {
    RegistryStore store;
    store.SetRootKey(RegRoot::User);
    if (!store.OpenKey(kPlacementKey, true)) return false;
    const int left = ReadNumber(store.ReadString(kLeftValue));
    // A left of zero or less centres the window, and the top is not read at all. With left 40 and
    // top 0, left(40) is applied first and centred() after it.
    if (left <= 0) {
        apply.centred();
    } else {
        apply.left(left);
        const int top = ReadNumber(store.ReadString(kTopValue));
        if (top <= 0) {
            apply.centred();
        } else {
            apply.top(top);
        }
    }
    if (const int w = ReadNumber(store.ReadString(kWidthValue)); w > 0) apply.width(w);
    if (const int h = ReadNumber(store.ReadString(kHeightValue)); h > 0) apply.height(h);
    apply.maximised(ReadNumber(store.ReadString(kMaximisedValue)) > 0);
    store.CloseKey();
    return true;
}

void SavePlacement(const ClosingPlacement& p) {
    RegistryStore store;
    store.SetRootKey(RegRoot::User);
    if (!store.OpenKey(kPlacementKey, true)) return;
    // Closing maximised writes the flag alone, so the place and size of the last unmaximised close
    // stay stored.
    if (p.maximised) {
        store.WriteString(kMaximisedValue, QStringLiteral("1"));
    } else {
        if (p.left) store.WriteString(kLeftValue, QString::number(*p.left));
        if (p.top) store.WriteString(kTopValue, QString::number(*p.top));
        store.WriteString(kWidthValue, QString::number(p.width));
        store.WriteString(kHeightValue, QString::number(p.height));
        store.WriteString(kMaximisedValue, QStringLiteral("0"));
    }
    store.CloseKey();
}

namespace {

// A value of the user's own choices; absent when the key cannot be opened
// (create: made first, where a reading must fail as its key would).
std::optional<QString> ReadOption(const QString& name, bool create) {
    RegistryStore store;
    store.SetRootKey(RegRoot::User);
    if (!store.OpenKey(kOptionsKey, create)) return std::nullopt;
    QString value = store.ReadString(name);
    store.CloseKey();
    return value;
}

void WriteOption(const QString& name, const QString& value) {
    RegistryStore store;
    store.SetRootKey(RegRoot::User);
    if (!store.OpenKey(kOptionsKey, true)) return;
    store.WriteString(name, value);
    store.CloseKey();
}

}  // namespace

std::optional<bool> ReadScaleOn() {
    const std::optional<QString> crop = ReadOption(kCropValue, true);
    if (!crop) return std::nullopt;
    // The stored value is the opposite choice: "1" means scaling is off, and any other text, an
    // empty one included, means it is on.
    return *crop != u"1";
}

void WriteScaleOn(bool scaleOn) { WriteOption(kCropValue, scaleOn ? QStringLiteral("0") : QStringLiteral("1")); }

// A key that cannot be opened reads as an empty text here, and so as off.
bool ReadFollowNew() { return ReadOption(kFollowNewValue, false).value_or(QString()) == u"1"; }

void WriteFollowNew(bool on) { WriteOption(kFollowNewValue, on ? QStringLiteral("1") : QStringLiteral("0")); }

int ReadSlideSeconds() {
    const QString stored = ReadOption(kSlideSecondsValue, false).value_or(QString()).trimmed();
    const bool negative = stored.startsWith(u'-');
    qsizetype i = negative || stored.startsWith(u'+') ? 1 : 0;
    // Nothing stored, blanks alone or a lone sign hold no digit, so they give the default.
    if (i == stored.size()) return kDefaultSlideSeconds;
    int seconds = 0;
    for (; i < stored.size(); ++i) {
        if (stored[i] < u'0' || stored[i] > u'9') return kDefaultSlideSeconds;
        // Held just past the bound, however many digits follow.
        seconds = std::min(seconds * 10 + (stored[i].unicode() - u'0'), kMostSlideSeconds + 1);
    }
    // "600" runs 6, 60, 61 and is held to 60; "0" and "-3" both give 1. The sign is judged only
    // here, after the digits, so "-3x" still gives the default.
    return negative ? kFewestSlideSeconds : std::clamp(seconds, kFewestSlideSeconds, kMostSlideSeconds);
}

void WriteSlideSeconds(int seconds) {
    WriteOption(kSlideSecondsValue, QString::number(std::clamp(seconds, kFewestSlideSeconds, kMostSlideSeconds)));
}

platform::CopySize ReadCopySize() {
    using platform::CopySize;
    const QString stored = ReadOption(kCopySizeValue, false).value_or(QString());
    // "Full" needs no case of its own: its letters fail the digit test below.
    if (stored == u"Half") return {CopySize::Kind::Half, 0};
    // Digits alone, no sign or blank: what WriteCopySize writes, and nothing a hand put there by chance.
    if (stored.isEmpty() || stored.size() > 5 ||
        !std::all_of(stored.begin(), stored.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return {};
    // At most five digits get here, so the number is 99999 or less and cannot overflow an int.
    const int width = stored.toInt();
    if (width < 1 || width > platform::kMostCopyWidth) return {};
    return {CopySize::Kind::Width, width};
}

void WriteCopySize(platform::CopySize size) {
    using platform::CopySize;
    // A width out of bounds is stored as "Full", which is also how ReadCopySize would take such a
    // number.
    const bool width = size.kind == CopySize::Kind::Width && size.width >= 1 && size.width <= platform::kMostCopyWidth;
    WriteOption(kCopySizeValue, width                                ? QString::number(size.width)
                                : size.kind == CopySize::Kind::Half ? QStringLiteral("Half")
                                                                     : QStringLiteral("Full"));
}

FamilyKeyReader::FamilyKeyReader() {
    store_.SetRootKey(RegRoot::Machine);
    opened_ = store_.OpenKey(kFamilyKey, false);
}

// With the key unopened, both readers return an empty text without touching the store; Opened()
// tells that apart from an empty value.
QString FamilyKeyReader::TestGamePath() { return opened_ ? store_.ReadString(kTestGamePathValue) : QString(); }
QString FamilyKeyReader::GamePath() { return opened_ ? store_.ReadString(kGamePathValue) : QString(); }

std::optional<QString> ReadGameRegistration() {
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    // Opened without creating, so looking for the game leaves no empty entry behind.
    if (!store.OpenKey(kGameAppPathsKey, false)) return std::nullopt;
    QString path = store.ReadString(kAppPathValue);
    store.CloseKey();
    return path;
}

// Writes the value that FamilyKeyReader::GamePath reads; the test game's path is left alone.
void StorePickedGameFolder(const QString& folder) {
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    if (!store.OpenKey(kFamilyKey, true)) return;
    store.WriteString(kGamePathValue, folder);
    store.CloseKey();
}

}  // namespace settings
