#pragma once
/// Test support for screens: a scripted interaction port installed for each test, dialogs left
/// unanswered reported as failures, and the application cleaned up afterwards.

#include "platform/forms/Application.h"
#include "platform/forms/ScriptedInteraction.h"

#include <gtest/gtest.h>

#include <string>

namespace zeptest {

/// Base fixture: `ui` answers the dialogs the test expects; an unexpected dialog throws
/// EUnexpectedDialog out of the user action, which fails the test with the dialog's text.
class FormsTest : public ::testing::Test {
protected:
    plat::TScriptedInteraction ui;

    void TearDown() override {
        for (const std::string& p : ui.Pending())
            ADD_FAILURE() << "expected dialog never shown: " << p;
        EXPECT_EQ(ui.BusyDepth(), 0) << "busy indication left shown";
        plat::Application().Reset();
        plat::Application().SetInteraction(&ui); // restored for the destructor's bookkeeping
    }
};

} // namespace zeptest
