/*
 * Looks up xdg-open on the search path and hands it the URL as its single argument; a failed
 * lookup returns that error.
 */
#include "platform/browser.h"

#include "platform/process.h"
#include "platform/process_impl.h"

namespace korvane::platform {

base::Error OpenURL(const std::string& url) {
    auto handler = LookPath("xdg-open");
    if (!handler) return handler.error();
    return spawnDetached(*handler, {url}, -1);
}

}  // namespace korvane::platform
