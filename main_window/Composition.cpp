#include "Composition.h"

#include <array>

namespace main_window {
namespace {

using platform::TAlign;
using resources::TGlyph;
using K = TControlKind;

// Pixels at the design size.
constexpr std::array kControls{
    ControlSpec{"Status", K::StatusBar, nullptr, TAlign::Bottom, {0, 0, 640, 19}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"Panel4", K::Panel, nullptr, TAlign::Right, {0, 0, 90, 0}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"bView", K::Button, "Panel4", TAlign::None, {2, 44, 75, 25}, "&View", "View Picture at Max Size", false, true, TGlyph::View, false},
    ControlSpec{"bCopy", K::Button, "Panel4", TAlign::None, {2, 116, 75, 25}, "&Copy to", "Copy Picture to Folder", false, true, TGlyph::Copy, false},
    ControlSpec{"bMove", K::Button, "Panel4", TAlign::None, {2, 152, 75, 25}, "&Move to", "Move Picture to Folder", false, true, TGlyph::Move, false},
    ControlSpec{"bDelete", K::Button, "Panel4", TAlign::None, {2, 188, 75, 25}, "&Delete", "Delete Picture", false, true, TGlyph::Delete, false},
    ControlSpec{"Panel3", K::Panel, "Panel4", TAlign::Bottom, {0, 0, 90, 34}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"bExit", K::Button, "Panel3", TAlign::None, {2, 4, 75, 25}, "E&xit", "Exit programme", true, true, TGlyph::Exit, false},
    ControlSpec{"xScale", K::CheckBox, "Panel4", TAlign::None, {2, 24, 75, 17}, "&Scale", "Scale Picture to fit Window (if needed)", true, true, TGlyph::Exit, false},
    ControlSpec{"bEdit", K::Button, "Panel4", TAlign::None, {2, 79, 75, 25}, "&Edit", "Launch default Bitmap Editor", false, true, TGlyph::Edit, false},
    ControlSpec{"Panel2", K::Panel, nullptr, TAlign::Left, {0, 0, 140, 0}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"Label1", K::Label, "Panel2", TAlign::None, {8, 28, 0, 0}, "&Picture:", "Select Picture File", true, true, TGlyph::Exit, false},
    ControlSpec{"cFile", K::FileList, "Panel2", TAlign::None, {8, 44, 121, 308}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"Panel5", K::Panel, nullptr, TAlign::Client, {0, 0, 0, 0}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"Panel1", K::BevelPanel, "Panel5", TAlign::Client, {0, 0, 0, 0}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"iPic", K::Image, "Panel1", TAlign::None, {0, 1, 400, 300}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"pHScroll", K::HScroll, "Panel1", TAlign::None, {0, 286, 401, 15}, "", "", true, false, TGlyph::Exit, false},
    ControlSpec{"pVScroll", K::VScroll, "Panel1", TAlign::None, {386, 0, 15, 285}, "", "", true, false, TGlyph::Exit, false},
    ControlSpec{"Panel6", K::Panel, "Panel5", TAlign::Top, {0, 0, 0, 45}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"Label2", K::Label, "Panel6", TAlign::None, {0, 28, 0, 0}, "Preview:", "", true, true, TGlyph::Exit, false},
    ControlSpec{"Panel7", K::Panel, "Panel5", TAlign::Bottom, {0, 0, 0, 87}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"Panel8", K::Panel, "Panel7", TAlign::Left, {0, 0, 160, 0}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"bFirst", K::Button, "Panel8", TAlign::None, {0, 1, 75, 25}, "&First", "Go to First Picture", false, true, TGlyph::First, false},
    ControlSpec{"bBack", K::Button, "Panel8", TAlign::None, {84, 1, 75, 25}, "&Back", "Go Back to Previous Picture", false, true, TGlyph::Back, false},
    ControlSpec{"Panel9", K::Panel, "Panel7", TAlign::Right, {0, 0, 171, 0}, "", "", true, true, TGlyph::Exit, false},
    ControlSpec{"bNext", K::Button, "Panel9", TAlign::None, {11, 1, 75, 25}, "&Next", "Go to Next Picture", false, true, TGlyph::Next, true},
    ControlSpec{"bLast", K::Button, "Panel9", TAlign::None, {95, 1, 75, 25}, "&Last", "Go to Last Picture", false, true, TGlyph::Last, true},
};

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

std::span<const ControlSpec> Composition() { return kControls; }
std::span<const MenuItemSpec> PopupMenuItems() { return kMenu; }

}  // namespace main_window
