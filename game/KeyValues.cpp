/*
 * Turns key-value text into a tree: Tokens cuts out words and braces on demand, and ReadEntries
 * pairs them into entries, calling itself for each block. All levels share one Tokens, whose
 * position only moves forward, so a nested call leaves it just past its closing brace, where the
 * outer call goes on. One malformed spot fails the whole parse.
 */
#include "KeyValues.h"

#include <cctype>

namespace game {
namespace {

// Bounds the recursion of ReadEntries, so deeply nested input cannot exhaust the stack: 32 blocks
// inside one another are read, a 33rd is refused.
constexpr int kDeepest = 32;

class Tokens {
public:
    // Keeps only a view, so the text must outlive this object.
    explicit Tokens(std::string_view text) : FText(text) {}

    enum class Kind { Text, Open, Close, End, Bad };
    struct Token {
        Kind kind;
        std::string text;
    };

    Token Next() {
        for (;;) {
            SkipBlank();
            if (FAt >= FText.size()) return {Kind::End, {}};
            const char c = FText[FAt];
            if (c == '{') return ++FAt, Token{Kind::Open, {}};
            if (c == '}') return ++FAt, Token{Kind::Close, {}};
            if (c == '"') return Quoted();
            if (c == '[') {  // a platform condition after a value: not a key of its own
                const std::size_t close = FText.find(']', FAt);
                if (close == std::string_view::npos) return {Kind::Bad, {}};
                FAt = close + 1;
                continue;
            }
            // What is left is no blank, brace or quote, so Bare takes at least one character and
            // the reading always advances.
            return Bare();
        }
    }

private:
    void SkipBlank() {
        while (FAt < FText.size()) {
            if (std::isspace(static_cast<unsigned char>(FText[FAt]))) {
                ++FAt;
            } else if (FText.substr(FAt, 2) == "//") {
                const std::size_t eol = FText.find('\n', FAt);
                FAt = eol == std::string_view::npos ? FText.size() : eol + 1;
            } else {
                break;
            }
        }
    }
    Token Quoted() {
        std::string out;
        for (++FAt; FAt < FText.size(); ++FAt) {
            char c = FText[FAt];
            if (c == '"') {
                ++FAt;
                return {Kind::Text, out};
            }
            // Any other escaped character loses its backslash: \q gives q.
            if (c == '\\' && FAt + 1 < FText.size()) {
                c = FText[++FAt];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;  // \\ and \" stand for themselves
            } else {
                out += c;
            }
        }
        return {Kind::Bad, {}};
    }
    // Only blanks, braces and quotes end a bare word; a // or [ inside it is kept, so a//b is one
    // token.
    Token Bare() {
        const std::size_t from = FAt;
        while (FAt < FText.size() && !std::isspace(static_cast<unsigned char>(FText[FAt])) && FText[FAt] != '{' &&
               FText[FAt] != '}' && FText[FAt] != '"')
            ++FAt;
        return {Kind::Text, std::string(FText.substr(from, FAt - from))};
    }

    std::string_view FText;
    std::size_t FAt = 0;
};

// Reads entries up to the closing brace (or the end, at the top level).
bool ReadEntries(Tokens& in, std::vector<KeyValue>& out, int depth) {
    for (;;) {
        Tokens::Token key = in.Next();
        // The text may end only at the top level, and a closing brace may come only inside a
        // block.
        if (key.kind == Tokens::Kind::End) return depth == 0;
        if (key.kind == Tokens::Kind::Close) return depth > 0;
        if (key.kind != Tokens::Kind::Text) return false;
        KeyValue entry;
        entry.key = std::move(key.text);
        Tokens::Token value = in.Next();
        if (value.kind == Tokens::Kind::Text) {
            entry.value = std::move(value.text);
        } else if (value.kind == Tokens::Kind::Open) {
            if (depth + 1 > kDeepest) return false;
            entry.block = true;
            if (!ReadEntries(in, entry.children, depth + 1)) return false;
        } else {
            return false;
        }
        // Repeated keys are all kept, in file order; Find returns the first.
        out.push_back(std::move(entry));
    }
}

bool SameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// The pointer leads into children and is good only while that vector is unchanged.
const KeyValue* KeyValue::Find(std::string_view name) const {
    for (const KeyValue& c : children)
        if (SameFolded(c.key, name)) return &c;
    return nullptr;
}

std::optional<std::vector<KeyValue>> ParseKeyValues(std::string_view text) {
    Tokens in(text);
    std::vector<KeyValue> top;
    // Entries read before a failure are dropped. Empty text is no failure and gives an empty list.
    if (!ReadEntries(in, top, 0)) return std::nullopt;
    return top;
}

}  // namespace game
