// What a script form's user does with keys and the mouse beyond one
// control: the form previewing its controls' keys, dragging one control
// onto another; and the forms that hold other forms (frames), and the help
// routines, through the replaceable dialogs.
#include "MacroLibTestSupport.h"

#include "macro/ControlClasses.h"
#include "macro/ScriptForms.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTemporaryDir>
#include <QTest>
#include <QWindow>

#include <fstream>

using namespace orvane;
using namespace orvane::test;

namespace {

// A form file and its script in a folder of their own, opened as a script form.
struct TOpenForm {
    QTemporaryDir dir;
    TCustomForm* Form = nullptr;
    THandle Id = 0;

    TOpenForm(const std::string& dfm, const std::string& pas)
    {
        const std::string base = dir.filePath("Input").toStdString();
        std::ofstream(base + ".dfm", std::ios::binary) << dfm;
        std::ofstream(base + ".pas", std::ios::binary) << pas;
        Form = RunScriptForm(base + ".dfm");
        if (Form) {
            Id = Form->Handle();
            QApplication::setActiveWindow(Form->Widget());
            EXPECT_TRUE(QTest::qWaitForWindowActive(Form->Widget()));
        }
    }
    ~TOpenForm()
    {
        if (HandleRegistry::Find<TPersistent>(Id))
            delete Form;
        Settle();
    }
    // A point of a control in the form's window.
    QPoint At(TControl* control, QPoint local) const
    {
        return control->Widget()->mapTo(Form->Widget()->window(), local);
    }
    QWindow* Window() const { return Form->Widget()->window()->windowHandle(); }
};

// One control of a form file with its position and size, properties and events.
void Component(TFormWriter& w, const std::string& cls, const std::string& name, int left, int top,
               const std::vector<std::pair<std::string, std::string>>& idents = {},
               const std::string& caption = {})
{
    w.BeginComponent(cls, name);
    w.Property("Left");
    w.Int(left);
    w.Property("Top");
    w.Int(top);
    if (!caption.empty()) {
        w.Property("Caption");
        w.String(caption);
    }
    for (const auto& [property, ident] : idents) {
        w.Property(property);
        w.Ident(ident);
    }
    w.EndProperties();
    w.EndComponent();
}

void BeginForm(TFormWriter& w, const std::vector<std::pair<std::string, std::string>>& idents, bool keyPreview = false)
{
    w.BeginComponent("TForm1", "Form1");
    w.Property("ClientWidth");
    w.Int(400);
    w.Property("ClientHeight");
    w.Int(240);
    if (keyPreview) {
        w.Property("KeyPreview");
        w.Bool(true);
    }
    for (const auto& [property, ident] : idents) {
        w.Property(property);
        w.Ident(ident);
    }
    w.EndProperties();
}

TEST(FormKeys, WithKeyPreviewTheFormSeesEachKeyBeforeTheFocusedControl)
{
    TFormWriter w;
    BeginForm(w, {{"OnKeyDown", "FormKeyDown"}, {"OnKeyPress", "FormKeyPress"}}, true);
    Component(w, "TEdit", "Edit1", 8, 8, {{"OnKeyDown", "Edit1KeyDown"}, {"OnKeyPress", "Edit1KeyPress"}});
    w.EndComponent();
    // The form logs into its caption; F2 and q are the form's alone, a reaches the edit as b.
    TOpenForm open(w.Resource(), R"(
procedure TForm1.FormKeyDown(Sender: TObject; var Key: Word; Shift: Byte);
begin
  Self.Caption := Self.Caption + 'F' + IntToStr(Key) + ' ';
  if IntToStr(Key) = '113' then Key := 0;
end;
procedure TForm1.FormKeyPress(Sender: TObject; var Key: Char);
begin
  Self.Caption := Self.Caption + 'f' + Key + ' ';
  if Key = 'q' then Key := '';
  if Key = 'a' then Key := 'b';
end;
procedure TForm1.Edit1KeyDown(Sender: TObject; var Key: Word; Shift: Byte);
begin
  Self.Caption := Self.Caption + 'E' + IntToStr(Key) + ' ';
end;
procedure TForm1.Edit1KeyPress(Sender: TObject; var Key: Char);
begin
  Self.Caption := Self.Caption + 'e' + Key + ' ';
end;
begin
end.
)");
    ASSERT_NE(open.Form, nullptr);
    TCustomForm& form = *open.Form;
    EXPECT_TRUE(form.KeyPreview);
    auto* edit = Child<TEdit>(form, "Edit1");
    edit->Widget()->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), edit->Widget());
    struct Case {
        Qt::Key key;
        const char* log;
        const char* text; // the edit's text after the key
    };
    const Case cases[] = {
        {Qt::Key_A, "F65 E65 fa eb ", "b"},
        {Qt::Key_F2, "F113 ", "b"},              // taken by the form: the edit never hears of it
        {Qt::Key_Q, "F81 E81 fq ", "b"},          // dropped by the form
        {Qt::Key_F5, "F116 E116 ", "b"},          // the edit leaves it alone: the form is not told twice
    };
    for (const Case& c : cases) {
        form.SetText("");
        QTest::keyClick(edit->Widget(), c.key);
        EXPECT_EQ(form.Text(), c.log) << c.log;
        EXPECT_EQ(edit->Text(), c.text) << c.log;
    }
    // Without preview, the edit's key is the edit's alone.
    form.KeyPreview = false;
    form.SetText("");
    QTest::keyClick(edit->Widget(), Qt::Key_C);
    EXPECT_EQ(form.Text(), "E67 ec ");
    EXPECT_EQ(edit->Text(), "bc");
}

