// Feeds arbitrary bytes to the game log's reader, whole and in pieces: the
// two readings must agree, what is kept must be in order and within its
// bounds, a saved index must read back as itself, and the bytes taken as a
// saved index (a cache record someone changed) must be refused or read,
// never a crash.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/system/LogScan.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A zone with daylight saving time, so the repeated hour is reached.
    ::setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
    ::tzset();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    platform::LogIndex whole;
    whole.Take(bytes);
    platform::LogIndex pieces;
    const std::size_t piece = size == 0 ? 1 : 1 + data[0] % 61;
    for (std::size_t at = 0; at < size; at += piece) pieces.Take(bytes.substr(at, piece));
    if (whole.Offset() != pieces.Offset() || whole.Lines() != pieces.Lines() || whole.Skipped() != pieces.Skipped() ||
        whole.Zones().size() != pieces.Zones().size() || whole.Names() != pieces.Names() || whole.Offset() > size)
        __builtin_trap();
    for (std::size_t i = 0; i < whole.Zones().size(); ++i) {
        const platform::LogZone& z = whole.Zones()[i];
        if (z.name >= whole.Names().size() || z.time != pieces.Zones()[i].time) __builtin_trap();
        if (i > 0 && z.time < whole.Zones()[i - 1].time) __builtin_trap();
    }
    for (std::size_t i = 1; i < whole.Stretches().size(); ++i)
        if (whole.Stretches()[i].first <= whole.Stretches()[i - 1].last) __builtin_trap();
    if (whole.Names().size() > platform::kMostZoneNames) __builtin_trap();

    std::string stamp;
    platform::LogIndex back;
    const std::string saved = whole.Saved("stamp");
    if (!back.Restore(saved, stamp) || stamp != "stamp" || back.Saved("stamp") != saved) __builtin_trap();
    platform::LogIndex record;
    record.Restore(bytes, stamp);
    return 0;
}
