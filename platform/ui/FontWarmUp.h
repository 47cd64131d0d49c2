#pragma once
// The font configuration, loaded on a thread of its own while the toolkit
// starts: reading it is most of what the window's first text costs, and the
// toolkit takes the configuration already loaded.
#include <thread>

namespace platform {

class TFontWarmUp {
public:
    TFontWarmUp();
    ~TFontWarmUp();  // waits for the load
    TFontWarmUp(const TFontWarmUp&) = delete;
    TFontWarmUp& operator=(const TFontWarmUp&) = delete;

private:
    std::thread FThread;
};

}  // namespace platform
