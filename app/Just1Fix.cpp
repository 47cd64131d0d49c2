#include "Just1Fix.h"

#include <memory>

#include "platform/system/NamedMutex.h"

namespace app {

bool AlreadyRunning(const std::string& name) {
    // Held, never released: the system drops it when the process ends.
    static std::unique_ptr<platform::NamedMutex> held;
    auto mark = std::make_unique<platform::NamedMutex>(name);
    switch (mark->Status()) {
        case platform::NamedMutex::State::Held: held = std::move(mark); return false;
        case platform::NamedMutex::State::HeldByAnother: return true;
        case platform::NamedMutex::State::Unavailable: break;
    }
    throw EMarkUnavailable("no folder can hold the single-instance lock: " + mark->Diagnosis());
}

}  // namespace app
