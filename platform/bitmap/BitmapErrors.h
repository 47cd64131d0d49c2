#pragma once
// The picture loader's failures. Their texts are what the user reads in the
// error box, so they are fixed words, not diagnostics.
#include <stdexcept>
#include <string>

namespace bitmap {

class EBitmapError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class EFOpenError : public EBitmapError {
public:
    explicit EFOpenError(const std::string& path) : EBitmapError("Cannot open file " + path) {}
};

class EReadError : public EBitmapError {
public:
    EReadError() : EBitmapError("Stream read error") {}
};

class EInvalidGraphic : public EBitmapError {
public:
    EInvalidGraphic() : EBitmapError("Bitmap image is not valid") {}
};

class EOutOfResources : public EBitmapError {
public:
    EOutOfResources() : EBitmapError("Out of system resources") {}
};

// A decode its caller gave up (BitmapDecoder.h's Abandoned): not a failure,
// so no user ever reads it.
class EAbandoned : public std::exception {
public:
    const char* what() const noexcept override { return "abandoned"; }
};

}  // namespace bitmap
