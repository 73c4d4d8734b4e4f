// Script forms: form files written here, read into forms whose events run
// the handlers of the macro beside them, driven by real key and mouse events.
#include "MacroLibTestSupport.h"

#include "macro/ScriptForms.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <fstream>

using namespace orvane;
using namespace orvane::test;

namespace {

// Runs script forms from file to event: TFormWriter makes the form's bytes, TFormFiles stores them
// beside a macro of the same name, and RunScriptForm opens the pair. Simulated clicks and keys
// then fire the events, and the tests look at the controls, at the messages TScriptedDialogs
// caught and, through the handle registry, at whether the form still exists. Other tests hand
// bytes straight to the form reader, or fire events on a component made without a form file. The
// list of handler names and the form context are shared state, so the tests that set them clear
// them again.
void WriteFile(const std::string& path, const std::string& bytes)
{
    // Form data holds arbitrary bytes, and binary mode keeps line feeds among them from being
    // translated where a platform does so.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

// Form1 with Button1 (OnClick), Edit1 (OnKeyPress, OnKeyDown), Label1 (OnMouseDown), Memo1.
std::string SampleForm(const std::string& formName = "Form1", bool closeQuery = false)
{
    // The order of calls is the order of the stream: a component's properties, EndProperties, its
    // child components, then EndComponent. The last EndComponent closes the form itself, so a
    // control added after it would lie outside the form.
    TFormWriter w;
    w.BeginComponent("TForm1", formName);
    w.Property("Caption");
    w.String("Sample");
    w.Property("ClientWidth");
    w.Int(320);
    w.Property("ClientHeight");
    w.Int(200);
    // Left out by default, so that closing can also be tested on a form with neither handler
    // assigned.
    if (closeQuery) {
        w.Property("OnCloseQuery");
        w.Ident("FormCloseQuery");
        w.Property("OnClose");
        w.Ident("FormClose");
    }
    w.Property("OnCreate");
    // An event property stores just the handler's name. It is matched with a procedure of the
    // macro when the form is run, so a name with no procedure still makes a readable file.
    w.Ident("FormCreate");
    w.EndProperties();
    w.BeginComponent("TButton", "Button1");
    w.Property("Left");
    w.Int(8);
    w.Property("Top");
    w.Int(8);
    w.Property("Caption");
    w.String("Go");
    w.Property("OnClick");
    w.Ident("Button1Click");
    w.EndProperties();
    w.EndComponent();
    w.BeginComponent("TEdit", "Edit1");
    w.Property("Left");
    w.Int(8);
    w.Property("Top");
    w.Int(40);
    w.Property("OnKeyPress");
    w.Ident("Edit1KeyPress");
    w.Property("OnKeyDown");
    w.Ident("Edit1KeyDown");
    w.EndProperties();
    w.EndComponent();
    w.BeginComponent("TLabel", "Label1");
    w.Property("Left");
    w.Int(8);
    w.Property("Top");
    w.Int(80);
    w.Property("Caption");
    w.String("label");
    w.Property("OnMouseDown");
    w.Ident("Label1MouseDown");
    w.EndProperties();
    w.EndComponent();
    w.BeginComponent("TMemo", "Memo1");
    w.Property("Top");
    w.Int(110);
    // The dotted name reaches through the memo to its Lines. The two lines are loaded before
    // OnCreate runs, so the handler's 'created' comes third.
    w.Property("Lines.Strings");
    w.Strings({"one", "two"});
    w.EndProperties();
    w.EndComponent();
    w.EndComponent();
    return w.Resource();
}

// Handlers reach the controls by bare name and the form through Self. S refers to the memo's own
// list, not a copy, so S.Add changes what the memo shows. In Edit1KeyPress an empty Key drops the
// typed character and another character replaces it.
const char* const SampleScript = R"(var Created: Integer; S: TStrings;
procedure TForm1.FormCreate(Sender: TObject);
begin
  Created := Created + 1;
  S := Memo1.Lines;
  S.Add('created');
end;
procedure TForm1.Button1Click(Sender: TObject);
begin
  Edit1.Text := 'clicked';
  Self.Caption := 'by button';
end;
procedure TForm1.Edit1KeyPress(Sender: TObject; var Key: Char);
begin
  if Key = 'x' then Key := '';
  if Key = 'a' then Key := 'b';
end;
procedure TForm1.Edit1KeyDown(Sender: TObject; var Key: Word; Shift: Byte);
begin
  { Key is a Word: = compares kinds, so the text is compared }
  if IntToStr(Key) = '13' then Label1.Caption := 'enter';
  if IntToStr(Key) = '101' then Label1.Caption := 'keypad 5';
end;
procedure TForm1.Label1MouseDown(Sender: TObject; Button: Byte; Shift: Byte; X, Y: Integer);
begin
  Label1.Caption := IntToStr(X) + ',' + IntToStr(Y);
end;
procedure TForm1.FormCloseQuery(Sender: TObject; var CanClose: Boolean);
begin
  CanClose := Edit1.Text <> 'stay';
end;
procedure TForm1.FormClose(Sender: TObject; var Action: Byte);
begin
  if Edit1.Text = 'keep' then Action := caNone else Action := caFree;
end;
begin
end.
)";

// The folder and its files are removed when this object goes, so it has to outlive the
// RunScriptForm calls that read them. Write returns the full path, which is what RunScriptForm
// takes.
struct TFormFiles {
    QTemporaryDir dir;
    std::string Path(const std::string& name) const { return dir.filePath(QString::fromStdString(name)).toStdString(); }
    std::string Write(const std::string& name, const std::string& bytes)
    {
        WriteFile(Path(name), bytes);
        return Path(name);
    }
};

TEST(ScriptForms, HandlersRunOnRealEventsWithTheirArguments)
{
    TFormFiles files;
    const std::string form = files.Write("Sample.dfm", SampleForm());
    files.Write("sample.Pas", SampleScript); // the script's name in any case
    // The override owns the dialogs; the plain pointer is kept to read the recorded calls and
    // holds good while the override lives.
    auto* scripted = new TScriptedDialogs;
    TDialogsOverride use{std::unique_ptr<TDialogs>(scripted)};
    TCustomForm* f = RunScriptForm(form);
    ASSERT_NE(f, nullptr);
    // Kept because the pointer dangles once the form is freed; looking up the handle tells whether
    // the object still exists.
    const THandle id = f->Handle();
    EXPECT_TRUE(f->Widget()->isVisible());
    EXPECT_EQ(f->Text(), "Sample");
    auto* memo = Child<TMemo>(*f, "Memo1");
    ASSERT_NE(memo, nullptr);
    EXPECT_EQ(memo->Lines().Text(), "one\r\ntwo\r\ncreated\r\n"); // OnCreate ran once

    QTest::mouseClick(Child<TButton>(*f, "Button1")->Widget(), Qt::LeftButton);
    EXPECT_EQ(Child<TEdit>(*f, "Edit1")->Text(), "clicked");
    EXPECT_EQ(f->Text(), "by button");

    auto* edit = Child<TEdit>(*f, "Edit1");
    edit->SetText("");
    QTest::keyClicks(edit->Widget(), "xyaz"); // x dropped, a becomes b
    EXPECT_EQ(edit->Text(), "ybz");
    // Return reaches OnKeyDown as 13, the code the script compares with.
    QTest::keyClick(edit->Widget(), Qt::Key_Return);
    EXPECT_EQ(Child<TLabel>(*f, "Label1")->Text(), "enter");
    // Keys have the codes the drawing's keys have: the keypad's own.
    QTest::keyClick(edit->Widget(), Qt::Key_5, Qt::KeypadModifier);
    EXPECT_EQ(Child<TLabel>(*f, "Label1")->Text(), "keypad 5");
    // The point is in the label's own coordinates. X and Y arrive as 5 and 7 although the label
    // stands at 8, 80 on the form.
    QTest::mousePress(Child<TLabel>(*f, "Label1")->Widget(), Qt::LeftButton, {}, QPoint(5, 7));
    EXPECT_EQ(Child<TLabel>(*f, "Label1")->Text(), "5,7");
    // The streamed message is evaluated only on failure, when there is a first call to read.
    EXPECT_EQ(scripted->Calls().size(), 0u) << scripted->Calls()[0].Text;

    // No OnClose of its own: closing frees the form.
    f->Widget()->close();
    Settle();
    EXPECT_EQ(HandleRegistry::Find<TPersistent>(id), nullptr);
}

// The text of Edit1 picks the outcome. With 'stay' OnCloseQuery refuses, and since OnClose would
// have answered caFree, the surviving form shows that the refusal alone was enough. With 'keep'
// the query agrees and OnClose answers caNone. Any other text frees the form.
TEST(ScriptForms, CloseQueryAndCloseActionsDecide)
{
    TFormFiles files;
    const std::string form = files.Write("Ask.dfm", SampleForm("Form1", true));
    files.Write("Ask.pas", SampleScript);
    TCustomForm* f = RunScriptForm(form);
    const THandle id = f->Handle();
    auto* edit = Child<TEdit>(*f, "Edit1");
    edit->SetText("stay");
    f->Widget()->close();
    Settle();
    // Fatal on failure, because the next lines use f and edit, which would dangle if the form were
    // gone.
    ASSERT_NE(HandleRegistry::Find<TPersistent>(id), nullptr);
    EXPECT_TRUE(f->Widget()->isVisible());
    edit->SetText("keep");
    f->Widget()->close();
    Settle();
    ASSERT_NE(HandleRegistry::Find<TPersistent>(id), nullptr);
    EXPECT_TRUE(f->Widget()->isVisible());
    edit->SetText("go");
    f->Widget()->close();
    Settle();
    EXPECT_EQ(HandleRegistry::Find<TPersistent>(id), nullptr);
}

TEST(ScriptForms, ASecondCopyFindsTheHandlersOfTheFirstName)
{
    TFormFiles files;
    const std::string form = files.Write("Twice.dfm", SampleForm());
    files.Write("Twice.pas", SampleScript);
    TCustomForm* first = RunScriptForm(form);
    TCustomForm* second = RunScriptForm(form);
    EXPECT_EQ(first->Name(), "Form1");
    // Form1 is taken, so the copy gets a numbered name, while the macro still declares its
    // procedures for TForm1. The suffix has to be stripped before the handler is looked up.
    EXPECT_EQ(second->Name(), "Form1_1");
    QTest::mouseClick(Child<TButton>(*second, "Button1")->Widget(), Qt::LeftButton);
    EXPECT_EQ(Child<TEdit>(*second, "Edit1")->Text(), "clicked");
    // The bare name Edit1 in the handler means the control on the form whose event fired, not on
    // the first form opened.
    EXPECT_EQ(Child<TEdit>(*first, "Edit1")->Text(), "");
    delete first;
    delete second;
    Settle();
}

TEST(ScriptForms, MissingHandlersAndParametersAreShownAndTheEventEnds)
{
    TFormFiles files;
    const std::string form = files.Write("Odd.dfm", SampleForm());
    // The macro misfits the form in four ways: FormCreate and Edit1KeyDown are absent,
    // Button1Click calls its sender S, and Edit1KeyPress has no parameter for the key.
    files.Write("Odd.pas", R"(
procedure TForm1.Button1Click(S: TObject);
begin
  Edit1.Text := 'ran';
end;
procedure TForm1.Edit1KeyPress(Sender: TObject);
begin
  Edit1.Text := 'never';
end;
begin
end.
)");
    auto* scripted = new TScriptedDialogs;
    TDialogsOverride use{std::unique_ptr<TDialogs>(scripted)};
    TCustomForm* f = RunScriptForm(form);
    // OnCreate names FormCreate, which the script does not declare.
    ASSERT_EQ(scripted->Calls().size(), 1u);
    // Procedure names appear in messages in upper case, with the form's class in front.
    EXPECT_NE(scripted->Calls()[0].Text.find("Procedure TFORM1.FORMCREATE not found"), std::string::npos)
        << scripted->Calls()[0].Text;
    // Sender's parameter under another name: said, and the handler runs.
    QTest::mouseClick(Child<TButton>(*f, "Button1")->Widget(), Qt::LeftButton);
    ASSERT_EQ(scripted->Calls().size(), 2u);
    EXPECT_EQ(scripted->Calls()[1].Text, "Parameter TFORM1.BUTTON1CLICK.SENDER not found");
    EXPECT_EQ(Child<TEdit>(*f, "Edit1")->Text(), "ran");
    // A handler without the key's parameter: the list's index error; the key goes through.
    QTest::keyClicks(Child<TEdit>(*f, "Edit1")->Widget(), "q");
    // One typed key adds two messages, since OnKeyDown fires before OnKeyPress and each fails in
    // its own way.
    ASSERT_EQ(scripted->Calls().size(), 4u);
    EXPECT_NE(scripted->Calls()[2].Text.find("Procedure TFORM1.EDIT1KEYDOWN not found"), std::string::npos);
    EXPECT_NE(scripted->Calls()[3].Text.find("List index out of bounds (1)"), std::string::npos)
        << scripted->Calls()[3].Text;
    // The index error came before the handler's body, or the text would be 'never'. The q is typed
    // after the 'ran' left by the click.
    EXPECT_EQ(Child<TEdit>(*f, "Edit1")->Text(), "ranq");
    delete f;
    Settle();
}

TEST(ScriptForms, WithoutScriptNoEventCallsAnythingAndOnCreateDoesNotRun)
{
    TFormFiles files;
    const std::string form = files.Write("Bare.dfm", SampleForm());
    auto* scripted = new TScriptedDialogs;
    TDialogsOverride use{std::unique_ptr<TDialogs>(scripted)};
    TCustomForm* f = RunScriptForm(form);
    auto* button = Child<TButton>(*f, "Button1");
    // The file does name Button1Click, but with no macro to look in the slot is emptied: Holder 0
    // means no handler.
    EXPECT_EQ(button->Event("OnClick")->Holder, 0);
    EXPECT_FALSE(button->Event("OnClick")->Handler);
    QTest::mouseClick(button->Widget(), Qt::LeftButton);
    // Still the two lines from the file; FormCreate would have added a third.
    EXPECT_EQ(Child<TMemo>(*f, "Memo1")->Lines().Count(), 2);
    EXPECT_TRUE(scripted->Calls().empty());
    delete f;
    Settle();
}

// A form whose OnCreate opens the same form again: the chain stops at a
// fixed depth, where the innermost OnCreate ends with the message (shown, as
// an event's error is). The forms of the chain are open, as any script's
// forms are; once they are freed, the next chain starts afresh.
TEST(ScriptForms, AFormOpeningItselfStopsAtAFixedDepthWithAMessage)
{
    TFormFiles files;
    TFormWriter w;
    w.BeginComponent("TForm1", "Form1");
    w.Property("OnCreate");
    w.Ident("FormCreate");
    w.EndProperties();
    w.EndComponent();
    const std::string form = files.Write("Again.dfm", w.Resource());
    // The form's own path goes into the script as a quoted literal, so each OnCreate opens the
    // file it came from.
    files.Write("Again.pas", "procedure TForm1.FormCreate(Sender: TObject);\nbegin\n  RunForm('" + form +
                                 "');\nend;\nbegin\nend.\n");
    auto* scripted = new TScriptedDialogs;
    TDialogsOverride use{std::unique_ptr<TDialogs>(scripted)};
    TComponent& application = ApplicationObject();
    // Open forms are components of the application object, so the difference in its count is the
    // number of forms the chain left open.
    const int32_t before = application.ComponentCount();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        // The calling macro ends without a failure, because the error is shown at the event where
        // it arose and is not passed up the chain.
        EXPECT_EQ(FailureOf("begin RunForm('" + form + "') end."), "");
        ASSERT_EQ(scripted->Calls().size(), size_t(run + 1));
        const std::string& shown = scripted->Calls().back().Text;
        EXPECT_NE(shown.find("RunForm nested more than 16 deep"), std::string::npos) << shown;
        EXPECT_NE(shown.find("Again.dfm"), std::string::npos) << shown;
        // The first sixteen RunForm calls each open a form. The seventeenth, made in the sixteenth
        // form's OnCreate, is refused before it adds one.
        EXPECT_EQ(application.ComponentCount(), before + 16);
        // Each deletion takes the component off the application's list, so the loop ends. Working
        // from the end leaves whatever was there before the run untouched.
        while (application.ComponentCount() > before)
            delete application.Components(application.ComponentCount() - 1);
        Settle();
    }
}

