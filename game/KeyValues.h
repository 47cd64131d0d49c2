#pragma once
// Valve's key-value text format, as Steam writes libraryfolders.vdf and its
// app manifests: quoted (or bare) keys, each followed by a quoted value or a
// block in braces; backslash escapes; // comments; [$PLATFORM] conditions.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace game {

struct KeyValue {
    std::string key;
    std::string value;              // for a plain value
    std::vector<KeyValue> children; // for a block
    bool block = false;

    // The first child whose key matches without regard to case, or nullptr.
    const KeyValue* Find(std::string_view name) const;
};

// The top level's entries; empty optional when the text is not well formed
// (or nests deeper than any file Steam writes).
std::optional<std::vector<KeyValue>> ParseKeyValues(std::string_view text);

}  // namespace game
