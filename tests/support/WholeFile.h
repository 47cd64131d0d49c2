#pragma once
// The decoder of whole buffers, the one the fuzzer drives, as a test sees it:
// a file read in one go, decoded into a picture of its own. The program itself
// only ever decodes from files, in slices.
#include <QImage>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

namespace testsupport {

// The file's bytes; empty when it cannot be read.
std::vector<std::uint8_t> ReadWholeFile(const QString& path);

// Throws the loader's errors, as the program's loader does.
QImage DecodeInMemory(std::span<const std::uint8_t> bytes);

}  // namespace testsupport
