#pragma once
// GIO for one scope, as a test wants it: another library, or a Trash that
// answers as a disk without one does. Include it before any Qt header: the
// toolkit's "signals" keyword would rename a field of GIO's.
#include "platform/desktop/Gio.h"

namespace testsupport {

// GIO's answer for a file system that has no Trash (a removable disk without
// one, a network share).
inline gboolean NoTrashHere(GFile*, GCancellable*, GError** error) {
    g_set_error_literal(error, platform::Gio()->io_error_quark(), G_IO_ERROR_NOT_SUPPORTED, "no Trash here");
    return FALSE;
}

class ScopedGioSource {
public:
    explicit ScopedGioSource(platform::GioSource source) : before_(platform::SetGioSource(std::move(source))) {}
    ~ScopedGioSource() { platform::SetGioSource(before_); }
    ScopedGioSource(const ScopedGioSource&) = delete;
    ScopedGioSource& operator=(const ScopedGioSource&) = delete;

private:
    platform::GioSource before_;
};

}  // namespace testsupport
