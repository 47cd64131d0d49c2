#include "SettingsAccess.h"

#include "SettingsLayout.h"

namespace settings {

using platform::ReadNumber;
using platform::RegistryStore;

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
    store.WriteString(kAppPathValue, programFile.left(programFile.lastIndexOf(u'/') + 1));
    store.CloseKey();
}

bool ReadPlacement(const PlacementSteps& apply) {
    RegistryStore store;
    store.SetRootKey(RegRoot::User);
    if (!store.OpenKey(kPlacementKey, true)) return false;
    const int left = ReadNumber(store.ReadString(kLeftValue));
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
    if (p.maximised) {
        store.WriteString(kMaximisedValue, QStringLiteral("1"));
    } else {
        store.WriteString(kLeftValue, QString::number(p.left));
        store.WriteString(kTopValue, QString::number(p.top));
        store.WriteString(kWidthValue, QString::number(p.width));
        store.WriteString(kHeightValue, QString::number(p.height));
        store.WriteString(kMaximisedValue, QStringLiteral("0"));
    }
    store.CloseKey();
}

std::optional<bool> ReadScaleOn() {
    RegistryStore store;
    store.SetRootKey(RegRoot::User);
    if (!store.OpenKey(kOptionsKey, true)) return std::nullopt;
    const bool scaleOn = store.ReadString(kCropValue) != u"1";
    store.CloseKey();
    return scaleOn;
}

void WriteScaleOn(bool scaleOn) {
    RegistryStore store;
    store.SetRootKey(RegRoot::User);
    if (!store.OpenKey(kOptionsKey, true)) return;
    store.WriteString(kCropValue, scaleOn ? QStringLiteral("0") : QStringLiteral("1"));
    store.CloseKey();
}

FamilyKeyReader::FamilyKeyReader() {
    FStore.SetRootKey(RegRoot::Machine);
    FOpened = FStore.OpenKey(kFamilyKey, false);
}

QString FamilyKeyReader::TestGamePath() { return FOpened ? FStore.ReadString(kTestGamePathValue) : QString(); }
QString FamilyKeyReader::GamePath() { return FOpened ? FStore.ReadString(kGamePathValue) : QString(); }

std::optional<QString> ReadGameRegistration() {
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    if (!store.OpenKey(kGameAppPathsKey, false)) return std::nullopt;
    QString path = store.ReadString(kAppPathValue);
    store.CloseKey();
    return path;
}

void StorePickedGameFolder(const QString& folder) {
    RegistryStore store;
    store.SetRootKey(RegRoot::Machine);
    if (!store.OpenKey(kFamilyKey, true)) return;
    store.WriteString(kGamePathValue, folder);
    store.CloseKey();
}

}  // namespace settings
