// State blobs of a hostile shape handed to the built bundle by a host: nested deeper
// than any state of ours, with absurd counts, or cut short. Each restore returns in
// time, refuses the blob and leaves the instance as it was.

#include "support/HostedPlugin.h"
#include "support/TimeLimit.h"

#include <gtest/gtest.h>

#include <string>

using namespace kalvex::test;
using namespace std::chrono_literals;

TEST (HostStateShape, DeepOrHugeOrCutShortStateIsRefusedInTime)
{
    auto plugin = loadHosted();
    ASSERT_NE (plugin, nullptr);

    setPlainValue (*parameterNamed (*plugin, "A 800"), -2.5f, -8.0f, 8.0f);
    pumpMessages (50);

    const auto own = ownBlobText (*plugin);
    const auto rootEnd = own.find ("stateVersion=");
    const auto nameAt = own.find ("presetName=\"");
    ASSERT_NE (rootEnd, std::string::npos);
    ASSERT_NE (nameAt, std::string::npos);

    std::string deep = "<KALVEX>";
    for (int i = 0; i < 200000; ++i)
        deep += "<a>";

    std::string attributes;
    for (int i = 0; i < 400000; ++i)
        attributes += "x" + std::to_string (i) + "=\"0\" ";

    const struct { const char* label; std::string text; } cases[] {
        { "nested 200,000 elements deep", deep },
        { "400,000 attributes on the root", own.substr (0, rootEnd) + attributes + own.substr (rootEnd) },
        { "cut short inside the root's attributes", own.substr (0, nameAt + 14) },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.label);
        const auto hostState = hostStateFor (blobAround (c.text));
        {
            const TimeLimit limit (3s, std::string ("restoring ") + c.label);
            plugin->setStateInformation (hostState.getData(), (int) hostState.getSize());
        }
        pumpMessages (20);

        EXPECT_EQ (parameterNamed (*plugin, "A 800")->getCurrentValueAsText(), "-2.5");
        EXPECT_EQ (ownBlobText (*plugin), own) << "the state is as it was";
    }
}