// A component publishing an event of a type the bridge does not know.
class TOddComponent : public TComponent, public TEventHost {
public:
    // The second string, the type name, is what the bridge goes by, so an invented one is enough
    // to make the event unknown.
    explicit TOddComponent(TComponent* owner) : TComponent(owner) { Publish("OnOdd", "TOddEvent"); }
};

TEST(ScriptForms, AnEventOfAnUnknownTypeStaysUnassigned)
{
    TForm form(nullptr);
    auto* odd = new TOddComponent(&form);
    MethodNameHolders() = {"OddHandler"};
    // Holder counts from 1 into MethodNameHolders, so 1 stands for OddHandler. The slot starts out
    // assigned, and the check for 0 below shows that hooking cleared it.
    odd->Event("OnOdd")->Holder = 1;
    HookScriptEvents(*odd, form);
    EXPECT_EQ(odd->Event("OnOdd")->Holder, 0);
    EXPECT_FALSE(odd->Event("OnOdd")->Handler);
    EXPECT_EQ(form.ComponentCount(), 1); // no bridge made
    MethodNameHolders().clear();
}

TEST(ScriptForms, InstanceSuffixes)
{
    // A suffix is an underscore with digits up to the end of the name. "Form1_x" and "Form_"
    // therefore stay whole, and "My_Form_12" loses its last part and keeps the inner underscore.
    const std::pair<const char*, const char*> cases[] = {
        {"Form1_2", "Form1"}, {"Form1_x", "Form1_x"}, {"Form1", "Form1"}, {"My_Form_12", "My_Form"}, {"Form_", "Form_"}};
    for (const auto& [in, out] : cases)
        EXPECT_EQ(StripInstanceSuffix(in), out) << in;
}

