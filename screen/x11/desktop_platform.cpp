// The desktop platform: message boxes on the X display.
#include "desktop_platform.h"

#include "backend.h"
#include "message_box.h"

namespace {

class DesktopPlatform final : public SystemPlatform {
public:
    BoxAnswer message_box(const MessageBoxRequest& request) override
    {
        return show_desktop_message_box(request);
    }
};

}  // namespace

Platform& desktop_platform()
{
    static DesktopPlatform instance;
    return instance;
}
