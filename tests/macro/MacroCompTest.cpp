// The script component: compiling once, running with its named objects,
// variables of its own, running on a control's event, and being stopped.
#include "MacroLibTestSupport.h"

#include "support/ScriptedDialogs.h"

using namespace orvane;
using namespace orvane::test;

namespace {

TEST(MacroComp, ExpressionsAndResult)
{
    TMacroComp comp;
    EXPECT_EQ(comp.Script().Text(), "begin\r\nend.\r\n");
    comp.SetExpression("1+2");
    EXPECT_EQ(comp.Script().Strings(1), "Result:=1+2;");
    EXPECT_EQ(comp.Evaluate().AsInteger(), 3);
    comp.SetExpression("1+2;");
    EXPECT_EQ(comp.Script().Strings(1), "Result:=1+2;");
    EXPECT_EQ(comp.Evaluate().AsInteger(), 3);
    // A script that never sets Result gives what the last run left.
    comp.Script().SetText("var x: Integer; begin x := 5 end.");
    EXPECT_EQ(comp.Evaluate().AsInteger(), 3);
}

TEST(MacroComp, CompilesOncePerChangeAndKeepsSlots)
{
    TMacroComp comp;
    comp.Script().SetText("var n: Integer; begin n := n + 1; Result := n end.");
    EXPECT_EQ(comp.Evaluate().AsInteger(), 1);
    MacroRunner* runner = comp.Runner();
    EXPECT_EQ(comp.Evaluate().AsInteger(), 2); // the same program, its slots kept
    EXPECT_EQ(comp.Runner(), runner);
    comp.Script().SetText("var n: Integer; begin n := n + 10; Result := n end.");
    EXPECT_EQ(comp.Evaluate().AsInteger(), 10); // compiled anew
    TMacroComp never;
    EXPECT_THROW(never.Run(), EMacroError);
    try {
        never.Run();
    } catch (const EMacroError& e) {
        EXPECT_STREQ(e.what(), "Compile before run");
    }
}

// A new user's first macro: a typo on the second line is reported with its
// line number; once corrected, the same component runs it.
TEST(MacroComp, ATypoIsReportedWithItsLineAndTheCorrectedMacroRuns)
{
    TMacroComp comp;
    comp.Script().SetText("var n: Integer;\r\nbegin n := 2 +* 3;\r\nResult := n end.");
    try {
        comp.Evaluate();
        ADD_FAILURE() << "the typo compiled";
    } catch (const EMacroError& e) {
        EXPECT_NE(std::string(e.what()).find("(2)"), std::string::npos) << e.what();
    }
    comp.Script().SetText("var n: Integer;\r\nbegin n := 2 * 3;\r\nResult := n end.");
    EXPECT_EQ(comp.Evaluate().AsInteger(), 6);
}

// Classes a macro may name objects of: registered as the forms layer registers its own.
void RegisterTestClasses()
{
    RegisterClass("TTestForm", "TComponent");
    RegisterClass("TTestButton", "TComponent");
}

struct TTestForm : TComponent {
    explicit TTestForm(TComponent* owner = nullptr) : TComponent(owner) { RegisterTestClasses(); }
    std::string ClassName() const override { return "TTestForm"; }
    bool IsForm() const override { return true; }
};

struct TTestButton : TComponent {
    explicit TTestButton(TComponent* owner = nullptr) : TComponent(owner) { RegisterTestClasses(); }
    std::string ClassName() const override { return "TTestButton"; }
    TComponentNotifyEvent OnClick;
    TComponentNotifyEvent* NotifyEvent(const std::string& name) override
    {
        return MacroUpper(name) == "ONCLICK" ? &OnClick : nullptr;
    }
};

TEST(MacroComp, NamedObjectsFollowTheOwner)
{
    // On a form: its components by name, and Self.
    TTestForm form;
    form.SetName("Form1");
    auto* list = new TComponent(&form);
    list->SetName("Part");
    list->Tag = 12;
    auto* comp = new TMacroComp(&form);
    comp->SetExpression("Part.Tag + Length(Self.Name)");
    EXPECT_EQ(comp->Evaluate().AsInteger(), 17);

    // An owner that is not a form.
    TComponent plain;
    auto* owned = new TMacroComp(&plain);
    owned->SetExpression("1");
    EXPECT_EQ(EvalFailureOf(*owned), "Invalid class typecast");

    // No owner: Screen, Application and the bound object only.
    TMacroComp alone;
    alone.Script().SetText("begin Result := Screen.Name + Application.Name end.");
    EXPECT_EQ(alone.Evaluate().AsString(), "ScreenApplication");
    alone.Script().SetText("begin Result := Part.Tag end.");
    EXPECT_NE(MacroUpper(EvalFailureOf(alone)).find("PART"), std::string::npos);
    TComponent bound;
    bound.Tag = 99;
    alone.Script().SetText("begin Result := Thing.Tag end.");
    alone.Prepare("Thing", &bound);
    alone.Run();
    EXPECT_EQ(MacroResult().AsInteger(), 99);
}

TEST(MacroComp, PrivateVariablesOfItsOwn)
{
    ScriptValue stored(int32_t(5));
    auto comp = std::make_unique<TMacroComp>();
    comp->SetName("Host");
    comp->VarNameTOID = [](const std::string& name) { return MacroUpper(name) == "HOSTVAR" ? 1 : -1; };
    comp->GetVar = [&](int32_t) { return stored; };
    comp->SetVar = [&](int32_t, const ScriptValue& v) { stored = v; };
    comp->Loaded();
    comp->Script().SetText("begin HostVar := HostVar * 2; Result := HostVar end.");
    EXPECT_EQ(comp->Evaluate().AsInteger(), 10);
    EXPECT_EQ(stored.AsInteger(), 10);
    // Another component's compile does not see them.
    EXPECT_NE(MacroUpper(FailureOf("begin Result := HostVar end.")).find("HOSTVAR"), std::string::npos);
    comp.reset(); // unregisters
    int32_t position = 0, id = 0;
    EXPECT_FALSE(FindVariable("HOSTVAR", nullptr, position, id));
}

TEST(MacroComp, RunsOnTheControlsNotifyEvent)
{
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* seen = dialogs.get();
    TDialogsOverride use(std::move(dialogs));
    TTestForm form;
    auto* button = new TTestButton(&form);
    button->SetName("Button1");
    auto* comp = new TMacroComp(&form);
    comp->Script().SetText("begin Sender.Tag := Sender.Tag + 1 end.");
    comp->SetControlLink(button);
    comp->EventLink = "OnClick";
    comp->Loaded();
    ASSERT_TRUE(button->OnClick);
    button->OnClick(button);
    button->OnClick(button);
    EXPECT_EQ(button->Tag, 2);

    // The control goes: the link is cleared.
    delete button;
    EXPECT_EQ(comp->ControlLink(), nullptr);
    EXPECT_EQ(comp->EventLink, "");

    // An event the control does not have is reported when loaded.
    EXPECT_TRUE(seen->Calls().empty());
    auto* other = new TTestButton(&form);
    other->SetName("Button2");
    comp->SetControlLink(other);
    comp->EventLink = "OnHover";
    comp->Loaded();
    ASSERT_EQ(seen->Calls().size(), 1u);
    EXPECT_NE(seen->Calls()[0].Text.find("OnHover"), std::string::npos);

    // Errors of an event's run are shown, not thrown at the control.
    comp->SetControlLink(other);
    comp->EventLink = "OnClick";
    comp->Loaded();
    comp->Script().SetText("begin\nSender.Tag := 1 div 0\nend.");
    other->OnClick(other);
    ASSERT_EQ(seen->Calls().size(), 2u);
    EXPECT_EQ(seen->Calls()[1].Text, "Division by zero (line 2)");
}

TEST(MacroComp, MissingFileIsShownNotRaised)
{
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* seen = dialogs.get();
    TDialogsOverride use(std::move(dialogs));
    ScriptValue value(int32_t(3));
    EXPECT_NO_THROW(RunScriptFileUnowned("no/such/macro.cmf", value));
    EXPECT_EQ(value.AsInteger(), 3);
    ASSERT_EQ(seen->Calls().size(), 1u);
    EXPECT_EQ(seen->Calls()[0].Text, "File no/such/macro.cmf not found");
}

// A bound routine that runs another macro component, or the same one.
struct TReentry {
    TMacroComp* Target = nullptr;
    std::string Failure;
};
TReentry& Reentry()
{
    static TReentry r;
    return r;
}

TEST(MacroComp, StopWindowEndsARunawayLoopAndRefusesASecondRun)
{
    RegisterProcedure(
        "TestRunAgain",
        [](THandle, const std::string&, TScriptArgs&, ScriptValue&) {
            try {
                Reentry().Target->Run();
            } catch (const EMacroError& e) {
                Reentry().Failure = e.what();
            }
        },
        {pkNone});
    TMacroRunWatch::SetDelay(std::chrono::milliseconds(50));
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* seen = dialogs.get();
    dialogs->AnswerStopAfter(3);
    TDialogsOverride use(std::move(dialogs));

    TMacroComp comp;
    Reentry().Target = &comp;
    comp.Script().SetText("begin\nTestRunAgain;\nwhile True do begin end\nend.");
    std::string stopped;
    try {
        comp.Evaluate();
    } catch (const EMacroStopped& e) {
        stopped = e.what();
    }
    EXPECT_EQ(stopped, "Macro stopped by the user");
    EXPECT_EQ(Reentry().Failure, "A macro is already running");
    ASSERT_EQ(seen->Calls().size(), 1u);
    EXPECT_EQ(seen->Calls()[0].Kind, TScriptedDialogs::dkMacroRunning);
    EXPECT_FALSE(TMacroRunWatch::Active());

    // The component runs again afterwards; a short run shows no window.
    comp.SetExpression("6*7");
    EXPECT_EQ(comp.Evaluate().AsInteger(), 42);
    EXPECT_EQ(seen->Calls().size(), 1u);
    TMacroRunWatch::SetDelay(std::chrono::milliseconds(1000));
}

TEST(MacroComp, TimeInTheMacrosOwnDialogsDoesNotCount)
{
    RegisterProcedure(
        "TestSlowDialog",
        [](THandle, const std::string&, TScriptArgs&, ScriptValue&) {
            TMacroDialogTime dialog;
            // Longer than the delay; the macro's own work stays far below
            // it even on a busy machine.
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
            while (std::chrono::steady_clock::now() < until) {
            }
        },
        {pkNone});
    TMacroRunWatch::SetDelay(std::chrono::milliseconds(400));
    auto dialogs = std::make_unique<TScriptedDialogs>();
    TScriptedDialogs* seen = dialogs.get();
    TDialogsOverride use(std::move(dialogs));
    TMacroComp comp;
    comp.Script().SetText("var i: Integer; begin TestSlowDialog; for i := 1 to 1000 do begin end end.");
    EXPECT_NO_THROW(comp.Evaluate());
    EXPECT_TRUE(seen->Calls().empty());
    TMacroRunWatch::SetDelay(std::chrono::milliseconds(1000));
}

TEST(MacroComp, FreedDuringItsOwnRunGoesAtTheEnd)
{
    TTestForm form;
    auto* comp = new TMacroComp(&form);
    comp->SetName("Runner");
    const THandle id = comp->Handle();
    comp->Script().SetText("begin Runner.Free; Result := Runner.Name end.");
    EXPECT_EQ(comp->Evaluate().AsString(), "Runner"); // still there while it runs
    EXPECT_EQ(HandleRegistry::Find<TPersistent>(id), nullptr);
    EXPECT_EQ(form.ComponentCount(), 0);
}

} // namespace
