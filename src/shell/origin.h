// Who may talk to the bridge, and where the web view may go.
#pragma once

#include <string_view>

namespace pelto::shell {

inline constexpr std::string_view kScheme = "pelto";
inline constexpr std::string_view kOrigin = "pelto://localhost";
inline constexpr std::string_view kStartUri = "pelto://localhost/index.html";

// True for a URI of the page's own origin: scheme pelto, host localhost, no
// port and no user part.
bool is_own_origin(std::string_view uri);

// Calls are answered only for the main frame of a page of our own origin.
bool sender_allowed(std::string_view page_uri, bool main_frame);

// Our origin is reached only while the shell itself loads its page into the
// main frame: the page never navigates, and a frame of it (a mail's HTML, a
// link in it) must not show a document of ours, even one whose scripts the
// frame's sandbox keeps from running. Empty and inline documents carry
// nothing from elsewhere and are allowed for frames. Everything else is
// refused.
bool navigation_allowed(std::string_view uri, bool loading_page);

// The main frame shows only our own page: anything else there (an empty or
// inline document, which navigation_allowed lets through for frames) is left
// again at once.
bool main_frame_may_show(std::string_view uri);

}  // namespace pelto::shell
