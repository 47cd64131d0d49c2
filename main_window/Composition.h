#pragma once
// The window's stored composition: every control in the order of its
// creation, with its parent, alignment, place at the design size, text, hint
// and initial state. The window is built from this table and nothing else,
// and each row names its control once: the field of TfMainControls it fills,
// whose name is the control's object name (LUMIVALE_CONTROL).
#include <QKeyCombination>
#include <QRect>
#include <optional>
#include <span>
#include <variant>

#include "TfMainControls.h"
#include "platform/widgets/Align.h"
#include "resources/Glyphs.h"
#include "settings/ProgramIdentity.h"

namespace main_window {

enum class ControlKind { StatusBar, Panel, BevelPanel, Button, CheckBox, Label, FileList, Image, HScroll, VScroll };

// The field a row fills, of the type its kind makes.
template <class Control>
using ControlField = Control* TfMainControls::*;
using AnyControlField =
    std::variant<ControlField<platform::TStatusBar>, ControlField<platform::TPanel>, ControlField<QPushButton>,
                 ControlField<QCheckBox>, ControlField<platform::TLabel>, ControlField<platform::TFileListBox>,
                 ControlField<platform::TImage>, ControlField<platform::TScrollBar>>;

// A row's control, by its field: the field's name is the object's.
#define LUMIVALE_CONTROL(control) .name = #control, .field = &TfMainControls::control

struct ControlSpec {
    const char* name;
    AnyControlField field;
    ControlKind kind;
    ControlField<platform::TPanel> parent = nullptr;  // nullptr: the window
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
    ControlField<QAction> field;
    const char* text;  // "-" is a separator
    bool checkable = false;
    bool enabled = true;
    // A key that runs the item with the menu closed, wherever the focus is in the window.
    std::optional<QKeyCombination> shortcut{};
};

// The designed items, then the menu's own additions.
std::span<const MenuItemSpec> PopupMenuItems();

inline constexpr int kDesignWidth = 640;
inline constexpr int kDesignHeight = 480;
inline constexpr char kCaption[] = LUMIVALE_PRODUCT_NAME;
inline constexpr char kMakerNotice[] = " Lumivale, the EverQuest screenshot viewer by Tessivar";
inline constexpr char kDefaultMask[] = "eq*.bmp";

}  // namespace main_window
