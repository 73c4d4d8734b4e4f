#pragma once
// What the host-interface tests share: the table of host functions as the
// loaded client library found them by name (Qv()), and a fixture with a
// drawing component bound to the host interface and scripted dialogs in
// force (QvBoundTest).

#include "client/QvClient.h"
#include "drawing/Quarvel.h"
#include "platform/Dialogs.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

// The client library, loaded once with dlopen; its table of every listed
// function, looked up in this test program. Ends the test program when the
// library cannot be loaded (nothing here could be tested).
const TQvTable& Qv();
// The names of the lists, in list order, and what the client found under
// each (null: not exported).
std::vector<std::string> QvListNames();
std::vector<void*> QvFound();

class QvBoundTest : public ::testing::Test {
protected:
    QvBoundTest()
    {
        q.Updated = false;
        Qv().qvSetControlForPlugins(int32_t(q.UserHandle()));
    }
    ~QvBoundTest() override { Qv().qvSetControlForPlugins(0); }

    // Answers the boxes the component raises (none unless scripted).
    TScriptedDialogs* dialogs = new TScriptedDialogs;
    TDialogsOverride dialogsInForce{std::unique_ptr<TDialogs>(dialogs)};
    TQuarvel q;
};

} // namespace orvane::test
