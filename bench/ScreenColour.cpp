/*
 * Captures one row of the root window from the X server and looks in it for a pixel near a given
 * colour. WaitForColour repeats ColourOnMiddleRow, with no pause between captures, until its
 * answer equals the wanted one or the deadline passes.
 */
#include "ScreenColour.h"

#include <chrono>
#include <cstdlib>
#include <memory>

namespace bench {

namespace {

// The lowest byte of colour is compared with bgr[0], so colour reads 0xRRGGBB. With tolerance 2, a
// channel of 0x30 (48) accepts 46 to 50.
bool Near(const std::uint8_t* bgr, std::uint32_t colour, int tolerance) {
    for (int channel = 0; channel < 3; ++channel)
        if (std::abs(int(bgr[channel]) - int(colour >> (8 * channel) & 0xFF)) > tolerance) return false;
    return true;
}

}  // namespace

bool ColourOnMiddleRow(xcb_connection_t* c, const xcb_screen_t* screen, std::uint32_t colour, int tolerance) {
    const auto cookie = xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, std::int16_t(screen->height_in_pixels / 2),
                                      screen->width_in_pixels, 1, ~0u);
    const std::unique_ptr<xcb_get_image_reply_t, decltype(&std::free)> image(xcb_get_image_reply(c, cookie, nullptr),
                                                                             &std::free);
    // The loop below steps four bytes a pixel and ignores the fourth, so other depths are refused.
    if (!image || image->depth != 24) return false;
    const std::uint8_t* p = xcb_get_image_data(image.get());
    const int bytes = xcb_get_image_data_length(image.get());
    for (int i = 0; i + 3 < bytes; i += 4)
        if (Near(p + i, colour, tolerance)) return true;
    return false;
}

bool WaitForColour(xcb_connection_t* c, const xcb_screen_t* screen, std::uint32_t colour, bool shown, int tolerance) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline)
        if (ColourOnMiddleRow(c, screen, colour, tolerance) == shown) return true;
    return false;
}

}  // namespace bench
