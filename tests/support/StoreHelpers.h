#pragma once
// Planting and reading settings values in a test's own store.
#include <QDir>
#include <QFile>
#include <QString>

#include "platform/registry/Registry.h"

namespace testsupport {

inline void PutValue(platform::RegRoot root, const QString& key, const QString& name, const QString& value) {
    platform::RegistryStore store;
    store.SetRootKey(root);
    if (!store.OpenKey(key, true)) throw std::runtime_error("cannot open " + key.toStdString());
    store.WriteString(name, value);
}

inline void PutKey(platform::RegRoot root, const QString& key) {
    platform::RegistryStore store;
    store.SetRootKey(root);
    if (!store.OpenKey(key, true)) throw std::runtime_error("cannot open " + key.toStdString());
}

// The raw value, or "<absent>" / "<no key>".
inline QString GetValue(platform::RegRoot root, const QString& key, const QString& name) {
    QFile f(platform::HivePath(root));
    if (!f.open(QIODevice::ReadOnly)) return "<no key>";
    const auto hive = platform::RegHive::Parse(f.readAll());
    if (!hive || !hive->Exists(key)) return "<no key>";
    const platform::RegKey* k = hive->Find(key);
    const platform::RegValue* v = k ? k->Find(name) : nullptr;
    return v ? platform::RegDataToText(v->data) : QString("<absent>");
}

// A folder with the two files that make a game folder valid.
inline QString MakeGameFolder(const QString& path, const char* exe = "EverQuest.exe", const char* ini = "eqclient.ini") {
    QDir().mkpath(path + "/Screenshots");
    for (const char* name : {exe, ini}) {
        QFile f(path + "/" + name);
        if (!f.open(QIODevice::WriteOnly)) throw std::runtime_error("cannot make game folder");
    }
    return path;
}

}  // namespace testsupport