// ---- the reader ----------------------------------------------------------------------------

std::string EveryKindForm()
{
    // The Unknown properties are there to be read past. A value taken with the wrong length would
    // shift everything behind it, so the color, font and child controls checked by the test also
    // prove the lengths of the kinds before them.
    TFormWriter w;
    w.BeginComponent("TForm1", "Form1");
    w.Property("Caption");
    w.WString(u"Wide \u00e9");
    w.Property("Tag");
    // The whole numbers are chosen by size: -5 fits in 8 bits, -3000 needs 16, 70000 needs 32 and
    // 2^40 needs 64.
    w.Int(70000);
    w.Property("Unknown8");
    w.Int(-5);
    w.Property("Unknown16");
    w.Int(-3000);
    w.Property("Unknown64");
    w.Int(int64_t(1) << 40);
    w.Property("UnknownReal");
    w.Double(2.5);
    w.Property("UnknownBinary");
    // The length is given because the data starts with a zero byte, where a plain C string would
    // end at once.
    w.Binary(std::string("\0\1\2", 3));
    w.Property("UnknownSet");
    w.Set({"a", "b"});
    w.Property("UnknownNil");
    w.Byte(vaNil);
    w.Property("UnknownSingle");
    w.Byte(vaSingle);
    // Kinds of fixed size carry no length in the stream, so the raw bytes must match the kind
    // exactly: four for a single, eight for a currency or a date.
    w.Raw(std::string("\0\0\x80\x3f", 4));
    w.Property("UnknownCurrency");
    w.Byte(vaCurrency);
    w.Raw(std::string("\x10\x27\0\0\0\0\0\0", 8));
    w.Property("UnknownDate");
    w.Byte(vaDate);
    w.Raw(std::string(8, '\0'));
    w.Property("UnknownUtf8");
    w.Byte(vaUTF8String);
    // This kind has a four-byte length, lowest byte first, ahead of its two characters.
    w.Raw(std::string("\2\0\0\0ok", 6));
    w.Property("UnknownCollection");
    w.Byte(vaCollection);
    // A collection item opens with vaList and closes with EndProperties; the vaNull after it ends
    // the collection. Width 3 therefore belongs to the item, and the form's own properties go on
    // only with Color.
    w.Byte(vaList);
    w.Property("Width");
    w.Int(3);
    w.EndProperties();
    w.Byte(vaNull);
    w.Property("Color");
    w.Ident("clRed");
    w.Property("Font.Style");
    w.Set({"fsBold", "fsItalic"});
    w.EndProperties();
    w.BeginComponent("TCheckBox", "Check1");
    w.Property("Checked");
    w.Bool(true);
    w.Property("Caption");
    // Too long for a one-byte length, which ends at 255.
    w.String(std::string(300, 'c')); // a long string
    w.EndProperties();
    w.EndComponent();
    w.BeginComponent("TPanel", "Panel1");
    w.Property("Align");
    w.Ident("alTop");
    w.Property("Height");
    w.Int(40);
    w.EndProperties();
    w.BeginComponent("TShape", "Shape1");
    w.Property("Shape");
    w.Ident("stCircle");
    w.Property("Brush.Color");
    w.Ident("clBlue");
    w.EndProperties();
    w.EndComponent();
    w.EndComponent();
    w.EndComponent();
    return w.Resource();
}

