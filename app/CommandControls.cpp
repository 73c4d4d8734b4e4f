// The tool bar controls of the command classes: which control each makes,
// how it is wired to its instance, and what UpdateControls pushes into it.

#include "app/Commands.h"

#include "drawing/Guard.h"
#include "platform/Dialogs.h"
#include "widgets/MenuPaint.h"
#include "widgets/ToolButtons.h"

#include <QKeyEvent>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <exception>

namespace orvane {

namespace {

// Runs a GUI entry point: what escapes is shown, never passed to the event loop.
template <typename F>
void guarded(F&& f)
{
    Guarded(std::forward<F>(f), "Orvane");
}

// The command of a still living instance, as T, or null.
template <typename T>
T* commandOf(const std::weak_ptr<TInstanceLink>& link)
{
    // Each handler holds only the weak link, so it may outlive its instance. Locking keeps the
    // link object itself alive during the test. The result is null when the link is gone, when its
    // Instance is cleared, or when the command is not a T, so callers must test it.
    auto alive = link.lock();
    if (!alive || !alive->Instance)
        return nullptr;
    return dynamic_cast<T*>(alive->Instance->Command);
}

int textWidth(const QWidget* w, const std::string& text)
{
    return w->fontMetrics().horizontalAdvance(QString::fromStdString(text));
}

// The control of Instance as T (re-used), or a new one in Bar recorded on
// it; a control of another class is released first. Fresh: whether it is new.
template <typename T>
T* controlFor(QWidget* bar, TCommandInstance* instance, bool& fresh)
{
    // The cast gives null both for no control and for one of an unrelated class, so both cases
    // fall through to the creation below. An object of a class derived from T passes and is
    // re-used.
    if (auto* existing = qobject_cast<T*>(instance->Control())) {
        fresh = false;
        // Qt hides a widget when its parent changes, so a caller that re-uses a moved control has
        // to call show() again.
        if (existing->parentWidget() != bar)
            existing->setParent(bar);
        return existing;
    }
    instance->ReleaseControl();
    fresh = true;
    auto* control = new T(bar);
    instance->SetControl(control);
    return control;
}

bool hasGlyph(const TCommandInstance* instance)
{
    return instance->Glyph && !instance->Glyph->Empty();
}

// The shortest decimal text that reads back as Value.
std::string shortestDecimal(double value)
{
    char buffer[64];
    // The output uses a point whatever the locale: 12.5 gives "12.5" and 12.0 gives "12".
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return result.ec == std::errc() ? std::string(buffer, result.ptr) : std::string();
}

} // namespace

// ---- plain, tool and toggle buttons -------------------------------------------------------

void TQuarvCommand::wireButton(TCommandButton* button, TCommandInstance* instance)
{
    // The handlers capture the link and neither the instance nor this. An event that comes after
    // the instance has gone finds no command through commandOf and does nothing.
    std::weak_ptr<TInstanceLink> link = instance->Link();
    button->OnClick = [link](TCommandButton& sender) {
        guarded([&] {
            if (auto* command = commandOf<TQuarvCommand>(link))
                ExecuteFromControl(*command, &sender);
        });
    };
    button->OnControlEnter = [link](TCommandButton& sender) {
        guarded([&] {
            if (auto* command = commandOf<TQuarvCommand>(link))
                command->FocusInstance(&sender);
        });
    };
    button->OnControlLeave = [link](TCommandButton& sender) {
        guarded([&] {
            if (auto* command = commandOf<TQuarvCommand>(link))
                command->LeaveInstance(&sender);
        });
    };
}

void TQuarvCommand::FocusInstance(QWidget* control)
{
    // Focus goes to the bar that holds the control and not to the control itself. A null control,
    // or one without a parent, changes nothing.
    if (QWidget* bar = control ? control->parentWidget() : nullptr)
        bar->setFocus(Qt::MouseFocusReason);
}

// Leaving undoes nothing: the focus that FocusInstance gave to the bar stays there.
void TQuarvCommand::LeaveInstance(QWidget*) {}

void TQuarvCommand::updateControlsEnabled()
{
    // Instances that have no control yet are skipped. They miss nothing, since the CreateControl
    // methods read Enabled when they make one.
    for (TCommandInstance* instance : Instances)
        if (QWidget* control = instance->Control())
            control->setEnabled(Enabled);
}

// Sets up the button completely on each call, so a re-used one also picks up a changed glyph,
// caption or enabled state. Only the handlers are limited to a fresh button, as a re-used one
// already has them.
QWidget* TQuarvCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    bool fresh = false;
    auto* button = controlFor<TCommandButton>(bar, instance, fresh);
    if (fresh)
        wireButton(button, instance);
    button->TextLeft = 0;
    // A command latches here only when it belongs to a group. The tool and toggle commands call
    // this method first and then turn latching on regardless.
    button->SetLatching(Group != nullptr);
    button->ButtonText.clear();
    int width = 23;
    if (hasGlyph(instance)) {
        button->ButtonGlyph = GlyphCell16(*instance->Glyph);
    } else {
        // A re-used button may still hold the glyph of an earlier call, so it is cleared before
        // the caption takes its place.
        button->ButtonGlyph = TBitmap();
        button->ButtonText = instance->Caption;
        width = textWidth(button, instance->Caption) + 8;
    }
    // A caption 40 pixels wide gives 40 + 8 = 48. One of 10 pixels gives 18 and is raised to 22,
    // so a short caption still makes a square button.
    button->resize(std::max(22, width), 22);
    button->setToolTip(QString::fromStdString(instance->Caption));
    button->setEnabled(Enabled);
    button->show();
    button->update();
    return button;
}

