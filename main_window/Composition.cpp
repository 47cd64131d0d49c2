/*
 * Holds the window's controls and popup menu as constant tables, which Composition and
 * PopupMenuItems hand out as read-only spans. Parents are linked by name, and each named parent
 * stands earlier in the table than its children, so a builder going front to back finds it already
 * made; keep that order when adding or renaming a control. The nine picture buttons start
 * disabled, as CommandsFor answers with nothing selected, while Exit and Scale start usable. The
 * side panels' 140 and 90 pixels leave 410 of the 640 design width, enough for Panel8 and Panel9
 * at 160 and 171.
 */
#include "Composition.h"

#include <array>

namespace main_window {
namespace {

using platform::TAlign;
using resources::GlyphKind;
using K = TControlKind;

// Pixels at the design size.
constexpr std::array kControls{
    ControlSpec{.name = "Status", .kind = K::StatusBar, .align = TAlign::Bottom, .place = {0, 0, 640, 19}},
    ControlSpec{.name = "Panel4", .kind = K::Panel, .align = TAlign::Right, .place = {0, 0, 90, 0}},
    ControlSpec{.name = "bView", .kind = K::Button, .parent = "Panel4", .place = {2, 44, 75, 25}, .text = "&View", .hint = "View Picture at Max Size", .enabled = false, .glyph = GlyphKind::View},
    ControlSpec{.name = "bCopy", .kind = K::Button, .parent = "Panel4", .place = {2, 116, 75, 25}, .text = "&Copy to", .hint = "Copy Picture to Folder", .enabled = false, .glyph = GlyphKind::Copy},
    ControlSpec{.name = "bMove", .kind = K::Button, .parent = "Panel4", .place = {2, 152, 75, 25}, .text = "&Move to", .hint = "Move Picture to Folder", .enabled = false, .glyph = GlyphKind::Move},
    ControlSpec{.name = "bDelete", .kind = K::Button, .parent = "Panel4", .place = {2, 188, 75, 25}, .text = "&Delete", .hint = "Delete Picture", .enabled = false, .glyph = GlyphKind::Delete},
    ControlSpec{.name = "Panel3", .kind = K::Panel, .parent = "Panel4", .align = TAlign::Bottom, .place = {0, 0, 90, 34}},
    ControlSpec{.name = "bExit", .kind = K::Button, .parent = "Panel3", .place = {2, 4, 75, 25}, .text = "E&xit", .hint = "Exit programme", .glyph = GlyphKind::Exit},
    ControlSpec{.name = "xScale", .kind = K::CheckBox, .parent = "Panel4", .place = {2, 24, 75, 17}, .text = "&Scale", .hint = "Scale Picture to fit Window (if needed)"},
    ControlSpec{.name = "bEdit", .kind = K::Button, .parent = "Panel4", .place = {2, 79, 75, 25}, .text = "&Edit", .hint = "Launch default Bitmap Editor", .enabled = false, .glyph = GlyphKind::Edit},
    ControlSpec{.name = "Panel2", .kind = K::Panel, .align = TAlign::Left, .place = {0, 0, 140, 0}},
    ControlSpec{.name = "Label1", .kind = K::Label, .parent = "Panel2", .place = {8, 28, 0, 0}, .text = "&Picture:", .hint = "Select Picture File"},
    ControlSpec{.name = "cFile", .kind = K::FileList, .parent = "Panel2", .place = {8, 44, 121, 308}},
    ControlSpec{.name = "Panel5", .kind = K::Panel, .align = TAlign::Client},
    ControlSpec{.name = "Panel1", .kind = K::BevelPanel, .parent = "Panel5", .align = TAlign::Client},
    ControlSpec{.name = "iPic", .kind = K::Image, .parent = "Panel1", .place = {0, 1, 400, 300}},
    ControlSpec{.name = "pHScroll", .kind = K::HScroll, .parent = "Panel1", .place = {0, 286, 401, 15}, .visible = false},
    ControlSpec{.name = "pVScroll", .kind = K::VScroll, .parent = "Panel1", .place = {386, 0, 15, 285}, .visible = false},
    ControlSpec{.name = "Panel6", .kind = K::Panel, .parent = "Panel5", .align = TAlign::Top, .place = {0, 0, 0, 45}},
    ControlSpec{.name = "Label2", .kind = K::Label, .parent = "Panel6", .place = {0, 28, 0, 0}, .text = "Preview:"},
    ControlSpec{.name = "Panel7", .kind = K::Panel, .parent = "Panel5", .align = TAlign::Bottom, .place = {0, 0, 0, 87}},
    ControlSpec{.name = "Panel8", .kind = K::Panel, .parent = "Panel7", .align = TAlign::Left, .place = {0, 0, 160, 0}},
    ControlSpec{.name = "bFirst", .kind = K::Button, .parent = "Panel8", .place = {0, 1, 75, 25}, .text = "&First", .hint = "Go to First Picture", .enabled = false, .glyph = GlyphKind::First},
    ControlSpec{.name = "bBack", .kind = K::Button, .parent = "Panel8", .place = {84, 1, 75, 25}, .text = "&Back", .hint = "Go Back to Previous Picture", .enabled = false, .glyph = GlyphKind::Back},
    ControlSpec{.name = "Panel9", .kind = K::Panel, .parent = "Panel7", .align = TAlign::Right, .place = {0, 0, 171, 0}},
    ControlSpec{.name = "bNext", .kind = K::Button, .parent = "Panel9", .place = {11, 1, 75, 25}, .text = "&Next", .hint = "Go to Next Picture", .enabled = false, .glyph = GlyphKind::Next, .glyphRight = true},
    ControlSpec{.name = "bLast", .kind = K::Button, .parent = "Panel9", .place = {95, 1, 75, 25}, .text = "&Last", .hint = "Go to Last Picture", .enabled = false, .glyph = GlyphKind::Last, .glyphRight = true},
};

// The nine commands stand in the order SetCommandStates lists them, with the separator N1 between
// the steps and the commands on the picture itself. An entry carries no enabled state of its own:
// SetCommandStates copies it from the matching button. The & marks the mnemonic, and the letters
// F, B, N, L, V, E, C, M and D all differ, so no two entries here compete for a key; a new entry
// needs a free letter.
constexpr std::array kMenu{
    MenuItemSpec{"First1", "Go to &First Picture"},
    MenuItemSpec{"Back1", "Go &Back to Previous Picture"},
    MenuItemSpec{"Next1", "Go to &Next Picture"},
    MenuItemSpec{"Last1", "Go to &Last Picture"},
    MenuItemSpec{"N1", "-"},
    MenuItemSpec{"View1", "&View Picture at Max Size"},
    MenuItemSpec{"Edit1", "Launch default Bitmap &Editor"},
    MenuItemSpec{"Copyto1", "&Copy Picture to Folder"},
    MenuItemSpec{"Moveto1", "&Move Picture to Folder"},
    MenuItemSpec{"Delete1", "&Delete Picture"},
};

}  // namespace

// The table has static storage, so the span and the name pointers in it stay valid for the whole
// run. The array's size is deduced from its initialisers, so a control added there needs no count
// changed.
std::span<const ControlSpec> Composition() { return kControls; }
// The separator is counted with the commands, so the span has ten entries, and a caller has to
// test the text for "-" before treating one as a command.
std::span<const MenuItemSpec> PopupMenuItems() { return kMenu; }

}  // namespace main_window
