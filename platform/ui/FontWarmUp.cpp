#include "FontWarmUp.h"

#include <fontconfig/fontconfig.h>

namespace platform {

TFontWarmUp::TFontWarmUp() {
    try {
        FThread = std::thread([] { FcInit(); });
    } catch (...) {
        // No thread to spare: the toolkit loads it when it first needs it, as it would anyway.
    }
}

TFontWarmUp::~TFontWarmUp() {
    if (FThread.joinable()) FThread.join();
}

}  // namespace platform