TEST(FormFiles, EveryValueKindIsReadAndKnownPropertiesAreSet)
{
    const std::string bytes = EveryKindForm();
    TForm form(nullptr);
    // Reading and building are separate steps: the bytes are turned into a description first, then
    // applied to a form that already exists. Neither a file nor a macro is involved.
    BuildForm(ReadFormResource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()), form);
    EXPECT_EQ(form.Text(), "Wide \u00e9");
    EXPECT_EQ(form.Tag, 70000);
    // Colors keep red in the lowest byte and blue in the third, so clRed is 255 and clBlue,
    // checked below, is 255 * 65536 = 16711680.
    EXPECT_EQ(form.Color(), 255);
    // A set becomes bits by position: fsBold is 1 and fsItalic is 2, together 3.
    EXPECT_EQ(form.Font().Style, 3);
    auto* check = Child<TCheckBox>(form, "Check1");
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->Checked());
    EXPECT_EQ(check->Text().size(), 300u);
    EXPECT_EQ(check->Parent(), &form);
    auto* shape = Child<TShape>(form, "Shape1");
    ASSERT_NE(shape, nullptr);
    // The shape is found by name from the form although it sits inside the panel: lookup goes by
    // the form, while Parent follows the nesting in the file.
    EXPECT_EQ(shape->Parent(), Child<TPanel>(form, "Panel1"));
    EXPECT_EQ(shape->Shape(), 5);
    EXPECT_EQ(shape->Brush().Color, 16711680);
    EXPECT_EQ(Child<TPanel>(form, "Panel1")->Align(), alTop);
}