QWidget* TToolCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    // The cast holds because the base method returns the TCommandButton it got from controlFor.
    // The base also sets latching from Group, so the lines below must come after it.
    auto* button = static_cast<TCommandButton*>(TQuarvCommand::CreateControl(bar, instance));
    button->SetLatching(true);
    button->setChecked(Down);
    return button;
}

QWidget* TQVToggleCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    auto* button = static_cast<TCommandButton*>(TQuarvCommand::CreateControl(bar, instance));
    button->SetLatching(true);
    button->setChecked(Checked);
    // Replaces the width chosen by the base method: a toggle with a glyph becomes 22 wide, not 23.
    // The caption width is worked out the same way as there.
    const int width = hasGlyph(instance) ? 22 : textWidth(button, instance->Caption) + 8;
    button->resize(std::max(22, width), 22);
    return button;
}

// ---- colour, options and list buttons -------------------------------------------------------

QWidget* TQVColorCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    bool fresh = false;
    auto* button = controlFor<TColorCommandButton>(bar, instance, fresh);
    if (fresh)
        wireButton(button, instance);
    button->Color = Color;
    button->ButtonText.clear();
    button->TextLeft = 25;
    int width = 16;
    if (hasGlyph(instance)) {
        button->ButtonGlyph = GlyphCell16(*instance->Glyph);
        button->HasGlyph = true;
        button->TextLeft = 40;
        width = 38;
    } else {
        button->HasGlyph = false;
        // The button may be re-used from a time when the instance had a glyph, so both the flag
        // and the picture are reset.
        button->ButtonGlyph = TBitmap();
        button->ButtonText = instance->Caption;
        width = 16 + textWidth(button, instance->Caption) + 10;
    }
    // The extra 10 is added after the minimum is applied. With a glyph the width is 38 + 10 = 48;
    // a caption 40 pixels wide gives 16 + 40 + 10 = 66, then 76.
    button->resize(std::max(22, width) + 10, 22);
    button->setToolTip(QString::fromStdString(instance->Caption));
    button->setEnabled(Enabled);
    button->show();
    button->update();
    return button;
}

// Picks the glyph by position, but only if the button's own Value lies within Glyphs. With four
// glyphs and Value 1, position 2 shows Glyphs[2] and position 7 clears the picture. With Value 9
// the picture is left as it was, though Position is still stored.
void TQVOptionsCommand::ShowPosition(TOptionsCommandButton& button, uint8_t position) const
{
    button.Position = position;
    if (button.Value < Glyphs.size()) {
        if (position < Glyphs.size() && !Glyphs[position].Empty())
            button.ButtonGlyph = Glyphs[position];
        else
            button.ButtonGlyph = TBitmap();
    }
    button.update();
}

