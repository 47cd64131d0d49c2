#pragma once
// The screen as a person sees it, for the benchmarks that time a viewer by
// when its picture shows: a picture of one colour that nothing else on the
// screen has is on the screen when that colour is on its middle row.
#include <cstdint>
#include <xcb/xcb.h>

namespace bench {

// Each channel may be off by tolerance: a viewer that scales a picture of one
// colour with filtering may round it.
bool ColourOnMiddleRow(xcb_connection_t* c, const xcb_screen_t* screen, std::uint32_t colour, int tolerance = 0);

// Polls until the colour is (or is no longer) on the screen, for at most 20 s.
bool WaitForColour(xcb_connection_t* c, const xcb_screen_t* screen, std::uint32_t colour, bool shown,
                   int tolerance = 0);

}  // namespace bench