TEST(FormFiles, DamageIsAClearErrorAndNothingIsShown)
{
    const std::string good = EveryKindForm();
    // Cut at every byte.
    for (size_t n = 0; n < good.size(); ++n) {
        // The cuts run from no bytes at all to one byte short of the whole. Just EFormFileError is
        // caught, so any other kind of exception fails the test.
        try {
            ReadFormResource(reinterpret_cast<const uint8_t*>(good.data()), n);
            ADD_FAILURE() << "a form cut at " << n << " was read";
        } catch (const EFormFileError&) {
        }
    }
    // Gives the error's message, or empty text if the bytes were read, in which none of the
    // searches below would find their words.
    auto fails = [](const std::string& bytes) -> std::string {
        try {
            ReadFormResource(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        } catch (const EClassError& e) {
            return e.what();
        }
        return {};
    };
    // A length of 2^31.
    TFormWriter huge;
    huge.BeginComponent("TForm1", "Form1");
    huge.Property("Caption");
    huge.Byte(vaLString);
    // The length is 0x80000000 with three bytes behind it. Held in a signed 32-bit number it would
    // be negative and pass a plain "greater than what is left" check.
    huge.Raw(std::string("\0\0\0\x80", 4));
    huge.Raw("abc");
    EXPECT_NE(fails(huge.Resource()).find("runs past the end"), std::string::npos);
    // Components nested 10,000 deep, and lists as deep.
    TFormWriter deep;
    for (int i = 0; i < 10000; ++i) {
        // No EndComponent follows, so the bytes are also cut short. The message about nesting has
        // to come first, which shows that the depth is checked on the way down and not after the
        // stack has been used up.
        deep.BeginComponent("TPanel", "");
        deep.EndProperties();
    }
    EXPECT_NE(fails(deep.Resource()).find("nested"), std::string::npos);
    TFormWriter lists;
    lists.BeginComponent("TForm1", "Form1");
    lists.Property("Deep");
    for (int i = 0; i < 10000; ++i)
        lists.Byte(vaList);
    EXPECT_NE(fails(lists.Resource()).find("nested"), std::string::npos);
    EXPECT_NE(fails("not a form").find("Invalid stream format"), std::string::npos);

    // An unregistered class, and a cut file: RunScriptForm fails and leaves no form.
    TFormFiles files;
    TFormWriter unknown;
    unknown.BeginComponent("TForm1", "Form1");
    unknown.EndProperties();
    unknown.BeginComponent("TFancyGrid", "Grid1");
    unknown.EndProperties();
    unknown.EndComponent();
    unknown.EndComponent();
    const int32_t before = ApplicationObject().ComponentCount();
    // The first file is well formed and fails on its class name alone; the second breaks off
    // halfway. Both use the same path, the later overwriting the earlier.
    for (const std::string& bytes : {unknown.Resource(), good.substr(0, good.size() / 2)}) {
        const std::string path = files.Write("Broken.dfm", bytes);
        try {
            RunScriptForm(path);
            ADD_FAILURE() << "a broken form opened";
        } catch (const EClassError& e) {
            if (bytes == unknown.Resource())
                EXPECT_STREQ(e.what(), "Class TFancyGrid not found");
        }
        Settle();
        // The form is under construction when the failure comes, so an equal count means that
        // whatever had been made was freed again.
        EXPECT_EQ(ApplicationObject().ComponentCount(), before);
        // Looks for a visible form window without a title, the trace a half-built form would
        // leave. Hidden windows and windows of other kinds are passed over.
        for (QWidget* w : QApplication::topLevelWidgets())
            EXPECT_FALSE(w->isVisible() && w->windowTitle().isEmpty() && dynamic_cast<TFormWidget*>(w));
    }
}

} // namespace

