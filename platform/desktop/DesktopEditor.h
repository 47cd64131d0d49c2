#pragma once
// The desktop's bitmap editor, as its application database (the freedesktop
// MIME and desktop-entry standards, read through GIO) names it.
//
// An editor is an application for image/bmp whose entry is in the category
// RasterGraphics or 2DGraphics and not in Viewer: image viewers, this program
// among them, claim BMP files too, and handing them a picture to edit opens
// it in a viewer, or in this program, which then ends as a second copy.
#include <string>

namespace platform {

// Starts the desktop's editor on path (bytes, absolute), detached, with
// folder as its working folder: the user's default for image/bmp when it is
// an editor, else the first editor the database recommends, never ownId (a
// desktop id, "name.desktop"). The path reaches it as its entry asks (a path
// for %f, a file URI for %u). False when there is no editor or it did not start.
bool LaunchBitmapEditor(const std::string& path, const std::string& folder, const std::string& ownId);

}  // namespace platform
