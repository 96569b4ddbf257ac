// SPDX-License-Identifier: MIT
#include <cstdlib>
#include <gtest/gtest.h>

#include "platform/foundation/Device.h"

namespace brimlux::foundation {
namespace {

// Checks how the device model is derived: from the CHASSIS entry of a machine-info text, and from
// an environment variable that takes precedence over the machine. The first test passes the text
// in directly and depends on no state, but the second relies on a value that is kept for the whole
// process.
TEST(Device, ModelFromMachineInfo) {
    struct Case {
        const char* name;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {"handset", "CHASSIS=handset\n", "iPhone"},
        {"double quotes among other keys", "PRETTY_HOSTNAME=\"Mia's phone\"\nCHASSIS=\"handset\"\nDEPLOYMENT=production",
         "iPhone"},
        {"single quotes and spaces", "  CHASSIS = 'handset'  ", "iPhone"},
        {"tablet", "CHASSIS=tablet", "Fallback"},
        {"laptop", "CHASSIS=laptop\n", "Fallback"},
        {"commented out", "# CHASSIS=handset\n", "Fallback"},
        {"other key mentions handset", "PRETTY_HOSTNAME=handset\n", "Fallback"},
        {"later line wins", "CHASSIS=handset\nCHASSIS=desktop\n", "Fallback"},
        {"empty value", "CHASSIS=\n", "Fallback"},
        {"empty text", "", "Fallback"},
    };
    // In these cases a CHASSIS of handset gives iPhone, and any other outcome returns the fallback
    // passed in.
    for (const Case& c : cases)
        EXPECT_EQ(deviceModelFromMachineInfo(QString::fromUtf8(c.text), QStringLiteral("Fallback")),
                  QString::fromUtf8(c.expected))
            << c.name;
}

TEST(Device, TheEnvironmentOverridesTheMachine) {
    // The model is read once per process; this is the only test that asks.
    ::setenv("BRIMLUX_DEVICE_MODEL", "iPhone", 1);
    EXPECT_EQ(deviceModel(), QStringLiteral("iPhone"));
    ::unsetenv("BRIMLUX_DEVICE_MODEL");
    // The variable is gone, yet the answer stays, because the first call fixed the model for the
    // process.
    EXPECT_EQ(deviceModel(), QStringLiteral("iPhone"));
}

}  // namespace
}  // namespace brimlux::foundation
