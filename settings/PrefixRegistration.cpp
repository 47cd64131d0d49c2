// The game's registration in a Wine prefix: the same key as in our own
// machine hive, read from another program's file.
#include "SettingsAccess.h"
#include "SettingsLayout.h"
#include "platform/registry/RegHive.h"
#include "platform/system/BoundedFile.h"

namespace settings {

QStringList ReadPrefixGameRegistration(const QString& prefix) {
    // A whole prefix hive is a few megabytes; anything far larger is not one.
    constexpr std::size_t kLargestHive = std::size_t(256) << 20;
    const auto text = platform::ReadBoundedFile(prefix + QStringLiteral("/system.reg"), kLargestHive);
    if (!text) return {};
    QStringList paths;
    for (const QString& key : {kGameAppPathsKey, kGameAppPathsKey32}) {
        const auto found = platform::RegHive::ReadOneKey(*text, key, kAppPathValue);
        const platform::RegValue* v = found ? found->Find(kAppPathValue) : nullptr;
        if (v == nullptr || (v->type != platform::kRegSz && v->type != platform::kRegExpandSz)) continue;
        const QString path = platform::RegDataToText(v->data);
        if (!path.isEmpty()) paths << path;
    }
    return paths;
}

}  // namespace settings
