#pragma once
// A big picture's rows cut into bands, each worked by a thread of its own, as
// one core cannot fill the memory bus alone.
#include <cstddef>
#include <functional>

#include "BitmapHeader.h"

namespace bitmap {

// Beyond four, more bands still pay for a picture's first decode into new
// memory, where the kernel's zeroing of its pages is shared out with them.
constexpr int kMostBands = 8;

// The cores this process may run on (its affinity, as taskset sets it), at least 1.
int UsableCores();

// How many bands work over bytes of memory in rows rows pays threads for: a
// band for each bytesPerBand, never more than the cores or the rows.
int BandsFor(std::size_t bytes, int rows, std::size_t bytesPerBand);
// For a picture's output: one band until it is well beyond the caches.
int BandsFor(const BitmapLayout& layout);

// Runs work(band, firstRow, endRow) for each of bands bands of rows rows, the
// first on this thread, the others on threads this thread keeps for its bands
// (started at its priority); every band is done before it returns. With no
// thread to be had this thread works that band too. work must not throw, nor
// run bands of its own.
void RunBands(int bands, int rows, const std::function<void(int band, int from, int to)>& work);

}  // namespace bitmap