const char* const DragScript = R"(
procedure TForm1.Button1Click(Sender: TObject);
begin
  Self.Caption := Self.Caption + 'click ';
end;
procedure TForm1.Button1EndDrag(Sender, Target: TObject; X, Y: Integer);
begin
  Self.Caption := Self.Caption + 'end' + IntToStr(X) + ',' + IntToStr(Y) + ' ';
end;
procedure TForm1.Panel1DragOver(Sender, Source: TObject; X, Y: Integer; State: ShortInt; var Accept: Boolean);
begin
  Self.Caption := Self.Caption + 'over' + IntToStr(State) + ' ';
  Accept := True;
end;
procedure TForm1.Panel1DragDrop(Sender: TObject; Source: TComponent; X, Y: Integer);
begin
  Panel1.Caption := Source.Name + ' at ' + IntToStr(X) + ',' + IntToStr(Y);
end;
procedure TForm1.Label1DragOver(Sender, Source: TObject; X, Y: Integer; State: ShortInt; var Accept: Boolean);
begin
  Self.Caption := Self.Caption + 'no' + IntToStr(State) + ' ';
  Accept := False;
end;
begin
end.
)";

std::string DragForm()
{
    TFormWriter w;
    BeginForm(w, {});
    Component(w, "TButton", "Button1", 8, 8,
              {{"DragMode", "dmAutomatic"}, {"OnClick", "Button1Click"}, {"OnEndDrag", "Button1EndDrag"}});
    Component(w, "TPanel", "Panel1", 150, 8, {{"OnDragOver", "Panel1DragOver"}, {"OnDragDrop", "Panel1DragDrop"}});
    Component(w, "TLabel", "Label1", 8, 150, {{"OnDragOver", "Label1DragOver"}}, "not here");
    w.EndComponent();
    return w.Resource();
}

TEST(FormDrag, AControlInAutomaticDragModeIsDraggedOntoAControlThatAccepts)
{
    TOpenForm open(DragForm(), DragScript);
    ASSERT_NE(open.Form, nullptr);
    TCustomForm& form = *open.Form;
    auto* button = Child<TButton>(form, "Button1");
    auto* panel = Child<TPanel>(form, "Panel1");
    auto* label = Child<TLabel>(form, "Label1");
    ASSERT_TRUE(button && panel && label);
    EXPECT_EQ(button->DragMode, 1);
    QWindow* window = open.Window();
    auto cursor = [] { return QApplication::overrideCursor() ? QApplication::overrideCursor()->shape() : Qt::BlankCursor; };

    // A click that does not move stays a click.
    form.SetText("");
    QTest::mouseClick(window, Qt::LeftButton, {}, open.At(button, {10, 10}));
    EXPECT_EQ(form.Text(), "click ");
    EXPECT_FALSE(button->Dragging());

    // Over the panel (enter, move), over the label that refuses, back, and dropped.
    form.SetText("");
    QTest::mousePress(window, Qt::LeftButton, {}, open.At(button, {10, 10}));
    EXPECT_TRUE(button->Dragging());
    QTest::mouseMove(window, open.At(panel, {20, 20}));
    QTest::mouseMove(window, open.At(panel, {25, 22}));
    EXPECT_EQ(cursor(), Qt::DragMoveCursor);
    QTest::mouseMove(window, open.At(label, {2, 2}));
    EXPECT_EQ(cursor(), Qt::ForbiddenCursor);
    QTest::mouseMove(window, open.At(panel, {30, 12}));
    QTest::mouseRelease(window, Qt::LeftButton, {}, open.At(panel, {30, 12}));
    EXPECT_EQ(form.Text(), "over0 over2 over1 no0 no1 over0 over1 end30,12 ");
    EXPECT_EQ(panel->Text(), "Button1 at 30,12");
    EXPECT_FALSE(button->Dragging());
    EXPECT_EQ(cursor(), Qt::BlankCursor); // no drag cursor left behind

    // Released where nothing accepts: no drop, the end has no target; Esc cancels.
    panel->SetText("");
    form.SetText("");
    QTest::mousePress(window, Qt::LeftButton, {}, open.At(button, {10, 10}));
    QTest::mouseMove(window, open.At(label, {3, 3}));
    QTest::mouseRelease(window, Qt::LeftButton, {}, open.At(label, {3, 3}));
    EXPECT_EQ(form.Text(), "no0 no1 end0,0 ");
    form.SetText("");
    QTest::mousePress(window, Qt::LeftButton, {}, open.At(button, {10, 10}));
    QTest::mouseMove(window, open.At(panel, {5, 5}));
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::mouseRelease(window, Qt::LeftButton, {}, open.At(panel, {5, 5}));
    EXPECT_EQ(form.Text(), "over0 over1 end0,0 ");
    EXPECT_EQ(panel->Text(), "");
    EXPECT_EQ(cursor(), Qt::BlankCursor);
}

