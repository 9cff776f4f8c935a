#pragma once

namespace platform {

// Lowers the calling worker thread's priority once, so that it gives way to
// the GUI thread when the two want the same core and typing is not slowed by
// work in the background. (QThread's priorities do nothing for ordinary
// threads on Linux; a thread's nice value does.)
void yieldToTheGuiThread();

} // namespace platform
