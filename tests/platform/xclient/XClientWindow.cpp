// A started program for the window-state tests: one top-level window with
// its process id (_NET_WM_PID, as the toolkits set it). Once the window is
// on the screen its id goes to the file named by the first argument; the
// program ends with its display.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2)
        return 2;
    xcb_connection_t* x = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(x))
        return 1;
    xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(x)).data;
    const xcb_window_t window = xcb_generate_id(x);
    const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_create_window(x, XCB_COPY_FROM_PARENT, window, screen->root, 10, 10, 200, 100, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_EVENT_MASK, &events);
    const char* pidName = "_NET_WM_PID";
    xcb_intern_atom_reply_t* pidAtom =
        xcb_intern_atom_reply(x, xcb_intern_atom(x, 0, std::strlen(pidName), pidName), nullptr);
    const uint32_t pid = static_cast<uint32_t>(getpid());
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, pidAtom->atom, XCB_ATOM_CARDINAL, 32, 1, &pid);
    std::free(pidAtom);
    xcb_change_property(x, XCB_PROP_MODE_REPLACE, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
                        std::strlen(argv[1]), argv[1]);
    xcb_map_window(x, window);
    xcb_flush(x);
    bool told = false;
    while (xcb_generic_event_t* event = xcb_wait_for_event(x)) {
        if (!told && (event->response_type & 0x7F) == XCB_MAP_NOTIFY) {
            // Written beside and renamed: the test never reads half a number.
            const std::string part = std::string(argv[1]) + ".part";
            if (std::FILE* file = std::fopen(part.c_str(), "w")) {
                std::fprintf(file, "%u\n", window);
                std::fclose(file);
                std::rename(part.c_str(), argv[1]);
            }
            told = true;
        }
        std::free(event);
    }
    xcb_disconnect(x);
    return 0;
}
