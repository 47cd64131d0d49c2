#pragma once
// A big piece of work cut into bands of rows, each worked by a thread of its
// own, as one core cannot fill the memory bus alone. Plain C++: the decoder
// and the preview's shrink both cut their rows here.
#include <cstddef>
#include <functional>

namespace work {

// Beyond four, more bands still pay for a picture's first decode into new
// memory, where the kernel's zeroing of its pages is shared out with them.
constexpr int kMostBands = 8;

// The cores this process may run on (its affinity, as taskset sets it), at least 1.
int UsableCores();

// How many bands work over bytes of memory in rows rows pays threads for: a
// band for each bytesPerBand, never more than the cores or the rows.
int BandsFor(std::size_t bytes, int rows, std::size_t bytesPerBand);

// Runs work(band, firstRow, endRow) for each of bands bands of rows rows, the
// first on this thread, the others on the crew of this thread's priority
// (threads started at it and kept between calls); every band has ended before
// it returns. A crew serves one caller at a time: a caller that finds its
// crew busy, or no thread to be had, works those bands itself, so no caller
// ever waits for another's bands. A band that throws ends only itself; once
// every band has ended, the exception of the first band that threw is
// rethrown here, on the caller's thread.
void RunBands(int bands, int rows, const std::function<void(int band, int from, int to)>& work);

// From now on this thread works all its bands itself, none on a crew: a
// thread that must stay one thread (the thumbnails' background sweep, at the
// idle priority) would otherwise lend its work to threads above it.
void WorkBandsAlone();

}  // namespace work