namespace {

QString Artifacts()
{
    // Taken from the program's own folder, so the pictures land in the same place whatever the
    // working directory is. mkpath makes missing parents and accepts a folder that is already
    // there.
    const QString folder = QCoreApplication::applicationDirPath() + "/../../test-artifacts";
    QDir().mkpath(folder);
    return folder;
}

int DarkPixels(const QImage& image, const QRect& area)
{
    int n = 0;
    // Clipped first, because reading a pixel outside the image is invalid. An area wholly outside
    // becomes an empty rectangle, the loops do not run and the count is 0. QRect's bottom and
    // right are inside the rectangle, hence the <= in the loops.
    const QRect r = area.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); ++y)
        for (int x = r.left(); x <= r.right(); ++x)
            n += qGray(image.pixel(x, y)) < 128;
    return n;
}

// The sample form as a user sees it, drawn and read back; kept as a picture.
TEST(ScriptForms, TheFormIsDrawnWithItsControls)
{
    TFormFiles files;
    const std::string form = files.Write("Shown.dfm", SampleForm());
    files.Write("Shown.pas", SampleScript);
    TCustomForm* f = RunScriptForm(form);
    // The window has to be on screen, and its pending events handled, before its picture means
    // anything.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(f->Widget()));
    QApplication::processEvents();
    const QImage image = f->Widget()->grab().toImage();
    image.save(Artifacts() + "/script-form.png");
    // The button's caption and the memo's lines are ink on the form.
    EXPECT_GT(DarkPixels(image, Child<TButton>(*f, "Button1")->Widget()->geometry()), 10);
    // geometry() is relative to the parent, so for controls placed directly on the form it matches
    // the coordinates of the grabbed picture.
    EXPECT_GT(DarkPixels(image, Child<TMemo>(*f, "Memo1")->Widget()->geometry()), 10);
    delete f;
    Settle();
}

} // namespace

