#pragma once
// A shown drawing component bound to the host interface, with scripted
// dialogs in force: the fixture of the view and surface function tests.

#include "drawing/QuarvelFixture.h"
#include "hostapi/HostApi.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <memory>

namespace orvane::test {

class QvView : public QuarvelTest {
protected:
    TestQuarvel& Bind(int width = 700, int height = 500)
    {
        TestQuarvel& d = Make(width, height);
        hostapi::BindPluginControl(&d);
        return d;
    }
    void TearDown() override { hostapi::BindPluginControl(nullptr); }

    // Answers the boxes the component raises (none unless scripted).
    TScriptedDialogs* dialogs = new TScriptedDialogs;
    TDialogsOverride dialogsInForce{std::unique_ptr<TDialogs>(dialogs)};
};

} // namespace orvane::test
