/*
 * Turns key-value text into a tree of KeyValue entries in one pass. ParseKeyValues lays a Tokens
 * cursor over the text, and ReadEntries pulls tokens from it in pairs, a key and then its value,
 * calling itself for each block. The nested calls share that one cursor, so each goes on where the
 * last stopped. One malformed spot fails the whole parse, and no partial tree comes out.
 */
#include "KeyValues.h"

#include <cctype>

namespace game {
namespace {

// Bounds the recursion of ReadEntries, and so its stack: 32 nested blocks parse, a 33rd fails.
constexpr int kDeepest = 32;

class Tokens {
public:
    // Keeps a view, not a copy: the text must outlive this object.
    explicit Tokens(std::string_view text) : text_(text) {}

    enum class Kind { Text, Open, Close, End, Bad };
    struct Token {
        Kind kind;
        std::string text;
    };

    Token Next() {
        for (;;) {
            SkipBlank();
            if (at_ >= text_.size()) return {Kind::End, {}};
            const char c = text_[at_];
            if (c == '{') return ++at_, Token{Kind::Open, {}};
            if (c == '}') return ++at_, Token{Kind::Close, {}};
            if (c == '"') return Quoted();
            if (c == '[') {  // a platform condition after a value: not a key of its own
                const std::size_t close = text_.find(']', at_);
                if (close == std::string_view::npos) return {Kind::Bad, {}};
                at_ = close + 1;
                continue;
            }
            return Bare();
        }
    }

private:
    void SkipBlank() {
        while (at_ < text_.size()) {
            if (std::isspace(static_cast<unsigned char>(text_[at_]))) {
                ++at_;
            } else if (text_.substr(at_, 2) == "//") {
                const std::size_t eol = text_.find('\n', at_);
                at_ = eol == std::string_view::npos ? text_.size() : eol + 1;
            } else {
                break;
            }
        }
    }
    Token Quoted() {
        std::string out;
        for (++at_; at_ < text_.size(); ++at_) {
            char c = text_[at_];
            if (c == '"') {
                ++at_;
                return {Kind::Text, out};
            }
            // The file's D:\\Games reads as D:\Games. A backslash that ends the text is kept, but
            // the missing quote then makes the token Bad.
            if (c == '\\' && at_ + 1 < text_.size()) {
                c = text_[++at_];
                out += c == 'n' ? '\n' : c == 't' ? '\t' : c;  // \\ and \" stand for themselves
            } else {
                out += c;
            }
        }
        return {Kind::Bad, {}};
    }
    // The blank, brace or quote that ends the word is left for the next call. Neither // nor [
    // ends it, so a//b is one word.
    Token Bare() {
        const std::size_t from = at_;
        while (at_ < text_.size() && !std::isspace(static_cast<unsigned char>(text_[at_])) && text_[at_] != '{' &&
               text_[at_] != '}' && text_[at_] != '"')
            ++at_;
        return {Kind::Text, std::string(text_.substr(from, at_ - from))};
    }

    std::string_view text_;
    std::size_t at_ = 0;
};

// Reads entries up to the closing brace (or the end, at the top level).
bool ReadEntries(Tokens& in, std::vector<KeyValue>& out, int depth) {
    for (;;) {
        Tokens::Token key = in.Next();
        // The text may end only outside blocks and a brace may close only inside one, so a missing
        // or extra brace fails.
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
        // Repeated keys are all kept, in file order; Find gives the first.
        out.push_back(std::move(entry));
    }
}

// The casts matter: tolower on a negative char is undefined.
bool SameFolded(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

// The pointer leads into children, so changing that vector can leave it dangling.
const KeyValue* KeyValue::Find(std::string_view name) const {
    for (const KeyValue& c : children)
        if (SameFolded(c.key, name)) return &c;
    return nullptr;
}

std::optional<std::vector<KeyValue>> ParseKeyValues(std::string_view text) {
    Tokens in(text);
    std::vector<KeyValue> top;
    if (!ReadEntries(in, top, 0)) return std::nullopt;
    return top;
}

}  // namespace game