namespace {

// A component publishing one event of each type the bridge takes.
class TEveryEvent : public TComponent, public TEventHost {
public:
    explicit TEveryEvent(TComponent* owner) : TComponent(owner)
    {
        // Each event is called "On" plus its full type name, such as OnTCloseEvent, so the tests
        // below can name a type by its event.
        for (const char* type : {"TCloseEvent", "TCloseQueryEvent", "TDragOverEvent", "TStartDragEvent",
                                 "TKeyPressEvent", "TKeyEvent", "TMouseEvent", "TMouseMoveEvent", "TQRFilterEvent",
                                 "THelpEvent", "TQRLabelOnPrintEvent", "TNotifyEvent"})
            Publish(std::string("On") + type, type);
    }
};

// Each event type's arguments reach the handler's parameters, and what the
// handler writes back comes out, converted as the event takes it.
TEST(ScriptForms, EveryEventTypeHandsItsArgumentsInAndBack)
{
    auto* scripted = new TScriptedDialogs;
    TDialogsOverride use{std::unique_ptr<TDialogs>(scripted)};
    TForm root(nullptr);
    // Handlers are looked up under the form's name with a T in front, so this name leads to the
    // TForm1 procedures in the script.
    root.SetName("Form1");
    auto* source = new TEveryEvent(&root);
    source->SetName("Source");
    auto* comp = new TMacroComp(&root);
    comp->Script().SetText(R"(var Seen: String;
procedure TForm1.Close(Sender: TObject; var Action: Byte);
begin Seen := IntToStr(Action); Action := caFree; end;
procedure TForm1.CloseQuery(Sender: TObject; var CanClose: Boolean);
begin CanClose := False; end;
procedure TForm1.DragOver(Sender, Source: TObject; X, Y: Integer; State: ShortInt; var Accept: Boolean);
begin Seen := IntToStr(X) + ',' + IntToStr(Y) + ',' + IntToStr(State); Accept := True; end;
procedure TForm1.StartDrag(Sender: TObject; var DragObject: TObject);
begin DragObject := Sender; end;
procedure TForm1.KeyPress(Sender: TObject; var Key: Char);
begin Key := 'zz'; end;
procedure TForm1.KeyDown(Sender: TObject; var Key: Word; Shift: Byte);
begin Seen := IntToStr(Key) + '/' + IntToStr(Shift); Key := 0; end;
procedure TForm1.MouseDown(Sender: TObject; Button, Shift: Byte; X, Y: Integer);
begin Seen := IntToStr(Button) + '/' + IntToStr(Shift) + '/' + IntToStr(X) + '/' + IntToStr(Y); end;
procedure TForm1.MouseMove(Sender: TObject; Shift: Byte; X, Y: Integer);
begin Seen := IntToStr(X + Y); end;
procedure TForm1.Filter(Unused: TObject; var PrintRecord: Boolean);
begin PrintRecord := False; end;
procedure TForm1.Help(Unused: TObject; Command: Word; Data: Integer; var CallHelp: Boolean);
begin Seen := IntToStr(Command) + ':' + IntToStr(Data); CallHelp := False; end;
procedure TForm1.LabelPrint(Sender: TObject; var Value: String);
begin Value := Value + '!'; end;
procedure TForm1.Notify(Sender: TComponent);
begin Seen := Sender.Name; end;
begin
end.
)");
    comp->Prepare({}, nullptr);
    // The runner is there after Prepare, and its flags have to be set before Run. The names must
    // outlast the run, since seen() looks one up afterwards.
    comp->Runner()->KeepNames = true;
    comp->Runner()->LoadOnly = true;
    comp->Run();
    // In the order in which TEveryEvent publishes its types. The loop below numbers the slots in
    // turn from 1, so a handler out of place would be tied to another type's event.
    const char* handlers[] = {"Close", "CloseQuery", "DragOver", "StartDrag", "KeyPress", "KeyDown",
                              "MouseDown", "MouseMove", "Filter", "Help", "LabelPrint", "Notify"};
    MethodNameHolders().assign(std::begin(handlers), std::end(handlers));
    int n = 0;
    for (auto& [name, slot] : source->Events())
        slot.Holder = ++n;
    HookScriptEvents(*source, root);
    // The list can go before any event fires, because hooking has already taken the names it
    // needs.
    MethodNameHolders().clear();
    auto seen = [&] {
        // The table holds names in upper case, so the script's Seen is asked for as SEEN. The
        // item's value is the number of the variable's slot in the program.
        const TIdentListItem* item = comp->Runner()->Names().Find("SEEN");
        return comp->Runner()->Program()->Slot(item->Value).AsString();
    };
    using K = TScriptKind;
    // The arguments come in by value; Fire writes the handler's changes into this copy, which is
    // then returned. The sender is passed separately, so index 0 is the first parameter after
    // Sender.
    auto fire = [&](const char* event, TEventArgs args) {
        EXPECT_TRUE(source->Fire(event, source, args)) << event;
        return args;
    };
    TEventArgs a = fire("OnTCloseEvent", {ScriptValue::Int(K::Byte, 1)});
    EXPECT_EQ(seen(), "1");
    // The handler saw the 1 that was passed in and set caFree, which comes back as 2.
    EXPECT_EQ(a[0].AsInteger(), 2);
    EXPECT_FALSE(fire("OnTCloseQueryEvent", {ScriptValue(true)})[0].AsBoolean());
    a = fire("OnTDragOverEvent", {ObjectToVariant(0), ScriptValue(3), ScriptValue(4), ScriptValue::Int(K::ShortInt, 1),
                                  ScriptValue(false)});
    EXPECT_EQ(seen(), "3,4,1");
    // Index 4 is Accept, after Source, X, Y and State.
    EXPECT_TRUE(a[4].AsBoolean());
    // The object goes in as handle 0, meaning none, and comes back as the sender the handler
    // assigned.
    EXPECT_EQ(VariantToObjectId(fire("OnTStartDragEvent", {ObjectToVariant(0)})[0]), source->Handle());
    EXPECT_EQ(fire("OnTKeyPressEvent", {ScriptValue(std::string("a"))})[0].AsString(), "z"); // the first character
    a = fire("OnTKeyEvent", {ScriptValue::Int(K::Word, 65), ScriptValue::Int(K::Byte, 4)});
    EXPECT_EQ(seen(), "65/4");
    EXPECT_EQ(a[0].AsInteger(), 0);
    fire("OnTMouseEvent", {ScriptValue::Int(K::Byte, 1), ScriptValue::Int(K::Byte, 16), ScriptValue(7), ScriptValue(9)});
    EXPECT_EQ(seen(), "1/16/7/9");
    fire("OnTMouseMoveEvent", {ScriptValue::Int(K::Byte, 0), ScriptValue(2), ScriptValue(5)});
    EXPECT_EQ(seen(), "7");
    // Filter and Help call their first parameter Unused, and still no message is expected at the
    // end: unlike a click handler, these types are not asked for a Sender.
    EXPECT_FALSE(fire("OnTQRFilterEvent", {ScriptValue(true)})[0].AsBoolean());
    a = fire("OnTHelpEvent", {ScriptValue::Int(K::Word, 3), ScriptValue(44), ScriptValue(true)});
    EXPECT_EQ(seen(), "3:44");
    EXPECT_FALSE(a[2].AsBoolean());
    EXPECT_EQ(fire("OnTQRLabelOnPrintEvent", {ScriptValue(std::string("v"))})[0].AsString(), "v!");
    fire("OnTNotifyEvent", {});
    EXPECT_EQ(seen(), "Source");
    EXPECT_TRUE(scripted->Calls().empty()) << scripted->Calls()[0].Text;
}

TEST(MacroForms, ScreenAndApplication)
{
    TForm form(&ApplicationObject());
    form.SetName("ScreenProbe");
    // A lower bound, as other tests in the same process may have left forms open.
    EXPECT_GE(Eval("Screen.FormCount").AsInteger(), 1);
    // Forms are counted from 0, so the index FormCount is one past the last.
    EXPECT_NE(EvalFailure("Screen.Forms[Screen.FormCount]").find("List index out of bounds"), std::string::npos);
    EXPECT_EQ(RunForResult("var F: TForm; begin F := Screen.Forms[Screen.FormCount - 1]; Result := F.ClassName end.")
                  .AsString(),
              "TForm");
    const std::string exe = Eval("Application.ExeName").AsString();
    EXPECT_NE(exe.find("test_macro"), std::string::npos) << exe;
    EXPECT_EQ(exe.front(), '/');
    EXPECT_EQ(RunForResult("begin Application.Title := 'T'; Result := Application.Title end.").AsString(), "T");
    RunForResult("begin Screen.Cursor := crHourglass end.");
    ASSERT_TRUE(QApplication::overrideCursor());
    EXPECT_EQ(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    RunForResult("begin Screen.Cursor := crDefault end.");
    // crDefault has to remove Qt's override cursor, not set an arrow: an override of any shape
    // would hide the cursors the controls choose for themselves.
    EXPECT_FALSE(QApplication::overrideCursor());
    // A window of the program's own is a form on the screen, not the macro's to free.
    QWidget own;
    own.setWindowTitle("The program's own");
    own.show();
    const std::string listed = RunForResult(
        "var F: TForm; I: Integer; begin Result := ''; for I := 0 to Screen.FormCount - 1 do begin "
        "F := Screen.Forms[I]; Result := Result + F.Caption + ';' end end.").AsString();
    EXPECT_NE(listed.find("The program's own;"), std::string::npos) << listed;
    // The last entry is now the window just shown. It lives on this test's stack, so a Free that
    // went through would destroy an object that was never allocated on the heap.
    EXPECT_NE(FailureOf("var F: TForm; begin F := Screen.Forms[Screen.FormCount - 1]; F.Free end.").find("belongs to the program"),
              std::string::npos);
    EXPECT_TRUE(own.isVisible());
}

// Handlers run in the context their form was opened in (the drawing macros act on).
TEST(ScriptForms, HandlersRunInTheContextTheFormWasOpenedIn)
{
    int entered = 0, left = 0, captured = 0;
    // There are two stages. The outer function runs once as a form opens and captures the context;
    // the one it returns runs around each handler. Its result is a token: a shared_ptr calls its
    // deleter even for a null pointer, so dropping the token counts as leaving.
    SetScriptFormContext([&]() -> TFormContextEnter {
        ++captured;
        return [&]() -> std::shared_ptr<void> {
            ++entered;
            return std::shared_ptr<void>(nullptr, [&](void*) { ++left; });
        };
    });
    TFormFiles files;
    const std::string form = files.Write("Context.dfm", SampleForm());
    files.Write("Context.pas", SampleScript);
    TCustomForm* f = RunScriptForm(form);
    // Taken away before the click, so the form has to rely on what it captured when it was opened.
    SetScriptFormContext(nullptr);
    EXPECT_EQ(captured, 1);
    EXPECT_EQ(entered, 1); // OnCreate
    QTest::mouseClick(Child<TButton>(*f, "Button1")->Widget(), Qt::LeftButton);
    EXPECT_EQ(entered, 2);
    // Equal to the entries: each handler's context was left again when the handler ended.
    EXPECT_EQ(left, 2);
    delete f;
    Settle();
}

} // namespace
