// Labels, edits, memos, combo boxes, list boxes, scroll bars, buttons,
// check boxes, radio buttons and group boxes.
#include "macro/ControlClasses.h"

#include "macro/ControlEvents.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTextBlock>

namespace orvane {

namespace {

// Sorts a sorted list's items by their text, ignoring case, equal ones
// keeping their order.
void SortItems(TControlStrings& items)
{
    // The lines are copied out because the sort needs a plain sequence it can rearrange.
    std::vector<std::string> lines;
    for (int32_t i = 0; i < items.Count(); ++i)
        lines.push_back(items.Strings(i));
    std::stable_sort(lines.begin(), lines.end(),
                     [](const std::string& a, const std::string& b) { return AnsiCompareText(a, b) < 0; });
    // Reload calls this function and is itself the list's Push callback. Pull must therefore not
    // call Push, or the two would call each other without end.
    items.Pull(lines);
}

// Both directions use UTF-8, the encoding of script strings, so a length in a QString is not the
// byte length of the std::string.
QString Q(const std::string& s) { return QString::fromStdString(s); }
std::string S(const QString& s) { return s.toStdString(); }

std::vector<std::string> LinesOf(const QString& text)
{
    std::vector<std::string> lines;
    // Splitting an empty text would give one empty line; an empty control has none. A trailing
    // line break does count: "a" and a break give "a" and an empty line.
    if (text.isEmpty())
        return lines;
    for (const QString& l : text.split(QChar('\n')))
        lines.push_back(S(l));
    return lines;
}

// Puts breaks only between lines, with none after the last. A list of one empty line therefore
// joins to an empty text, which LinesOf reads back as no lines.
QString JoinLines(const std::vector<std::string>& lines)
{
    QStringList list;
    for (const std::string& l : lines)
        list << Q(l);
    return list.join(QChar('\n'));
}

// 1 is right, 2 is centred, and 0 or another number is left.
Qt::Alignment HorizontalOf(uint8_t a)
{
    return a == 1 ? Qt::AlignRight : a == 2 ? Qt::AlignHCenter : Qt::AlignLeft;
}

} // namespace

TGraphicControl::TGraphicControl(TComponent* owner, QWidget* widget) : TControl(owner, widget)
{
    // Without focus the widget is skipped by the Tab key and does not take the keyboard from an
    // edit when it is clicked.
    widget->setFocusPolicy(Qt::NoFocus);
}

// ---- label ---------------------------------------------------------------------------------

TCustomLabel::TCustomLabel(TComponent* owner) : TGraphicControl(owner, new QLabel(NewWidgetParent()))
{
    // By default Qt guesses whether a text is markup; a caption such as "<b>x</b>" must show as it
    // is written.
    Label()->setTextFormat(Qt::PlainText);
    Label()->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetBounds(0, 0, 65, 17);
}

// The constructor made the widget a QLabel, which is what makes the cast valid. The pointer can be
// null, so the methods test it first, as they do with the matching accessors of the other
// controls.
QLabel* TCustomLabel::Label() const { return static_cast<QLabel*>(Widget()); }

std::string TCustomLabel::Text() const { return Label() ? S(Label()->text()) : text_; }

// The text is stored before the widget is looked at, so Text still answers when there is no label.
// Passing the present autoSize_ back to SetAutoSize changes no setting but fits the bounds to the
// new text.
void TCustomLabel::SetText(const std::string& text)
{
    text_ = text;
    if (!Label())
        return;
    Label()->setText(Q(text));
    SetAutoSize(autoSize_);
}

// Qt replaces both directions at once, so the top alignment has to be given again with each
// change.
void TCustomLabel::SetAlignment(uint8_t a)
{
    alignment_ = a;
    if (Label())
        Label()->setAlignment(HorizontalOf(a) | Qt::AlignTop);
}

void TCustomLabel::SetAutoSize(bool on)
{
    autoSize_ = on;
    // A wrapped label has no single natural width, so its bounds are left to the caller. Switching
    // auto-size off keeps the last fitted size.
    if (on && Label() && !Label()->wordWrap()) {
        const QSize hint = Label()->sizeHint();
        SetBounds(Left(), Top(), hint.width(), hint.height());
    }
}

bool TCustomLabel::WordWrap() const { return Label() && Label()->wordWrap(); }

void TCustomLabel::SetWordWrap(bool on)
{
    if (Label())
        Label()->setWordWrap(on);
}

// ---- edits ---------------------------------------------------------------------------------

TCustomEdit::TCustomEdit(TComponent* owner, QWidget* widget) : TWinControl(owner, widget)
{
    // Published once for single-line edits and memos; each of them fires it from its own
    // textChanged handler.
    Publish("OnChange", "TNotifyEvent");
    SetColorValue(int32_t(0x80000005)); // the window colour, which Qt's edits show
}

TEdit::TEdit(TComponent* owner) : TCustomEdit(owner, new QLineEdit(NewWidgetParent()))
{
    SetBounds(0, 0, 121, 24);
    // The line edit is also the context object of the connection, so Qt drops the handler together
    // with the widget.
    QObject::connect(Line(), &QLineEdit::textChanged, Line(), [this](const QString& text) {
        if (charCase_ != 0) {
            const QString cased = charCase_ == 1 ? text.toUpper() : text.toLower();
            if (cased != text) {
                // Setting the cased text runs this handler again, now with nothing left to change,
                // and that inner call fires OnChange. Returning here keeps it to one event: with
                // case 1, "aB" becomes "AB" and the script hears of it once.
                Line()->setText(cased);
                return;
            }
        }
        // Qt reports texts set by code as well as typed ones, so SetText raises OnChange too when
        // the text differs.
        Fire("OnChange", this);
    });
}

QLineEdit* TEdit::Line() const { return static_cast<QLineEdit*>(Widget()); }
std::string TEdit::Text() const { return Line() ? S(Line()->text()) : std::string(); }
void TEdit::SetText(const std::string& text) { if (Line()) Line()->setText(Q(text)); }
void TEdit::Clear() { if (Line()) Line()->clear(); }
void TEdit::ClearSelection() { if (Line()) Line()->del(); }
void TEdit::CopyToClipboard() { if (Line()) Line()->copy(); }
void TEdit::CutToClipboard() { if (Line()) Line()->cut(); }
void TEdit::PasteFromClipboard() { if (Line()) Line()->paste(); }
void TEdit::SelectAll() { if (Line()) Line()->selectAll(); }
// Qt sets this flag when the user edits and clears it on setText, so a text given by code counts
// as unmodified.
bool TEdit::Modified() const { return Line() && Line()->isModified(); }
void TEdit::SetModified(bool on) { if (Line()) Line()->setModified(on); }

int32_t TEdit::SelStart() const
{
    if (!Line())
        return 0;
    // Qt gives -1 as the selection start when nothing is selected; the cursor position stands in
    // for it.
    return Line()->hasSelectedText() ? Line()->selectionStart() : Line()->cursorPosition();
}

int32_t TEdit::SelLength() const { return Line() ? int32_t(Line()->selectionLength()) : 0; }

void TEdit::SetSel(int32_t start, int32_t length)
{
    if (!Line())
        return;
    // Start is limited first because the room for Length depends on it: in a text of 5, start 3
    // and length 10 select 2 characters, and start 9 becomes 5 with length 0. Positions count
    // UTF-16 units, as Qt does.
    const int32_t size = int32_t(Line()->text().size());
    start = std::clamp(start, 0, size);
    length = std::clamp(length, 0, size - start);
    Line()->setSelection(start, length);
}

std::string TEdit::SelText() const { return Line() ? S(Line()->selectedText()) : std::string(); }
// Replaces the selection, or inserts at the cursor when there is none.
void TEdit::SetSelText(const std::string& text) { if (Line()) Line()->insert(Q(text)); }

void TEdit::SetPasswordChar(const std::string& text)
{
    // An empty text has no first character: the same as #0, none.
    passwordChar_ = (text.empty() || text[0] == '\0') ? std::string() : text;
    // The character only switches hiding on or off; the mark that is drawn comes from Qt's style.
    if (Line())
        Line()->setEchoMode(passwordChar_.empty() ? QLineEdit::Normal : QLineEdit::Password);
}

// 32767 is Qt's own default limit and is reported as 0, meaning no limit. SetMaxLength maps the
// other way, so 0 survives the round trip.
int32_t TEdit::MaxLength() const
{
    const int n = Line() ? Line()->maxLength() : 0;
    return n >= 32767 ? 0 : n;
}

// Qt cuts a text that is already longer than the new limit.
void TEdit::SetMaxLength(int32_t n)
{
    if (Line())
        Line()->setMaxLength(n <= 0 ? 32767 : n);
}

bool TEdit::ReadOnly() const { return Line() && Line()->isReadOnly(); }
// Read-only stops the user alone; SetText and SetSelText still change the text.
void TEdit::SetReadOnly(bool on) { if (Line()) Line()->setReadOnly(on); }

void TEdit::SetCharCase(uint8_t c)
{
    charCase_ = c;
    SetText(Text());
}

// 0 is no border and 1 a single one, which is also the answer without a widget.
uint8_t TEdit::BorderStyle() const { return Line() && !Line()->hasFrame() ? 0 : 1; }
void TEdit::SetBorderStyle(uint8_t s) { if (Line()) Line()->setFrame(s != 0); }

TCustomMemo::TCustomMemo(TComponent* owner) : TCustomEdit(owner, new QPlainTextEdit(NewWidgetParent()))
{
    SetBounds(0, 0, 185, 89);
    Edit()->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    // In a scroll area the viewport receives the mouse events over the text, so watching the edit
    // alone would miss them.
    WatchAlso(Edit()->viewport());
    // Carries changes of lines_ to the widget. setPlainText then raises textChanged, so a change
    // made through the list reaches the handler below just as typing does.
    lines_.Push = [this](const std::vector<std::string>& lines) {
        if (Edit())
            Edit()->setPlainText(JoinLines(lines));
    };
    QObject::connect(Edit(), &QPlainTextEdit::textChanged, Edit(), [this] {
        // The list is brought up to date before the event, so an OnChange handler reads the new
        // lines. Pull must not call Push here, or each edit would set the text again.
        lines_.Pull(LinesOf(Edit()->toPlainText()));
        Fire("OnChange", this);
    });
}

QPlainTextEdit* TCustomMemo::Edit() const { return static_cast<QPlainTextEdit*>(Widget()); }

// Reads the list, not the widget; the textChanged handler keeps the two in step.
std::string TCustomMemo::Text() const { return lines_.Text(); }
void TCustomMemo::SetText(const std::string& text) { lines_.SetText(text); }
void TCustomMemo::Clear() { lines_.Clear(); }
// textCursor returns a copy, but removing text through it edits the document itself, so it need
// not be set back.
void TCustomMemo::ClearSelection() { if (Edit()) Edit()->textCursor().removeSelectedText(); }
void TCustomMemo::CopyToClipboard() { if (Edit()) Edit()->copy(); }
void TCustomMemo::CutToClipboard() { if (Edit()) Edit()->cut(); }
void TCustomMemo::PasteFromClipboard() { if (Edit()) Edit()->paste(); }
void TCustomMemo::SelectAll() { if (Edit()) Edit()->selectAll(); }
bool TCustomMemo::Modified() const { return Edit() && Edit()->document()->isModified(); }
void TCustomMemo::SetModified(bool on) { if (Edit()) Edit()->document()->setModified(on); }
// Without a selection Qt's text cursor gives its position here, so no special case is needed as in
// TEdit.
int32_t TCustomMemo::SelStart() const { return Edit() ? Edit()->textCursor().selectionStart() : 0; }

// The start is the smaller position whichever way the user dragged, so the length is not negative.
int32_t TCustomMemo::SelLength() const
{
    if (!Edit())
        return 0;
    const QTextCursor c = Edit()->textCursor();
    return c.selectionEnd() - c.selectionStart();
}

void TCustomMemo::SetSel(int32_t start, int32_t length)
{
    if (!Edit())
        return;
    // The count includes the paragraph end that closes every document: "abc" counts 4 and gives a
    // size of 3. A line break takes one position.
    const int32_t size = int32_t(Edit()->document()->characterCount()) - 1;
    start = std::clamp(start, 0, std::max(size, 0));
    length = std::clamp(length, 0, std::max(size - start, 0));
    QTextCursor c = Edit()->textCursor();
    // The first call moves cursor and anchor together, the second moves the cursor alone, so start
    // 2 and length 3 select positions 2 to 5. Without KeepAnchor nothing would be selected.
    c.setPosition(start);
    c.setPosition(start + length, QTextCursor::KeepAnchor);
    // Moving the copied cursor shows nothing until it is handed back to the edit.
    Edit()->setTextCursor(c);
}

std::string TCustomMemo::SelText() const
{
    // Qt separates the lines of a selection with U+2029; scripts get the plain line break that
    // Text is split on.
    return Edit() ? S(Edit()->textCursor().selectedText().replace(QChar(0x2029), QChar('\n'))) : std::string();
}

void TCustomMemo::SetSelText(const std::string& text) { if (Edit()) Edit()->insertPlainText(Q(text)); }

// Bit 1 stands for the horizontal bar and bit 2 for the vertical one, so 3 shows both. A cleared
// bit hides the bar even when the text does not fit.
void TCustomMemo::SetScrollBars(uint8_t s)
{
    scrollBars_ = s;
    if (!Edit())
        return;
    Edit()->setHorizontalScrollBarPolicy((s & 1) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    Edit()->setVerticalScrollBarPolicy((s & 2) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
}

// The reverse of Qt's flag: a memo that wants tabs must not let Tab move the focus.
bool TCustomMemo::WantTabs() const { return Edit() && !Edit()->tabChangesFocus(); }
void TCustomMemo::SetWantTabs(bool on) { if (Edit()) Edit()->setTabChangesFocus(!on); }
bool TCustomMemo::WordWrap() const { return Edit() && Edit()->lineWrapMode() != QPlainTextEdit::NoWrap; }

void TCustomMemo::SetWordWrap(bool on)
{
    if (Edit())
        Edit()->setLineWrapMode(on ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
}

// ---- combo box -----------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* owner) : TWinControl(owner, new QComboBox(NewWidgetParent()))
{
    SetBounds(0, 0, 145, 24);
    Combo()->setEditable(true);
    // Otherwise Enter would add the typed text to the widget's list, and its rows would no longer
    // match items_.
    Combo()->setInsertPolicy(QComboBox::NoInsert);
    Publish("OnChange", "TNotifyEvent");
    Publish("OnDropDown", "TNotifyEvent");
    // The lines passed in are ignored because Reload reads items_ itself, after sorting it when
    // needed.
    items_.Push = [this](const std::vector<std::string>&) { Reload(); };
    // Qt sends activated only when the user picks an item, so SetItemIndex does not raise OnClick.
    QObject::connect(Combo(), &QComboBox::activated, Combo(), [this](int) {
        Fire("OnClick", this);
        if (HandleRegistry::Find<TPersistent>(Handle()))
            Fire("OnChange", this);
    });
    QObject::connect(Combo(), &QComboBox::editTextChanged, Combo(), [this](const QString&) {
        // Text set by code while the focus is elsewhere raises no OnChange; with the focus in the
        // combo box each change of the edit text does.
        if (Combo()->hasFocus())
            Fire("OnChange", this);
    });
}

QComboBox* TCustomComboBox::Combo() const { return static_cast<QComboBox*>(Widget()); }

void TCustomComboBox::Reload()
{
    if (!Combo())
        return;
    // The list itself keeps the order the user sees.
    if (sorted_)
        SortItems(items_);
    // Clearing the list empties the edit field too, so the typed text is saved first and put back
    // at the end.
    const QString text = Combo()->currentText();
    // Rebuilding changes the edit text several times; blocked signals keep OnChange from firing
    // for it.
    QSignalBlocker block(Combo());
    Combo()->clear();
    for (int32_t i = 0; i < items_.Count(); ++i)
        Combo()->addItem(Q(items_.Strings(i)));
    // Qt selects the first item added to an empty combo box. Undoing that means ItemIndex is -1
    // after each reload, and a combo box that is not editable then shows no item.
    Combo()->setCurrentIndex(-1);
    if (Combo()->isEditable())
        Combo()->setEditText(text);
}

std::string TCustomComboBox::Text() const { return Combo() ? S(Combo()->currentText()) : std::string(); }

void TCustomComboBox::SetText(const std::string& text)
{
    if (!Combo())
        return;
    if (Combo()->isEditable()) {
        Combo()->setEditText(Q(text));
        return;
    }
    // The match covers the whole text but ignores case, so "red" picks "Red". When nothing
    // matches, findText gives -1 and the selection is cleared.
    Combo()->setCurrentIndex(Combo()->findText(Q(text), Qt::MatchFixedString));
}

int32_t TCustomComboBox::ItemIndex() const { return Combo() ? Combo()->currentIndex() : -1; }

// An index out of range clears the selection instead of raising.
void TCustomComboBox::SetItemIndex(int32_t index)
{
    if (Combo())
        Combo()->setCurrentIndex(index < 0 || index >= Combo()->count() ? -1 : index);
}

void TCustomComboBox::SetDroppedDown(bool on)
{
    dropped_ = on;
    if (!Combo())
        return;
    if (on)
        Combo()->showPopup();
    else
        Combo()->hidePopup();
}

// Only an editable combo box has a line edit. For the others this does nothing, and the selection
// methods below read as 0 or empty.
void TCustomComboBox::SelectAll()
{
    if (Combo() && Combo()->lineEdit())
        Combo()->lineEdit()->selectAll();
}

int32_t TCustomComboBox::SelStart() const
{
    QLineEdit* e = Combo() ? Combo()->lineEdit() : nullptr;
    return e ? (e->hasSelectedText() ? e->selectionStart() : e->cursorPosition()) : 0;
}

int32_t TCustomComboBox::SelLength() const
{
    QLineEdit* e = Combo() ? Combo()->lineEdit() : nullptr;
    return e ? int32_t(e->selectionLength()) : 0;
}

void TCustomComboBox::SetSel(int32_t start, int32_t length)
{
    if (QLineEdit* e = Combo() ? Combo()->lineEdit() : nullptr) {
        // Limited as in TEdit::SetSel, the start before the length.
        const int32_t size = int32_t(e->text().size());
        start = std::clamp(start, 0, size);
        e->setSelection(start, std::clamp(length, 0, size - start));
    }
}

std::string TCustomComboBox::SelText() const
{
    QLineEdit* e = Combo() ? Combo()->lineEdit() : nullptr;
    return e ? S(e->selectedText()) : std::string();
}

void TCustomComboBox::SetSelText(const std::string& text)
{
    if (QLineEdit* e = Combo() ? Combo()->lineEdit() : nullptr)
        e->insert(Q(text));
}

// Styles 2, 3 and 4 only let the user pick from the list; other values allow typing. Qt deletes
// the line edit when typing is switched off and the length limit goes with it, so the style should
// be set before MaxLength.
void TCustomComboBox::SetStyle(uint8_t s)
{
    style_ = s;
    if (Combo())
        Combo()->setEditable(s != 2 && s != 3 && s != 4);
}

int32_t TCustomComboBox::MaxLength() const
{
    // As in TEdit, Qt's default of 32767 reads as 0, and so does a combo box without a line edit.
    QLineEdit* e = Combo() ? Combo()->lineEdit() : nullptr;
    return e && e->maxLength() < 32767 ? e->maxLength() : 0;
}

void TCustomComboBox::SetMaxLength(int32_t n)
{
    if (QLineEdit* e = Combo() ? Combo()->lineEdit() : nullptr)
        e->setMaxLength(n <= 0 ? 32767 : n);
}

// Sorting rewrites items_ itself, so switching it off keeps the sorted order rather than bringing
// back the earlier one. While it is on, each change to the list sorts again.
void TCustomComboBox::SetSorted(bool on)
{
    sorted_ = on;
    Reload();
}

// ---- list box ------------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner) : TWinControl(owner, new QListWidget(NewWidgetParent()))
{
    SetBounds(0, 0, 121, 97);
    SetColorValue(int32_t(0x80000005));
    // As in the memo, the rows lie in the viewport, which gets the mouse events.
    WatchAlso(List()->viewport());
    items_.Push = [this](const std::vector<std::string>&) { Reload(); };
}

QListWidget* TCustomListBox::List() const { return static_cast<QListWidget*>(Widget()); }

void TCustomListBox::Reload()
{
    if (!List())
        return;
    // The list is sorted here and not by Qt, so that row N of the widget stays item N of items_.
    if (sorted_)
        SortItems(items_);
    // Keeps the widget's signals quiet while the rows are replaced. The former current row is not
    // restored.
    QSignalBlocker block(List());
    List()->clear();
    for (int32_t i = 0; i < items_.Count(); ++i)
        List()->addItem(Q(items_.Strings(i)));
}

int32_t TCustomListBox::ItemIndex() const { return List() ? List()->currentRow() : -1; }

// An index out of range leaves no current row.
void TCustomListBox::SetItemIndex(int32_t index)
{
    if (List())
        List()->setCurrentRow(index < 0 || index >= List()->count() ? -1 : index);
}

int32_t TCustomListBox::TopIndex() const
{
    if (!List())
        return 0;
    // The row under a point just inside the top left corner is the first visible one. With no row
    // there Qt gives -1, which becomes 0.
    const int row = List()->indexAt(QPoint(1, 1)).row();
    return row < 0 ? 0 : row;
}

// An index out of range is ignored here, unlike in SetItemIndex. Near the end of the list the row
// rises only as far as the scroll range allows.
void TCustomListBox::SetTopIndex(int32_t index)
{
    if (List() && index >= 0 && index < List()->count())
        List()->scrollToItem(List()->item(index), QAbstractItemView::PositionAtTop);
}

bool TCustomListBox::MultiSelect() const
{
    return List() && List()->selectionMode() != QAbstractItemView::SingleSelection;
}

void TCustomListBox::SetMultiSelect(bool on)
{
    // Extended selection takes one row on a plain click and more with Ctrl or Shift.
    if (List())
        List()->setSelectionMode(on ? QAbstractItemView::ExtendedSelection : QAbstractItemView::SingleSelection);
}

// As with the combo box, the order before sorting is not kept.
void TCustomListBox::SetSorted(bool on)
{
    sorted_ = on;
    Reload();
}

// ---- scroll bar ----------------------------------------------------------------------------

TScrollBar::TScrollBar(TComponent* owner) : TWinControl(owner, new QScrollBar(Qt::Horizontal, NewWidgetParent()))
{
    SetBounds(0, 0, 121, 16);
    Bar()->setRange(0, 100);
    Bar()->setPageStep(1);
    Publish("OnChange", "TNotifyEvent");
    // Connected after the range is set, so the set-up raises no event. Qt reports real changes
    // only: setting the present position again is silent.
    QObject::connect(Bar(), &QScrollBar::valueChanged, Bar(), [this](int) { Fire("OnChange", this); });
}

QScrollBar* TScrollBar::Bar() const { return static_cast<QScrollBar*>(Widget()); }
uint8_t TScrollBar::Kind() const { return Bar() && Bar()->orientation() == Qt::Vertical ? 1 : 0; }

void TScrollBar::SetKind(uint8_t kind)
{
    // Leaves early on the same kind, since the swap of width and height below would otherwise turn
    // the bar's shape back.
    if (!Bar() || kind == Kind())
        return;
    Bar()->setOrientation(kind ? Qt::Vertical : Qt::Horizontal);
    // A horizontal bar of 121 by 16 becomes a vertical one of 16 by 121.
    SetBounds(Left(), Top(), Height(), Width());
}

uint16_t TScrollBar::LargeChange() const { return Bar() ? uint16_t(Bar()->pageStep()) : 1; }
// The limits keep the step positive and within the uint16_t that LargeChange returns; SmallChange
// works the same way.
void TScrollBar::SetLargeChange(int32_t v) { if (Bar()) Bar()->setPageStep(std::clamp(v, 1, 32767)); }
uint16_t TScrollBar::SmallChange() const { return Bar() ? uint16_t(Bar()->singleStep()) : 1; }
void TScrollBar::SetSmallChange(int32_t v) { if (Bar()) Bar()->setSingleStep(std::clamp(v, 1, 32767)); }
int32_t TScrollBar::Min() const { return Bar() ? Bar()->minimum() : 0; }
int32_t TScrollBar::Max() const { return Bar() ? Bar()->maximum() : 0; }

// The minimum may not pass the maximum, so the order of calls matters: to go from 0..100 to
// 200..300, set Max first. Qt moves a position below the new minimum up to it, which raises
// OnChange.
void TScrollBar::SetMin(int32_t v)
{
    if (v > Max())
        throw EClassError("Scroll bar property out of range");
    Bar()->setMinimum(v);
}

// The mirror of SetMin: to go from 0..100 to -50..-10, set Min first. A position above the new
// maximum is pulled down to it.
void TScrollBar::SetMax(int32_t v)
{
    if (v < Min())
        throw EClassError("Scroll bar property out of range");
    Bar()->setMaximum(v);
}

int32_t TScrollBar::Position() const { return Bar() ? Bar()->value() : 0; }

void TScrollBar::SetPosition(int32_t v)
{
    // Qt would quietly limit the value; a script gets an error instead, so 101 in 0..100 raises
    // and does not become 100.
    if (v < Min() || v > Max())
        throw EClassError("Scroll bar property out of range");
    Bar()->setValue(v);
}

// ---- buttons -------------------------------------------------------------------------------

TButtonControl::TButtonControl(TComponent* owner, QWidget* widget) : TWinControl(owner, widget)
{
    // The cast requires a widget derived from QAbstractButton, which the push button, check box
    // and radio button here are. Qt sends clicked for the user and for click(), but not when code
    // sets the checked state, so SetChecked raises no OnClick.
    QObject::connect(static_cast<QAbstractButton*>(widget), &QAbstractButton::clicked, widget,
                     [this] { Fire("OnClick", this); });
}

std::string TButtonControl::Text() const
{
    auto* b = static_cast<QAbstractButton*>(Widget());
    return b ? S(b->text()) : std::string();
}

// Qt takes an ampersand in the text as the mark of the shortcut letter; Text returns it unchanged.
void TButtonControl::SetText(const std::string& text)
{
    if (auto* b = static_cast<QAbstractButton*>(Widget()))
        b->setText(Q(text));
}

TButton::TButton(TComponent* owner) : TButtonControl(owner, new QPushButton(NewWidgetParent()))
{
    SetBounds(0, 0, 75, 25);
    // After the click event: the modal result ends a modal show.
    QObject::connect(Button(), &QPushButton::clicked, Button(), [this] {
        // Qt calls handlers in the order they were connected and the base constructor connected
        // OnClick first, so a script may still change ModalResult before it is read here. 0 leaves
        // the form alone.
        if (ModalResult != 0)
            if (TCustomForm* form = FormOf(this))
                form->SetModalResult(ModalResult);
    });
}

QPushButton* TButton::Button() const { return static_cast<QPushButton*>(Widget()); }

// Goes through Qt's click, so OnClick and the modal result follow as for the user; a disabled
// button does nothing.
void TButton::Click()
{
    if (Button())
        Button()->click();
}

bool TButton::Default() const { return Button() && Button()->isDefault(); }
void TButton::SetDefault(bool on) { if (Button()) Button()->setDefault(on); }

TCustomCheckBox::TCustomCheckBox(TComponent* owner) : TButtonControl(owner, new QCheckBox(NewWidgetParent()))
{
    SetBounds(0, 0, 97, 17);
}

QCheckBox* TCustomCheckBox::Box() const { return static_cast<QCheckBox*>(Widget()); }
// A grayed box does not count as checked; only State tells it from an unchecked one.
bool TCustomCheckBox::Checked() const { return Box() && Box()->checkState() == Qt::Checked; }
void TCustomCheckBox::SetChecked(bool on) { SetState(on ? 1 : 0); }

// 0 is unchecked, 1 checked and 2 grayed, the same numbers SetState takes.
uint8_t TCustomCheckBox::State() const
{
    if (!Box())
        return 0;
    switch (Box()->checkState()) {
    case Qt::Checked: return 1;
    case Qt::PartiallyChecked: return 2;
    default: return 0;
    }
}

void TCustomCheckBox::SetState(uint8_t state)
{
    // Qt turns its third state on when a box is set to partially checked, so state 2 also makes
    // AllowGrayed true.
    if (Box())
        Box()->setCheckState(state == 1 ? Qt::Checked : state == 2 ? Qt::PartiallyChecked : Qt::Unchecked);
}

bool TCustomCheckBox::AllowGrayed() const { return Box() && Box()->isTristate(); }
// This decides whether the user's clicks can reach the grayed state.
void TCustomCheckBox::SetAllowGrayed(bool on) { if (Box()) Box()->setTristate(on); }

// 0 puts the text left of the box and 1 right of it. Qt has no setting for this, so the layout
// direction carries it.
uint8_t TCustomCheckBox::Alignment() const
{
    return Box() && Box()->layoutDirection() == Qt::RightToLeft ? 0 : 1;
}

void TCustomCheckBox::SetAlignment(uint8_t a)
{
    if (Box())
        Box()->setLayoutDirection(a == 0 ? Qt::RightToLeft : Qt::LeftToRight);
}

TRadioButton::TRadioButton(TComponent* owner) : TButtonControl(owner, new QRadioButton(NewWidgetParent()))
{
    SetBounds(0, 0, 113, 17);
}

bool TRadioButton::Checked() const
{
    auto* b = static_cast<QRadioButton*>(Widget());
    return b && b->isChecked();
}

// Qt keeps the radio buttons of one parent exclusive: checking one unchecks the others, and False
// on the checked one of several has no effect.
void TRadioButton::SetChecked(bool on)
{
    if (auto* b = static_cast<QRadioButton*>(Widget()))
        b->setChecked(on);
}

// The same use of the layout direction as in the check box, with 1 as the answer when there is no
// widget.
uint8_t TRadioButton::Alignment() const
{
    return Widget() && Widget()->layoutDirection() == Qt::RightToLeft ? 0 : 1;
}

void TRadioButton::SetAlignment(uint8_t a)
{
    if (Widget())
        Widget()->setLayoutDirection(a == 0 ? Qt::RightToLeft : Qt::LeftToRight);
}

// ---- group box -----------------------------------------------------------------------------

TCustomGroupBox::TCustomGroupBox(TComponent* owner) : TCustomControl(owner, new QGroupBox(NewWidgetParent()))
{
    SetBounds(0, 0, 185, 105);
}

// The caption of a group box is Qt's title, so Text and SetText go through it.
QGroupBox* TCustomGroupBox::Box() const { return static_cast<QGroupBox*>(Widget()); }
std::string TCustomGroupBox::Text() const { return Box() ? S(Box()->title()) : std::string(); }
void TCustomGroupBox::SetText(const std::string& text) { if (Box()) Box()->setTitle(Q(text)); }

} // namespace orvane
