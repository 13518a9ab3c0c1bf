// The one script of the published panel pages: it keeps the browser's
// scroll position across the pages' refreshes (in the window's name). The
// program writes it into every page head; the web-server add-on lets this
// script and its two handlers run in its pages, and no other script.
#pragma once

namespace WebPageScript {

// The script's lines, between "<script ...>" and "</script>".
inline constexpr const char* Lines[] = {
    "function detectScrollbar()",
    "{if (navigator.appName == \"Microsoft Internet Explorer\") {window.name=document.body.scrollTop;}",
    "else {window.name=window.pageYOffset;}}",
    "function doScroll()",
    "{if (window.name) window.scrollTo(0, window.name);}",
};
// The body's handlers.
inline constexpr const char* OnLoad = "doScroll()";
inline constexpr const char* OnUnload = "detectScrollbar()";

} // namespace WebPageScript
