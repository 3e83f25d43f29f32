// Placeholder desktop box until the X11 box lands: writes the box to stderr.
#include <cstdio>

#include "message_box.h"

BoxAnswer show_desktop_message_box(const MessageBoxRequest& request)
{
    std::fprintf(stderr, "%s: %s\n", request.title.c_str(), request.text.c_str());
    return request.buttons == BoxButtons::yes_no ? BoxAnswer::yes : BoxAnswer::ok;
}
