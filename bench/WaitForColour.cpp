// Waits until a colour shows on the screen's middle row (a viewer's picture
// of that one colour is shown), for scripts that step a viewer and must know
// each step has reached the screen, each channel within 2 of it (a viewer's
// filtered scaling rounds). Exits 1 when it has not within 20 s.
// Usage: bench_wait_colour RRGGBB
#include <cstdio>
#include <cstdlib>

#include "ScreenColour.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s RRGGBB\n", argv[0]);
        return 2;
    }
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const bool shown = bench::WaitForColour(c, screen, std::uint32_t(std::strtoul(argv[1], nullptr, 16)), true, 2);
    xcb_disconnect(c);
    return shown ? 0 : 1;
}
