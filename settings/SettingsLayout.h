#pragma once
// Where everything the program remembers lives: roots, key paths and value
// names. Another copy of the program, or a later version, reads what this one
// writes, so these are a stored format: change none of them.
#include <QString>

#include "platform/registry/Registry.h"
#include "settings/ProgramIdentity.h"
#include "settings/ProgramVersion.h"

namespace settings {

using platform::RegRoot;

// Machine root.
inline const QString kFamilyKey = QStringLiteral("Software\\Tessivar\\Skarvel");
inline const QString kGamePathValue = QStringLiteral("EverQuestPath");
inline const QString kTestGamePathValue = QStringLiteral("EverQuestTestPath");
inline const QString kProgramKey = QStringLiteral("Software\\Tessivar\\Skarvel\\Vantrel");
inline const QString kVersionValue = QStringLiteral("Version");
inline const QString kBuildValue = QStringLiteral("Build");
inline const QString kOwnAppPathsKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Vantrel.exe");
inline const QString kGameAppPathsKey =
    QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe");
// The same entry as a 32-bit program sees it on 64-bit Windows (in Wine prefixes).
inline const QString kGameAppPathsKey32 =
    QStringLiteral("Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\App Paths\\Everquest.exe");
inline const QString kAppPathValue = QStringLiteral("Path");
inline const QString kDefaultValue;  // the key's default value

// User root.
inline const QString kPlacementKey = QStringLiteral("Software\\Tessivar\\Skarvel\\Vantrel");
inline const QString kLeftValue = QStringLiteral("Left");
inline const QString kTopValue = QStringLiteral("Top");
inline const QString kWidthValue = QStringLiteral("Width");
inline const QString kHeightValue = QStringLiteral("Height");
inline const QString kMaximisedValue = QStringLiteral("Maximised");
inline const QString kOptionsKey = QStringLiteral("Software\\Tessivar\\Skarvel\\Vantrel\\Settings");
inline const QString kCropValue = QStringLiteral("Crop");
inline const QString kFollowNewValue = QStringLiteral("FollowNew");
// The slideshow's seconds a picture, in decimal, within the bounds below.
inline const QString kSlideSecondsValue = QStringLiteral("SlideSeconds");
inline constexpr int kFewestSlideSeconds = 1;
inline constexpr int kMostSlideSeconds = 60;
inline constexpr int kDefaultSlideSeconds = 5;
// How large Copy to and Copy as write a copy: "Full", "Half", or a width in
// pixels in decimal (1 to platform::kMostCopyWidth); anything else is "Full".
inline const QString kCopySizeValue = QStringLiteral("CopySize");

// The texts the program records about itself.
inline const QString kProgramName = QStringLiteral(LUMIVALE_PRODUCT_NAME);
inline const QString kVersionText = QStringLiteral(LUMIVALE_VERSION_TEXT);
inline const QString kBuildText = QStringLiteral(LUMIVALE_BUILD_TEXT);

}  // namespace settings