TEST(FormDrag, AFormFreedInTheMiddleOfADragTakesTheDragWithIt)
{
    // Freed by the program while a control on it is dragged.
    auto* form = new TForm(nullptr);
    auto* button = new TButton(form);
    button->SetParent(form);
    form->Show();
    button->BeginDrag(true);
    EXPECT_TRUE(button->Dragging());
    EXPECT_TRUE(QApplication::overrideCursor());
    delete form;
    Settle();
    EXPECT_FALSE(QApplication::overrideCursor());

    // Released by its own handler while the mouse drags a button on it.
    TFormWriter w;
    BeginForm(w, {});
    Component(w, "TButton", "Button1", 8, 8, {{"DragMode", "dmAutomatic"}});
    Component(w, "TPanel", "Panel1", 150, 8, {{"OnDragOver", "Panel1DragOver"}});
    w.EndComponent();
    TOpenForm open(w.Resource(), R"(
procedure TForm1.Panel1DragOver(Sender, Source: TObject; X, Y: Integer; State: ShortInt; var Accept: Boolean);
begin
  Self.Release;
end;
begin
end.
)");
    ASSERT_NE(open.Form, nullptr);
    QTest::mousePress(open.Window(), Qt::LeftButton, {}, open.At(Child<TButton>(*open.Form, "Button1"), {10, 10}));
    QTest::mouseMove(open.Window(), open.At(Child<TPanel>(*open.Form, "Panel1"), {10, 10}));
    Settle();
    Settle();
    EXPECT_EQ(HandleRegistry::Find<TPersistent>(open.Id), nullptr);
    EXPECT_FALSE(QApplication::overrideCursor());
}

QRect WindowOf(TCustomForm& child)
{
    return child.Widget()->parentWidget()->geometry();
}

TEST(FormFrames, AFrameHoldsItsChildrenAndArrangesThem)
{
    auto* frame = new TForm(nullptr);
    frame->SetFormStyle(fsMDIForm);
    frame->SetBounds(0, 0, 600, 400);
    frame->Show();
    EXPECT_EQ(frame->MDIChildCount(), 0);
    EXPECT_EQ(frame->ActiveMDIChild(), nullptr);
    auto* a = new TForm(frame);
    a->SetText("A");
    a->SetBounds(0, 0, 200, 150);
    a->SetFormStyle(fsMDIChild);
    a->Show();
    auto* b = new TForm(nullptr); // not the frame's: it goes into the frame opened last
    b->SetText("B");
    b->SetFormStyle(fsMDIChild);
    b->Show();
    EXPECT_EQ(frame->MDIChildCount(), 2);
    EXPECT_EQ(a->FormStyle(), fsMDIChild);
    EXPECT_FALSE(a->Widget()->isWindow());
    EXPECT_EQ(frame->ActiveMDIChild(), b);
    frame->Next();
    EXPECT_EQ(frame->ActiveMDIChild(), a);
    frame->Previous();
    EXPECT_EQ(frame->ActiveMDIChild(), b);

    frame->Tile();
    EXPECT_FALSE(WindowOf(*a).intersects(WindowOf(*b)));
    frame->Cascade();
    EXPECT_NE(WindowOf(*a).topLeft(), WindowOf(*b).topLeft());
    EXPECT_TRUE(WindowOf(*a).intersects(WindowOf(*b)));

    // Closing a child minimizes it; the minimized ones line up at the bottom.
    a->Close();
    auto* aWindow = static_cast<QMdiSubWindow*>(a->Widget()->parentWidget());
    EXPECT_TRUE(aWindow->isMinimized());
    frame->ArrangeIcons();
    EXPECT_EQ(aWindow->geometry().bottom() + 1, aWindow->mdiArea()->viewport()->height());
    EXPECT_EQ(aWindow->x(), 0);

    // A frame that goes lets the children it does not own go back to windows of their own.
    const THandle aId = a->Handle();
    delete frame;
    Settle();
    EXPECT_EQ(HandleRegistry::Find<TPersistent>(aId), nullptr);
    ASSERT_NE(b->Widget(), nullptr);
    EXPECT_TRUE(b->Widget()->isWindow());
    EXPECT_EQ(b->FormStyle(), fsNormal);
    b->Show();
    EXPECT_TRUE(b->Widget()->isVisible());
    delete b;
    Settle();
}

