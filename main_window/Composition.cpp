/*
 * Holds two constant tables, one for the window's controls and one for its popup menu, and hands
 * them out as read-only spans. Each row ties a name to a pointer to a TfMainControls member, so it
 * says which member is to be filled with no object at hand. Makes and MadeInOrder check the
 * control rows while the program compiles, so a row of the wrong type or in the wrong place stops
 * the build. The buttons of the picture commands start disabled, and SetCommandStates turns them
 * on later.
 */
#include "Composition.h"

#include <array>
#include <cstddef>

namespace main_window {
namespace {

using platform::TAlign;
using resources::GlyphKind;
using K = ControlKind;
using C = TfMainControls;

// Pixels at the design size.
constexpr std::array kControls{
    ControlSpec{LUMIVALE_CONTROL(Status), .kind = K::StatusBar, .align = TAlign::Bottom, .place = {0, 0, 640, 19}},
    ControlSpec{LUMIVALE_CONTROL(Panel4), .kind = K::Panel, .align = TAlign::Right, .place = {0, 0, 90, 0}},
    ControlSpec{LUMIVALE_CONTROL(bView), .kind = K::Button, .parent = &C::Panel4, .place = {2, 44, 75, 25}, .text = "&View", .hint = "View Picture at Max Size", .enabled = false, .glyph = GlyphKind::View},
    ControlSpec{LUMIVALE_CONTROL(bCopy), .kind = K::Button, .parent = &C::Panel4, .place = {2, 116, 75, 25}, .text = "&Copy to", .hint = "Copy Picture to Folder", .enabled = false, .glyph = GlyphKind::Copy},
    ControlSpec{LUMIVALE_CONTROL(bMove), .kind = K::Button, .parent = &C::Panel4, .place = {2, 152, 75, 25}, .text = "&Move to", .hint = "Move Picture to Folder", .enabled = false, .glyph = GlyphKind::Move},
    ControlSpec{LUMIVALE_CONTROL(bDelete), .kind = K::Button, .parent = &C::Panel4, .place = {2, 188, 75, 25}, .text = "&Delete", .hint = "Delete Picture", .enabled = false, .glyph = GlyphKind::Delete},
    ControlSpec{LUMIVALE_CONTROL(Panel3), .kind = K::Panel, .parent = &C::Panel4, .align = TAlign::Bottom, .place = {0, 0, 90, 34}},
    ControlSpec{LUMIVALE_CONTROL(bExit), .kind = K::Button, .parent = &C::Panel3, .place = {2, 4, 75, 25}, .text = "E&xit", .hint = "Exit programme", .glyph = GlyphKind::Exit},
    ControlSpec{LUMIVALE_CONTROL(xScale), .kind = K::CheckBox, .parent = &C::Panel4, .place = {2, 24, 75, 17}, .text = "&Scale", .hint = "Scale Picture to fit Window (if needed)"},
    ControlSpec{LUMIVALE_CONTROL(bEdit), .kind = K::Button, .parent = &C::Panel4, .place = {2, 79, 75, 25}, .text = "&Edit", .hint = "Launch default Bitmap Editor", .enabled = false, .glyph = GlyphKind::Edit},
    ControlSpec{LUMIVALE_CONTROL(Panel2), .kind = K::Panel, .align = TAlign::Left, .place = {0, 0, 140, 0}},
    ControlSpec{LUMIVALE_CONTROL(Label1), .kind = K::Label, .parent = &C::Panel2, .place = {8, 28, 0, 0}, .text = "&Picture:", .hint = "Select Picture File"},
    ControlSpec{LUMIVALE_CONTROL(cFile), .kind = K::FileList, .parent = &C::Panel2, .place = {8, 44, 121, 308}},
    ControlSpec{LUMIVALE_CONTROL(Panel5), .kind = K::Panel, .align = TAlign::Client},
    ControlSpec{LUMIVALE_CONTROL(Panel1), .kind = K::BevelPanel, .parent = &C::Panel5, .align = TAlign::Client},
    ControlSpec{LUMIVALE_CONTROL(iPic), .kind = K::Image, .parent = &C::Panel1, .place = {0, 1, 400, 300}},
    ControlSpec{LUMIVALE_CONTROL(pHScroll), .kind = K::HScroll, .parent = &C::Panel1, .place = {0, 286, 401, 15}, .visible = false},
    ControlSpec{LUMIVALE_CONTROL(pVScroll), .kind = K::VScroll, .parent = &C::Panel1, .place = {386, 0, 15, 285}, .visible = false},
    ControlSpec{LUMIVALE_CONTROL(Panel6), .kind = K::Panel, .parent = &C::Panel5, .align = TAlign::Top, .place = {0, 0, 0, 45}},
    ControlSpec{LUMIVALE_CONTROL(Label2), .kind = K::Label, .parent = &C::Panel6, .place = {0, 28, 0, 0}, .text = "Preview:"},
    ControlSpec{LUMIVALE_CONTROL(Panel7), .kind = K::Panel, .parent = &C::Panel5, .align = TAlign::Bottom, .place = {0, 0, 0, 87}},
    ControlSpec{LUMIVALE_CONTROL(Panel8), .kind = K::Panel, .parent = &C::Panel7, .align = TAlign::Left, .place = {0, 0, 160, 0}},
    ControlSpec{LUMIVALE_CONTROL(bFirst), .kind = K::Button, .parent = &C::Panel8, .place = {0, 1, 75, 25}, .text = "&First", .hint = "Go to First Picture", .enabled = false, .glyph = GlyphKind::First},
    ControlSpec{LUMIVALE_CONTROL(bBack), .kind = K::Button, .parent = &C::Panel8, .place = {84, 1, 75, 25}, .text = "&Back", .hint = "Go Back to Previous Picture", .enabled = false, .glyph = GlyphKind::Back},
    ControlSpec{LUMIVALE_CONTROL(Panel9), .kind = K::Panel, .parent = &C::Panel7, .align = TAlign::Right, .place = {0, 0, 171, 0}},
    ControlSpec{LUMIVALE_CONTROL(bNext), .kind = K::Button, .parent = &C::Panel9, .place = {11, 1, 75, 25}, .text = "&Next", .hint = "Go to Next Picture", .enabled = false, .glyph = GlyphKind::Next, .glyphRight = true},
    ControlSpec{LUMIVALE_CONTROL(bLast), .kind = K::Button, .parent = &C::Panel9, .place = {95, 1, 75, 25}, .text = "&Last", .hint = "Go to Last Picture", .enabled = false, .glyph = GlyphKind::Last, .glyphRight = true},
};

constexpr std::array kMenu{
    MenuItemSpec{LUMIVALE_CONTROL(First1), .text = "Go to &First Picture"},
    MenuItemSpec{LUMIVALE_CONTROL(Back1), .text = "Go &Back to Previous Picture"},
    MenuItemSpec{LUMIVALE_CONTROL(Next1), .text = "Go to &Next Picture"},
    MenuItemSpec{LUMIVALE_CONTROL(Last1), .text = "Go to &Last Picture"},
    MenuItemSpec{LUMIVALE_CONTROL(N1), .text = "-"},
    MenuItemSpec{LUMIVALE_CONTROL(View1), .text = "&View Picture at Max Size"},
    MenuItemSpec{LUMIVALE_CONTROL(Edit1), .text = "Launch default Bitmap &Editor"},
    MenuItemSpec{LUMIVALE_CONTROL(Copyto1), .text = "&Copy Picture to Folder"},
    MenuItemSpec{LUMIVALE_CONTROL(Moveto1), .text = "&Move Picture to Folder"},
    MenuItemSpec{LUMIVALE_CONTROL(Delete1), .text = "&Delete Picture"},
    // Beyond the window's design: the menu's own additions, after its items.
    MenuItemSpec{LUMIVALE_CONTROL(N2), .text = "-"},
    MenuItemSpec{LUMIVALE_CONTROL(FollowNew1), .text = "Follow New &Screenshots", .checkable = true},
    MenuItemSpec{LUMIVALE_CONTROL(ChooseFolder1), .text = "Choose Game F&older...", .shortcut = Qt::CTRL | Qt::Key_O},
    // Checked while the gallery shows: the item takes it away again.
    MenuItemSpec{LUMIVALE_CONTROL(Gallery1), .text = "Show &Gallery", .checkable = true, .shortcut = Qt::CTRL | Qt::Key_G},
    // Its letter is one no other item of the menu has; off as the file
    // commands are, until an entry is selected.
    MenuItemSpec{LUMIVALE_CONTROL(FileManager1), .text = "Show &in File Manager", .enabled = false},
};

// Every row's field is of the type its kind makes, and every parent is made before its children.
constexpr bool Makes(const ControlSpec& spec) {
    // The variant's alternative follows from the member the row names, while the kind is written
    // by hand; this sets one against the other. Panel and BevelPanel share TPanel, as HScroll and
    // VScroll share TScrollBar, so the check cannot tell which of such a pair was meant.
    switch (spec.kind) {
        case K::StatusBar: return std::holds_alternative<ControlField<platform::TStatusBar>>(spec.field);
        case K::Panel:
        case K::BevelPanel: return std::holds_alternative<ControlField<platform::TPanel>>(spec.field);
        case K::Button: return std::holds_alternative<ControlField<QPushButton>>(spec.field);
        case K::CheckBox: return std::holds_alternative<ControlField<QCheckBox>>(spec.field);
        case K::Label: return std::holds_alternative<ControlField<platform::TLabel>>(spec.field);
        case K::FileList: return std::holds_alternative<ControlField<platform::TFileListBox>>(spec.field);
        case K::Image: return std::holds_alternative<ControlField<platform::TImage>>(spec.field);
        case K::HScroll:
        case K::VScroll: return std::holds_alternative<ControlField<platform::TScrollBar>>(spec.field);
    }
    // A kind added to ControlKind without a case above lands here, and the first row that uses it
    // then fails the static_assert.
    return false;
}

// Walks the table once and, for each row with a parent, searches the rows before it for the panel
// that fills the same member. It compares members, not names, and stops at the first row that
// breaks a rule.
constexpr bool MadeInOrder() {
    for (std::size_t i = 0; i < kControls.size(); ++i) {
        if (!Makes(kControls[i])) return false;
        // The window itself is the parent here and has no row, so there is nothing to look for.
        if (kControls[i].parent == nullptr) continue;
        bool before = false;
        // The search ends before row i, so a row that names itself as its parent fails too.
        for (std::size_t j = 0; j < i; ++j) {
            // get_if gives nullptr for a row that is not a panel, hence the test before the
            // dereference. For bView, row 2, row 0 (Status) gives nullptr and row 1 (Panel4)
            // equals its parent, so before becomes true.
            const auto* panel = std::get_if<ControlField<platform::TPanel>>(&kControls[j].field);
            before = before || (panel != nullptr && *panel == kControls[i].parent);
        }
        // A parent with no row at all and one listed further down both end here.
        if (!before) return false;
    }
    return true;
}
// Needs kControls and both functions to stay constexpr; moving Panel3 below bExit, for example,
// would stop the build here.
static_assert(MadeInOrder());

}  // namespace

// The span points into an array that lives as long as the program, so callers may keep it.
std::span<const ControlSpec> Composition() { return kControls; }
// The menu rows get no compile-time check like the one above; their order matters only for how the
// menu reads.
std::span<const MenuItemSpec> PopupMenuItems() { return kMenu; }

}  // namespace main_window
