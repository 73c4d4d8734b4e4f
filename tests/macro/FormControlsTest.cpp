// Controls, forms and dialogs as macros see them: member names, value
// kinds, modal shows and the message dialog's buttons, with real widgets.
#include "MacroLibTestSupport.h"

#include "macro/ControlClasses.h"
#include "support/ScriptedDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

using namespace orvane;
using namespace orvane::test;

namespace {

// Runs Source with a form that owns the named controls (Self is the form).
struct TFormRun {
    // Declared before comp, whose initializer takes the form's address; members are built in
    // declaration order.
    TForm form{nullptr};
    // There is no delete here: the macro component takes the form as owner and counts among its
    // components, so a form with nothing else on it reports a ComponentCount of 1.
    TMacroComp* comp = new TMacroComp(&form);

    ScriptValue Run(const std::string& source)
    {
        // Cleared before each run, so a value left by an earlier script cannot carry over into
        // this one.
        MacroResult() = ScriptValue();
        comp->Script().SetText(source);
        return comp->Evaluate();
    }
    // Returns the exception's message, or an empty string when the script ran through. Tests that
    // only need a failure compare with "", the others search the message for the expected words.
    std::string Failure(const std::string& source)
    {
        try {
            Run(source);
        } catch (const std::exception& e) {
            return e.what();
        }
        return {};
    }
};

TEST(MacroControls, CaptionAndTextFollowTheClassWalk)
{
    TFormRun f;
    auto* label = new TLabel(&f.form);
    label->SetName("L");
    label->SetParent(&f.form);
    auto* edit = new TEdit(&f.form);
    edit->SetName("E");
    edit->SetParent(&f.form);
    EXPECT_EQ(f.Run("begin L.Caption := 'x'; Result := L.Caption end.").AsString(), "x");
    EXPECT_EQ(label->Text(), "x");
    // Caption works on a label, yet Text and HelpContext must both fail, so each property is
    // looked up for the control's own class.
    EXPECT_NE(f.Failure("begin L.Text := 'x' end."), "");
    EXPECT_NE(f.Failure("begin Result := L.HelpContext end."), "");
    // An edit answers to both names: what is written through Text is read back through Caption.
    EXPECT_EQ(f.Run("begin E.Text := 'abc'; Result := E.Caption end.").AsString(), "abc");
    // Cursor constants can be negative, here -11, so the value has to come back in a signed kind.
    const ScriptValue cursor = f.Run("begin E.Cursor := crHourglass; Result := E.Cursor end.");
    EXPECT_EQ(cursor.Kind(), TScriptKind::SmallInt);
    EXPECT_EQ(cursor.AsInteger(), -11);
    // This alignment stays in force after the script ends; the size checks further down depend on
    // it.
    const ScriptValue align = f.Run("begin E.Align := alClient; Result := E.Align end.");
    EXPECT_EQ(align.Kind(), TScriptKind::Byte);
    EXPECT_EQ(align.AsInteger(), 5);
    EXPECT_EQ(f.Run("begin Result := E.TabOrder end.").Kind(), TScriptKind::SmallInt);
    // Aligned to the client: the edit fills the form.
    f.form.SetBounds(0, 0, 300, 200);
    EXPECT_EQ(edit->Width(), 300);
    EXPECT_EQ(edit->Height(), 200);
    // Messages are not sent anywhere: 0.
    EXPECT_EQ(f.Run("begin Result := E.Perform(12, 0, 0) end.").AsInteger(), 0);
}

TEST(MacroControls, PasswordCharTakesTheFirstCharacterAndNothingForEmptyText)
{
    TFormRun f;
    auto* edit = new TEdit(&f.form);
    edit->SetName("E");
    // The assign text is pasted into the script as it stands, quotes included: '#x' is a string of
    // two characters, while #0 without quotes is the character with code zero. The expected read
    // is built as std::string(1, '\0') because a plain "\0" literal would convert to an empty
    // string.
    struct TCase {
        const char* assign;
        std::string read;
        QLineEdit::EchoMode echo;
    } cases[] = {
        {"'*'", "*", QLineEdit::Password},
        {"'#x'", "#", QLineEdit::Password},
        {"#0", std::string(1, '\0'), QLineEdit::Normal},
        {"''", std::string(1, '\0'), QLineEdit::Normal},
    };
    // All cases share one edit, so the order counts: #0 follows a case that left the echo mode at
    // Password and must bring it back to Normal.
    for (const TCase& c : cases) {
        const ScriptValue v = f.Run(std::string("begin E.PasswordChar := ") + c.assign + "; Result := E.PasswordChar end.");
        EXPECT_EQ(v.AsString(), c.read) << c.assign;
        EXPECT_EQ(edit->Line()->echoMode(), c.echo) << c.assign;
    }
}

TEST(MacroControls, ConstructorsOnTheWalkAndLiveLines)
{
    TFormRun f;
    EXPECT_NE(f.Failure("var C: TCheckBox; begin C := TCheckBox.Create(Self) end.").find("Unknown identifier"),
              std::string::npos);
    EXPECT_NE(f.Failure("var C: TComboBox; begin C := TComboBox.Create(Self) end.").find("Unknown identifier"),
              std::string::npos);
    const ScriptValue list = f.Run("var L: TListBox; begin L := TListBox.Create(Self); Result := L end.");
    // The script hands back an object id, which is resolved to the live object after the run has
    // ended.
    EXPECT_EQ(ObjectOfId(VariantToObjectId(list))->ClassName(), "TListBox");
    auto* memo = new TMemo(&f.form);
    memo->SetName("M");
    // S refers to the memo's own lines, so adding to it changes M.Text. Text ends each line with
    // CR LF, the last one too, while the widget holds "x\ny" without a final break.
    EXPECT_EQ(f.Run("var S: TStrings; begin S := M.Lines; S.Add('x'); S.Add('y'); Result := M.Text end.").AsString(),
              "x\r\ny\r\n");
    EXPECT_EQ(memo->Edit()->toPlainText().toStdString(), "x\ny");
    // The user's typing reaches the list.
    memo->Edit()->setPlainText("a\nb\nc");
    EXPECT_EQ(f.Run("var S: TStrings; begin S := M.Lines; Result := S.Count end.").AsInteger(), 3);
    // Created from C++, since the script has no constructor for this class.
    auto* check = new TCheckBox(&f.form);
    check->SetName("C");
    EXPECT_EQ(f.Run("begin C.Checked := True; Result := C.State = cbChecked end.").AsBoolean(), true);
    auto* shape = new TShape(&f.form);
    shape->SetName("S");
    const ScriptValue st = f.Run("begin S.Shape := stCircle; Result := S.Shape end.");
    EXPECT_EQ(st.Kind(), TScriptKind::Byte);
    EXPECT_EQ(st.AsInteger(), 5);
    EXPECT_EQ(f.Run("var P: TPanel; begin P := TPanel.Create(Self); Result := P.ClassName end.").AsString(), "TPanel");
    auto* timer = new TTimer(&f.form);
    timer->SetName("T");
    const ScriptValue interval = f.Run("begin T.Interval := 500; Result := T.Interval end.");
    EXPECT_EQ(interval.Kind(), TScriptKind::LongWord);
    EXPECT_EQ(timer->Interval(), 500u);
}

TEST(MacroControls, NotebookPagesAreCopiedAndSelectedByName)
{
    TFormRun f;
    auto* book = new TNotebook(&f.form);
    book->SetName("N");
    // Assigning Pages copies the list: 'Three' is added to L afterwards and must not reach the
    // notebook, which keeps 2 pages. PageIndex counts from zero, so selecting 'Two' gives 1.
    const ScriptValue index = f.Run(
        "var L: TStringList; begin L := TStringList.Create; L.Add('One'); L.Add('Two'); N.Pages := L; "
        "L.Add('Three'); N.ActivePage := 'Two'; Result := N.PageIndex; L.Free end.");
    EXPECT_EQ(index.AsInteger(), 1);
    EXPECT_EQ(book->Pages().Count(), 2);
}

TEST(MacroControls, AWindowedControlFreesWhatItShows)
{
    TFormRun f;
    auto* panel = new TPanel(&f.form);
    auto* button = new TButton(&f.form);
    // The form owns the button but the panel is its parent, which tells the two relations apart
    // when the panel is deleted.
    button->SetParent(panel);
    // The handle is taken beforehand because the button pointer may not be used once the panel is
    // gone.
    const THandle id = button->Handle();
    EXPECT_EQ(panel->ControlCount(), 1);
    delete panel;
    EXPECT_EQ(HandleRegistry::Find<TPersistent>(id), nullptr);
    EXPECT_EQ(f.form.ComponentCount(), 1); // the macro component alone
}

TEST(MacroForms, ShowModalEndsWithTheCloseBoxOrAButtonsResult)
{
    TFormRun f;
    // The close box: mrCancel (2).
    QTimer::singleShot(50, [] {
        // ShowModal holds up the script until the form closes, so the user's action is queued
        // first and runs from the event loop. The window is found by its title.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "modal")
                w->close();
    });
    EXPECT_EQ(f.Run("var F: TForm; begin F := TForm.Create(Application); F.Caption := 'modal'; "
                    "Result := F.ShowModal; F.Free end.")
                  .AsInteger(),
              2);
    // A button with a modal result, clicked by the user.
    QTimer::singleShot(50, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->isVisible() && w->windowTitle() == "modal2")
                if (auto* b = w->findChild<QPushButton*>())
                    QTest::mouseClick(b, Qt::LeftButton);
    });
    // Setting Parent puts the button inside the form's widget, where findChild can reach it. The
    // click ends ShowModal with the button's ModalResult, mrOk, which is 1.
    const ScriptValue r = f.Run(
        "var F: TForm; B: TButton; begin F := TForm.Create(Application); F.Caption := 'modal2'; "
        "B := TButton.Create(F); B.Parent := F; B.ModalResult := mrOk; "
        "Result := F.ShowModal; F.Free end.");
    EXPECT_EQ(r.Kind(), TScriptKind::Integer);
    EXPECT_EQ(r.AsInteger(), 1);
}

