#include "Just1Fix.h"

#include <memory>

#include "platform/system/NamedMutex.h"

namespace app {

bool AlreadyRunning(const std::string& name) {
    // Held, never released: the system drops it when the process ends.
    static std::unique_ptr<platform::NamedMutex> held;
    auto mark = std::make_unique<platform::NamedMutex>(name);
    if (!mark->Taken()) return true;
    held = std::move(mark);
    return false;
}

}  // namespace app
