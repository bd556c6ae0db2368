// Opening an address in the user's default browser.
#pragma once

#include <string>

namespace sb {

// Hands `url` to the desktop (xdg-open on Linux, the shell on Windows)
// without waiting for the browser; false when that could not be started.
bool open_in_browser(const std::string& url);

}  // namespace sb