TEST(FormFrames, AChildNeedsAFrameAndTheMacroNamesReachThem)
{
    TForm lone(nullptr);
    try {
        lone.SetFormStyle(fsMDIChild);
        FAIL() << "no frame";
    } catch (const EClassError& e) {
        EXPECT_STREQ(e.what(), "Cannot create form. No MDI forms are currently active");
    }
    EXPECT_EQ(lone.FormStyle(), fsNormal);
    // A form that is no frame has no children and arranges nothing.
    lone.Tile();
    lone.Next();
    EXPECT_EQ(lone.MDIChildCount(), 0);

    EXPECT_EQ(RunForResult(R"(var F, A, C: TForm;
begin
  F := TForm.Create(Application);
  F.FormStyle := fsMDIForm;
  F.Show;
  A := TForm.Create(F);
  A.Caption := 'kid';
  A.FormStyle := fsMDIChild;
  A.Show;
  F.Tile; F.Cascade; F.Next; F.Previous; F.ArrangeIcons;
  C := F.ActiveMDIChild;
  Result := IntToStr(F.MDIChildCount) + ' ' + C.Caption;
  F.Free;
end.)")
                  .AsString(),
              "1 kid");
    Settle();
}

TEST(ApplicationHelp, TheHelpFileOpensThroughTheDialogsAtItsTopic)
{
    auto* scripted = new TScriptedDialogs;
    TDialogsOverride use{std::unique_ptr<TDialogs>(scripted)};
    // No help file: nothing to show.
    RunForResult("begin Application.HelpFile := '' end.");
    EXPECT_FALSE(Eval("Application.HelpContext(5)").AsBoolean());
    EXPECT_FALSE(Eval("Application.HelpJump('Layers')").AsBoolean());
    EXPECT_TRUE(scripted->Calls().empty());

    RunForResult("begin Application.HelpFile := '/opt/orvane/help/index.html' end.");
    struct Case {
        const char* call;
        bool shown;        // the viewer's answer
        bool result;
        const char* topic; // nullptr: the viewer is not asked
    };
    const Case cases[] = {
        {"Application.HelpContext(42)", true, true, "42"},
        {"Application.HelpJump('Layers')", true, true, "Layers"},
        {"Application.HelpJump('Layers')", false, false, "Layers"}, // the viewer could not show it
        {"Application.HelpCommand(1, 7)", true, true, "7"},          // a context
        {"Application.HelpCommand(3, 0)", true, true, ""},           // the contents
        {"Application.HelpCommand(2, 0)", true, true, nullptr},      // quit: nothing to open
        {"Application.HelpCommand(257, 9)", true, false, nullptr},   // a keyword needs a text
    };
    for (const Case& c : cases) {
        const size_t before = scripted->Calls().size();
        if (c.topic)
            scripted->AnswerHelp(c.shown);
        const ScriptValue result = Eval(c.call);
        EXPECT_EQ(result.Kind(), TScriptKind::Boolean) << c.call;
        EXPECT_EQ(result.AsBoolean(), c.result) << c.call;
        ASSERT_EQ(scripted->Calls().size(), before + (c.topic ? 1 : 0)) << c.call;
        if (c.topic) {
            EXPECT_EQ(scripted->Calls().back().Kind, TScriptedDialogs::dkHelp);
            EXPECT_EQ(scripted->Calls().back().Caption, "/opt/orvane/help/index.html");
            EXPECT_EQ(scripted->Calls().back().Text, c.topic) << c.call;
        }
    }
    EXPECT_EQ(scripted->Unexpected(), 0);
    RunForResult("begin Application.HelpFile := '' end.");
}

} // namespace
