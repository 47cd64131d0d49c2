#pragma once
// How long work the user asked for goes on before the window says it is
// under way: a batch's progress box, the status line's "Writing NAME ...".
// Work that ends sooner ends without anything flashing up and away.
namespace main_window {

inline constexpr int kProgressAfterMs = 500;

}  // namespace main_window