QWidget* TQVOptionsCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    // An existing options button is only moved to the new bar, and shown again because the move
    // hides it. Its Value, position, size and tool tip are not refreshed here.
    if (auto* existing = qobject_cast<TOptionsCommandButton*>(instance->Control())) {
        if (existing->parentWidget() != bar) {
            existing->setParent(bar);
            existing->show();
        }
        return existing;
    }
    bool fresh = false;
    // This point is reached only when there is no options button to re-use, so controlFor makes a
    // new one and the wiring needs no test of fresh.
    auto* button = controlFor<TOptionsCommandButton>(bar, instance, fresh);
    wireButton(button, instance);
    // Must be set before ShowPosition, which tests the button's Value to decide whether to touch
    // the glyph.
    button->Value = Value;
    ShowPosition(*button, Position);
    // The clamp bounds the width whatever GlyphWidth holds: 48 gives 64, -5 gives 16 and 5000
    // gives 1040.
    button->resize(std::clamp(GlyphWidth, 0, 1024) + 16, 22);
    button->setToolTip(QString::fromStdString(instance->Caption));
    button->setEnabled(Enabled);
    button->show();
    return button;
}

// The menu bar look needs a tag that is both set and 0. An unset property also converts to 0, so
// without the validity test every untagged bar would be taken for the first one.
QWidget* TCommandList::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    bool fresh = false;
    auto* button = controlFor<TListCommandButton>(bar, instance, fresh);
    if (fresh)
        wireButton(button, instance);
    button->TextLeft = 0;
    // On the first bar a list looks like a menu bar entry.
    button->MenuBarLook = bar && bar->property("tag").isValid() && bar->property("tag").toInt() == 0;
    int height = 22;
    int extra = 10;
    if (button->MenuBarLook) {
        height = 18;
        button->TextLeft = 4;
        extra = 0;
    }
    // The glyph is dropped in the menu bar look even if the instance has one, leaving the caption
    // alone.
    if (hasGlyph(instance) && !button->MenuBarLook) {
        button->ButtonGlyph = GlyphCell16(*instance->Glyph);
        extra += 22;
    } else {
        button->ButtonGlyph = TBitmap();
    }
    button->ButtonText = instance->Caption;
    // For a caption 40 pixels wide, the menu bar look gives 0 + 40 + 8 = 48, a plain list 10 + 40
    // + 8 = 58, and one with a glyph 32 + 40 + 8 = 80.
    button->resize(extra + textWidth(button, instance->Caption) + 8, height);
    button->setToolTip(QString::fromStdString(instance->Caption));
    button->setEnabled(Enabled);
    button->show();
    button->update();
    return button;
}

// ---- panel and command line ----------------------------------------------------------------

QWidget* TInfoCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    // An existing panel is returned untouched, without a change of bar or text. Later changes of
    // Text or Enabled reach it through UpdateControls.
    if (auto* existing = qobject_cast<TCommandPanel*>(instance->Control()))
        return existing;
    bool fresh = false;
    auto* panel = controlFor<TCommandPanel>(bar, instance, fresh);
    panel->setProperty("barTag", ID);
    // A disabled command shows an empty panel, not its text greyed. UpdateControls keeps the same
    // rule.
    panel->setText(Enabled ? QString::fromStdString(Text) : QString());
    panel->setEnabled(Enabled);
    panel->show();
    return panel;
}

void TInfoCommand::UpdateControls()
{
    TQuarvCommand::UpdateControls();
    for (TCommandInstance* instance : Instances)
        if (auto* panel = qobject_cast<TCommandPanel*>(instance->Control()))
            panel->setText(Enabled ? QString::fromStdString(Text) : QString());
}

