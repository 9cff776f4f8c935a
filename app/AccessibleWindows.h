#pragma once

// The windows a screen reader finds in the program. Qt lists every top-level
// window it holds, also those that only draw off the screen and never get a
// native window, such as the one behind the browser's web view: a screen
// reader would find a second, empty frame of the program. The program's
// accessible root lists only windows that have a native window.

namespace app {

// Call once, before the first window is shown and before the application
// object exists or right after it is made.
void installAccessibleWindows();

} // namespace app
