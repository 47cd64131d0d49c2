// Start to first picture, as a person sees it: starts a viewer on a picture
// of one colour that nothing else on the screen has, and times it from the
// start until that colour shows on the screen's middle row. Every round is a
// start of its own: the viewer is ended, and its picture gone from the
// screen, before the next. Prints each time, then the median and the spread,
// in milliseconds.
// Usage: bench_first_picture ROUNDS RRGGBB COMMAND [ARGS...]
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "ScreenColour.h"

using Clock = std::chrono::steady_clock;

int main(int argc, char** argv) {
    if (argc < 4) {
        std::fprintf(stderr, "usage: %s ROUNDS RRGGBB COMMAND [ARGS...]\n", argv[0]);
        return 2;
    }
    const int rounds = std::max(1, std::atoi(argv[1]));
    const auto colour = std::uint32_t(std::strtoul(argv[2], nullptr, 16));
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c)) {
        std::fprintf(stderr, "no display\n");
        return 2;
    }
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    if (!bench::WaitForColour(c, screen, colour, false)) {
        std::fprintf(stderr, "the colour is on the screen already\n");
        return 2;
    }
    std::vector<double> times;
    for (int round = 0; round < rounds; ++round) {
        const auto start = Clock::now();
        const pid_t viewer = ::fork();
        if (viewer == 0) {
            ::execvp(argv[3], argv + 3);
            ::_exit(127);
        }
        const bool seen = bench::WaitForColour(c, screen, colour, true);
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - start).count();
        ::kill(viewer, SIGTERM);
        ::waitpid(viewer, nullptr, 0);
        if (!seen) {
            std::fprintf(stderr, "round %d: the picture never showed\n", round + 1);
            return 1;
        }
        times.push_back(ms);
        if (!bench::WaitForColour(c, screen, colour, false)) {
            std::fprintf(stderr, "the picture stayed on the screen\n");
            return 1;
        }
    }
    std::printf("each");
    for (const double ms : times) std::printf(" %.1f", ms);
    std::printf("\n");
    std::sort(times.begin(), times.end());
    std::printf("median %.1f ms (from %.1f to %.1f over %d starts)\n", times[times.size() / 2], times.front(),
                times.back(), rounds);
    xcb_disconnect(c);
    return 0;
}
