// Two controls whose creation fails: one refuses (no control), the other
// throws, as a control without its licence does.
#include "fakes/FakeActiveXControl.h"

#include <stdexcept>
#include <string_view>

IActiveXControl* CreateActiveXControl(const char* classId)
{
    if (std::string_view(classId) == "{5A4B0003-0000-4000-8000-000000000003}")
        throw std::runtime_error("class not licensed");
    return nullptr;
}