TEST(MacroDialogs, MessageDlgButtonSetsAndResults)
{
    auto* scripted = new TScriptedDialogs;
    // The override owns the scripted dialogs; the raw pointer stays only for setting answers and
    // reading calls.
    TDialogsOverride use{std::unique_ptr<TDialogs>(scripted)};
    // Each button value n sets bit n of the mask: mbYes, mbNo and mbCancel are 0, 1 and 3, giving
    // 0b1011. Values outside 0 to 15 set nothing, so [-1, 16, 300] gives 0.
    struct TCase {
        std::string buttons;
        uint32_t mask;
        int answer;
        std::string compare;
        bool equal;
    } cases[] = {
        {"[mbYes, mbNo, mbCancel]", 0b1011, 6, "6", true},
        {"[mbYes, mbNo, mbCancel]", 0b1011, 7, "7", true},
        {"[mbYes, mbNo, mbCancel]", 0b1011, 2, "2", true},
        {"[mbYes, mbNo]", 0b11, 6, "mrYes", false}, // an Integer is never equal to a Byte constant
        {"[2]", 0b100, 1, "1", true},
        {"[mbOK]", 0b100, 1, "1", true},
        {"[12]", 1u << 12, 2, "2", true},
        {"[-1, 16, 300]", 0, 2, "2", true},
    };
    for (const TCase& c : cases) {
        scripted->AnswerMessage(c.answer);
        const ScriptValue r =
            RunForResult("begin Result := MessageDlg('Save?', mtConfirmation, " + c.buttons + ", 0) = " + c.compare + " end.");
        EXPECT_EQ(r.AsBoolean(), c.equal) << c.buttons;
        // An assertion, because back() on an empty call list would be undefined.
        ASSERT_FALSE(scripted->Calls().empty());
        EXPECT_EQ(scripted->Calls().back().Kind, TScriptedDialogs::dkMessageDlg);
        EXPECT_EQ(scripted->Calls().back().Flags, c.mask) << c.buttons;
    }
    // Sixty values: more than the engine's constant list once held.
    std::string many = "[";
    // The values cycle through 0 to 15, so repeats fall on bits already set and the mask ends as
    // 0xFFFF.
    for (int i = 0; i < 60; ++i)
        many += (i ? ", " : "") + std::to_string(i % 16);
    many += "]";
    scripted->AnswerMessage(1);
    EXPECT_EQ(RunForResult("begin Result := MessageDlg('x', mtInformation, " + many + ", 0) end.").AsInteger(), 1);
    EXPECT_EQ(scripted->Calls().back().Flags, 0xFFFFu);
    // The printer set-up's Execute is a statement.
    EXPECT_NE(FailureOf("var P: TPrinterSetupDialog; b: Boolean; begin b := P.Execute end.").find("Invalid procedure usage"),
              std::string::npos);
    // A cancelled InputBox returns its default text, here 'd'.
    scripted->AnswerCancel(TScriptedDialogs::dkInput);
    EXPECT_EQ(RunForResult("begin Result := InputBox('T', 'P', 'd') end.").AsString(), "d");
    scripted->AnswerText(TScriptedDialogs::dkInput, "typed");
    // InputQuery changes S in place: its old value 'a' is passed to the dialog as the starting
    // text, then replaced by the answer.
    EXPECT_EQ(RunForResult("var S: String; begin S := 'a'; InputQuery('T', 'P', S); Result := S end.").AsString(), "typed");
    EXPECT_EQ(scripted->Calls().back().Value, "a");
}

} // namespace