QWidget* TEditCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    if (auto* existing = qobject_cast<TCommandEdit*>(instance->Control()))
        return existing;
    bool fresh = false;
    auto* edit = controlFor<TCommandEdit>(bar, instance, fresh);
    edit->setProperty("barTag", ID);
    std::weak_ptr<TInstanceLink> link = instance->Link();
    edit->OnKeyUp = [link](int key, const std::string& text) {
        // Only Up, Down and the two Enter keys get a code. Any other key leaves it 0 and ends
        // here, so ordinary typing does not reach KeyPressed.
        int code = 0;
        if (key == Qt::Key_Up)
            code = 38;
        else if (key == Qt::Key_Down)
            code = 40;
        else if (key == Qt::Key_Return || key == Qt::Key_Enter)
            code = 13;
        if (code == 0)
            return;
        guarded([&] {
            if (auto* command = commandOf<TEditCommand>(link))
                command->KeyPressed(code, text);
        });
    };
    edit->setText(QString::fromStdString(Text));
    edit->setEnabled(Enabled);
    edit->show();
    return edit;
}

void TEditCommand::UpdateControls()
{
    TQuarvCommand::UpdateControls();
    const QString text = QString::fromStdString(Text);
    // An edit that already shows Text is not written to, so a refresh does not disturb it.
    for (TCommandInstance* instance : Instances)
        if (auto* edit = qobject_cast<TCommandEdit*>(instance->Control()))
            if (edit->text() != text)
                edit->setText(text);
}

// ---- pickers -------------------------------------------------------------------------------

QWidget* TStyleCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    if (auto* existing = qobject_cast<TStyleCombo*>(instance->Control()))
        return existing;
    // controlFor can't be used here, as this combo's constructor takes a kind as well as the bar.
    // The same order is kept by hand: release the old control, make the new one, record it on the
    // instance.
    instance->ReleaseControl();
    auto* combo = new TStyleCombo(TStyleKind(PickerKind()), bar);
    instance->SetControl(combo);
    std::weak_ptr<TInstanceLink> link = instance->Link();
    combo->OnChange = [link](int index, const std::string&) {
        guarded([&] {
            if (auto* command = commandOf<TStyleCommand>(link))
                command->StyleChosen(index);
        });
    };
    // A Value past the end selects the last entry: 12 in a list of 10 gives index 9. An empty list
    // gives -1, which means no selection.
    combo->SetIndexQuietly(std::min<int>(Value, combo->count() - 1));
    combo->setEnabled(Enabled);
    combo->setToolTip(QString::fromStdString(instance->Caption));
    combo->show();
    return combo;
}

void TStyleCommand::UpdateControls()
{
    TQuarvCommand::UpdateControls();
    // Unlike at creation, a Value past the end of the list clears the selection here instead of
    // picking the last entry.
    for (TCommandInstance* instance : Instances)
        if (auto* combo = qobject_cast<TStyleCombo*>(instance->Control()))
            combo->SetIndexQuietly(Value < combo->count() ? int(Value) : -1);
}

void TStyleCommand::StyleChosen(int index)
{
    // Value is a single byte, so 256 would wrap to 0 and choose the wrong style. A negative index,
    // as a combo reports for no selection, is dropped as well.
    if (index < 0 || index > 255)
        return;
    Value = uint8_t(index);
    // The style is handed over before the command runs, since ExecuteTBCommand is given only the
    // ID. Without a CAD control the choice is still kept in Value and shown.
    if (TCadControl* cad = CadControl()) {
        cad->SetCurrentStyle(Value);
        cad->ExecuteTBCommand(ID);
    }
    UpdateControls();
}

QWidget* TQVFontNameCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    if (auto* existing = qobject_cast<TFontCombo*>(instance->Control()))
        return existing;
    bool fresh = false;
    auto* combo = controlFor<TFontCombo>(bar, instance, fresh);
    std::weak_ptr<TInstanceLink> link = instance->Link();
    combo->OnChange = [link](int, const std::string& text) {
        guarded([&] {
            if (auto* command = commandOf<TQVFontNameCommand>(link))
                command->FontChosen(text);
        });
    };
    // findText gives -1 for a font that is not in the list, so the combo then has no entry
    // selected.
    combo->SetIndexQuietly(combo->findText(QString::fromStdString(FontName)));
    combo->setEnabled(Enabled);
    combo->setToolTip(QString::fromStdString(instance->Caption));
    combo->show();
    return combo;
}

