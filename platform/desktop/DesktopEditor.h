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

// The desktop id ("name.desktop") of the editor that Edit would start: the
// user's default for image/bmp when it is an editor, else the first editor
// the database recommends; empty when there is none. ownId is never chosen.
std::string ChooseBitmapEditor(const std::string& ownId);

// Starts that editor on path (bytes, absolute), detached, with folder as its
// working folder; the path reaches it as its entry asks (a path for %f, a
// file URI for %u). False when there is no editor or it did not start.
bool LaunchBitmapEditor(const std::string& path, const std::string& folder, const std::string& ownId);

}  // namespace platform
