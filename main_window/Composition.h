#pragma once
// The window's stored composition: every control in the order of its
// creation, with its parent, alignment, place at the design size, text, hint
// and initial state. The window is built from this table and nothing else.
#include <QRect>
#include <span>

#include "platform/widgets/Align.h"
#include "resources/Glyphs.h"
#include "settings/ProgramIdentity.h"

namespace main_window {

enum class TControlKind { StatusBar, Panel, BevelPanel, Button, CheckBox, Label, FileList, Image, HScroll, VScroll };

struct ControlSpec {
    const char* name;
    TControlKind kind;
    const char* parent = nullptr;  // nullptr: the window
    platform::TAlign align = platform::TAlign::None;
    QRect place{};  // left, top, width, height within the parent
    const char* text = "";
    const char* hint = "";
    bool enabled = true;
    bool visible = true;
    resources::GlyphKind glyph = resources::GlyphKind::None;
    bool glyphRight = false;
};

std::span<const ControlSpec> Composition();

struct MenuItemSpec {
    const char* name;
    const char* text;  // "-" is a separator
};

std::span<const MenuItemSpec> PopupMenuItems();

inline constexpr int kDesignWidth = 640;
inline constexpr int kDesignHeight = 480;
inline constexpr char kCaption[] = LUMIVALE_PRODUCT_NAME;
inline constexpr char kMakerNotice[] = " Lumivale, the EverQuest screenshot viewer by Tessivar";
inline constexpr char kDefaultMask[] = "eq*.bmp";

}  // namespace main_window