void TQVFontNameCommand::UpdateControls()
{
    TQuarvCommand::UpdateControls();
    for (TCommandInstance* instance : Instances)
        if (auto* combo = qobject_cast<TFontCombo*>(instance->Control()))
            combo->SetIndexQuietly(combo->findText(QString::fromStdString(FontName)));
}

// Takes the name as it comes, even one the list lacks. The closing UpdateControls brings the
// combos of the command's other instances to the same font.
void TQVFontNameCommand::FontChosen(const std::string& name)
{
    FontName = name;
    if (TCadControl* cad = CadControl()) {
        cad->SetCurrentString(name);
        cad->ExecuteTBCommand(ID);
    }
    UpdateControls();
}

QWidget* TQVTextSizeCommand::CreateControl(QWidget* bar, TCommandInstance* instance)
{
    if (auto* existing = qobject_cast<TTextSizeCombo*>(instance->Control()))
        return existing;
    bool fresh = false;
    auto* combo = controlFor<TTextSizeCombo>(bar, instance, fresh);
    std::weak_ptr<TInstanceLink> link = instance->Link();
    combo->OnChange = [link](int, const std::string& text) {
        guarded([&] {
            if (auto* command = commandOf<TQVTextSizeCommand>(link))
                command->SizeTyped(text);
        });
    };
    combo->SetTextQuietly(QString::fromStdString(shortestDecimal(TextSize)));
    combo->setEnabled(Enabled);
    combo->setToolTip(QString::fromStdString(instance->Caption));
    combo->show();
    return combo;
}

void TQVTextSizeCommand::UpdateControls()
{
    TQuarvCommand::UpdateControls();
    const std::string text = shortestDecimal(TextSize);
    for (TCommandInstance* instance : Instances)
        if (auto* combo = qobject_cast<TTextSizeCombo*>(instance->Control())) {
            // Text being typed that already means this size stays as it is
            // ("12." while typing "12.5").
            double shown = 0;
            const std::string current = combo->currentText().toStdString();
            const auto parsed = std::from_chars(current.data(), current.data() + current.size(), shown);
            // The exact comparison works because SizeTyped reads the same text with the same kind
            // of conversion. With TextSize 12.5, a shown "12.50" stays, while "13" or an empty
            // text is replaced.
            if (parsed.ec == std::errc() && shown == TextSize)
                continue;
            combo->SetTextQuietly(QString::fromStdString(text));
        }
}

// Returns whether the text was accepted as a size. Spaces at both ends are ignored, and the rest
// must be one plain number: " 12.5 " and "12." pass, while "", "12pt", "12,5" and "1e3" return
// false and leave TextSize and the drawing unchanged.
bool TQVTextSizeCommand::SizeTyped(const std::string& text)
{
    const char* begin = text.data();
    const char* end = begin + text.size();
    while (begin < end && *begin == ' ')
        ++begin;
    while (end > begin && end[-1] == ' ')
        --end;
    double value = 0;
    const auto result = std::from_chars(begin, end, value, std::chars_format::fixed);
    // from_chars stops quietly at the first character it can't use, so the end pointer has to be
    // compared to refuse "12pt". It also reads "inf" and "nan" as numbers, which the isfinite test
    // keeps out.
    if (begin == end || result.ec != std::errc() || result.ptr != end || !std::isfinite(value))
        return false;
    // Must be stored before UpdateControls, which compares the typed text with TextSize. Against
    // the old size, "12." would not match and would be overwritten while the user is still typing.
    TextSize = value;
    if (TCadControl* cad = CadControl()) {
        cad->SetCurrentValue(value);
        cad->ExecuteTBCommand(ID);
    }
    UpdateControls();
    return true;
}

} // namespace orvane
