#pragma once
// How the window's own controls read to a screen reader (AT-SPI, as Orca
// reads it): the form is a frame named by its caption, a panel a grouping
// named by its caption (unnamed when it has none), the status bar a status
// bar whose name and text are its message, the picture list a list labelled
// by its label and the gallery a list of its
// thumbnails named by their files (ListAccessibility.h). Qt's own controls read as Qt makes them.
namespace platform {

// Registers the interfaces with Qt's accessibility; once per run is enough.
void InstallAccessibility();

}  // namespace platform
