#include <gtest/gtest.h>

#include "platform/graphics.hpp"

using vellicor::platform::opengl_is_software;

TEST(OpenGlIsSoftware, FollowsTheRenderNodeAndMesasSoftwareSwitch) {
    struct Case {
        const char* always_software;
        bool render_node;
        bool software;
    };
    const Case cases[] = {
        {nullptr, true, false}, {nullptr, false, true}, {"1", true, true},     {"true", true, true},
        {"YES", true, true},    {"y", true, true},      {"0", true, false},    {"false", true, false},
        {"", true, false},      {"no", false, true},    {"banana", true, false},
    };
    for (const Case& item : cases) {
        EXPECT_EQ(opengl_is_software(item.always_software, item.render_node), item.software)
            << (item.always_software ? item.always_software : "(unset)") << " render node " << item.render_node;
    }
}
