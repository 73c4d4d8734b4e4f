/*
 * Shows a tool window in which the user picks, edits, saves, deletes and runs macros kept as files
 * in one folder. The setup order is SetMacroFolder, RefreshMacroList, LoadFirstMacro, since the
 * list is read from the folder and the first macro is taken from the list. After that the buttons
 * and the combo box drive everything, and current_ holds the name that saving and deleting act on.
 * Running hands the text in the editor, saved or not, to RunHook, and an error that carries a line
 * moves the cursor there. File and macro errors end in a message box.
 */
#include "macro/MacroEditor.h"

#include "macro/MacroComp.h"
#include "macro/MacroErrors.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

#include <QComboBox>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRegularExpression>
#include <QScrollArea>
#include <QStatusBar>
#include <QStyle>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QToolButton>
#include <QVBoxLayout>

#include <filesystem>

namespace orvane {

namespace {

// Underlines web and mail addresses as the user types them.
class TUrlHighlighter : public QSyntaxHighlighter {
public:
    using QSyntaxHighlighter::QSyntaxHighlighter;

protected:
    // Qt calls this for one block at a time, so an address cannot run over a line end. A match
    // goes from its prefix to the next blank or quote, which leaves the closing quote of a string
    // literal unmarked. The formats affect only the display, not the text that is saved or run.
    void highlightBlock(const QString& text) override
    {
        static const QRegularExpression url(QStringLiteral(R"((https?://|ftp://|mailto:|www\.)[^\s'"]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
        QTextCharFormat format;
        format.setFontUnderline(true);
        format.setForeground(QColor(0, 0, 0xC0));
        for (auto it = url.globalMatch(text); it.hasNext();) {
            const auto m = it.next();
            setFormat(int(m.capturedStart()), int(m.capturedLength()), format);
        }
    }
};

std::string Utf8(const QString& s) { return s.toStdString(); }

void Message(const std::string& text, uint32_t flags = MB_OK | MB_ICONERROR)
{
    Dialogs().MessageBox(text, "Macro", flags);
}

} // namespace

// The returned function holds the component through a shared pointer, so the component lives as
// long as any copy of the function, and all copies run on the same one. Nothing is caught here:
// what a run throws reaches the caller, which RunMacro relies on to report it.
std::function<void(const std::string& text)> MacroComponentRunner()
{
    auto comp = std::make_shared<TMacroComp>();
    return [comp](const std::string& text) {
        comp->Script().SetText(text);
        comp->Prepare("Self", comp.get());
        comp->Run();
    };
}

// ---- the text editor ------------------------------------------------------------------------

TPasMemo::TPasMemo(QWidget* parent) : QPlainTextEdit(parent)
{
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setFrameShape(QFrame::NoFrame);
    setTabChangesFocus(false);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSize(8);
    setFont(font);
    // The document becomes the highlighter's parent and deletes it, so no pointer is kept.
    new TUrlHighlighter(document());
}

void TPasMemo::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Tab puts in two blanks instead of a tab character and replaces a selection, if there is one.
    // With a modifier held the key takes the usual path below.
    if (key == Qt::Key_Tab && event->modifiers() == Qt::NoModifier) {
        insertPlainText(QStringLiteral("  "));
        return;
    }
    // Shift+Enter is left to the base class and gets no indent.
    if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !(event->modifiers() & Qt::ShiftModifier)) {
        // The base class must split the line first: only then is the previous block the part left
        // of the cursor. Pressing Enter inside the leading blanks therefore repeats only those
        // before the cursor.
        QPlainTextEdit::keyPressEvent(event);
        // The indent of the line above: its leading blanks and tabs (and
        // other characters up to code 32), each as one blank.
        const QTextBlock above = textCursor().block().previous();
        // A line starting with one tab and two blanks gives an indent of 3, as a tab counts as one
        // character here, whatever its width on screen.
        int indent = 0;
        const QString text = above.text();
        while (indent < text.size() && text[indent].unicode() <= 32)
            ++indent;
        if (indent > 0)
            insertPlainText(QString(indent, QChar(' ')));
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

// ---- the window -----------------------------------------------------------------------------

// A tool window of the window it is given (the main window): it stays above
// that window only, so a question the program asks while it is open comes
// above it, and other programs' windows can cover it.
TMacroForm::TMacroForm(QWidget* parent) : QWidget(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Quarvel Macro Dialog"));
    resize(400, 330);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* bar = new QFrame;
    bar->setFixedHeight(32);
    bar->setFrameShape(QFrame::StyledPanel);
    auto* barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(4, 2, 4, 2);
    combo_ = new QComboBox;
    combo_->setFixedWidth(145);
    combo_->setToolTip(QStringLiteral("Macro"));
    combo_->setObjectName(QStringLiteral("ComboBox1"));
    QFont comboFont(QStringLiteral("DejaVu Sans"));
    comboFont.setPointSize(8);
    combo_->setFont(comboFont);
    QPalette navy = combo_->palette();
    navy.setColor(QPalette::ButtonText, QColor(0, 0, 0x80));
    navy.setColor(QPalette::Text, QColor(0, 0, 0x80));
    combo_->setPalette(navy);
    barLayout->addWidget(combo_);
    const QStyle::StandardPixmap glyphs[] = {QStyle::SP_FileIcon,   QStyle::SP_DialogOpenButton,
                                             QStyle::SP_DialogSaveButton, QStyle::SP_TrashIcon,
                                             QStyle::SP_MediaPlay,  QStyle::SP_FileDialogDetailedView};
    const char* const hints[] = {"New macro", "Open a macro file", "Save the macro", "Delete the macro",
                                 "Run the macro", "Font of the editor"};
    // The position in the arrays is the button's identity: glyphs, hints and the connections below
    // must keep the same order.
    for (int i = 0; i < 6; ++i) {
        auto* b = new QToolButton;
        b->setFixedSize(23, 23);
        b->setIcon(style()->standardIcon(glyphs[i]));
        b->setToolTip(QString::fromUtf8(hints[i]));
        b->setObjectName(QStringLiteral("SpeedButton%1").arg(i + 1));
        b->installEventFilter(this);
        barLayout->addWidget(b);
        buttons_[i] = b;
    }
    barLayout->addStretch(1);
    layout->addWidget(bar);

    // The gutter at the left, the editor filling the rest.
    auto* area = new QWidget;
    auto* areaLayout = new QHBoxLayout(area);
    areaLayout->setContentsMargins(0, 0, 0, 0);
    areaLayout->setSpacing(0);
    auto* gutter = new QFrame;
    gutter->setFixedWidth(39);
    gutter->setFrameShape(QFrame::Panel);
    gutter->setFrameShadow(QFrame::Sunken);
    auto* strip = new QFrame(gutter);
    // The strip is in no layout, so its place is fixed: 29 + 10 reaches the right edge of the 39
    // wide gutter. It is made far taller than the window, and the gutter clips the rest.
    strip->setGeometry(29, 0, 10, 4000);
    strip->setStyleSheet(QStringLiteral("background: white"));
    areaLayout->addWidget(gutter);
    editor_ = new TPasMemo;
    editor_->setObjectName(QStringLiteral("Editor"));
    editor_->installEventFilter(this);
    areaLayout->addWidget(editor_, 1);
    layout->addWidget(area, 1);

    auto* status = new QStatusBar;
    status->setSizeGripEnabled(false);
    // Panels 0 and 2 are fixed captions, ShowCaret fills 1 and 3, and the last one, which takes
    // the spare width, shows hints.
    const char* const texts[] = {"Col", "", "Line", "", ""};
    for (int i = 0; i < 5; ++i) {
        panels_[i] = new QLabel(QString::fromUtf8(texts[i]));
        panels_[i]->setMinimumWidth(50);
        panels_[i]->setFrameShape(QFrame::Panel);
        panels_[i]->setFrameShadow(QFrame::Sunken);
        if (i == 0 || i == 2)
            panels_[i]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        status->addWidget(panels_[i], i == 4 ? 1 : 0);
    }
    layout->addWidget(status);

    // The activated signal comes only from a choice by the user. Code that calls setCurrentIndex
    // loads nothing by that and must call LoadMacro itself where a load is wanted.
    connect(combo_, &QComboBox::activated, this, [this](int) { LoadMacro(Utf8(combo_->currentText())); });
    connect(buttons_[0], &QToolButton::clicked, this, [this] { NewMacro(); });
    connect(buttons_[1], &QToolButton::clicked, this, [this] { OpenMacro(); });
    connect(buttons_[2], &QToolButton::clicked, this, [this] { SaveMacro(); });
    connect(buttons_[3], &QToolButton::clicked, this, [this] { DeleteMacro(); });
    connect(buttons_[4], &QToolButton::clicked, this, [this] { RunMacro(); });
    connect(buttons_[5], &QToolButton::clicked, this, [this] { ChooseFont(); });
    connect(editor_, &QPlainTextEdit::cursorPositionChanged, this, [this] { ShowCaret(); });
    // Fills the position panels once, as no cursor move has been signalled yet.
    ShowCaret();
}

TMacroForm::~TMacroForm() = default;

// Only watches: the event is passed on to the base class, so buttons and editor still receive it.
// A widget without a tool tip leaves the panel as it is on entering.
bool TMacroForm::eventFilter(QObject* watched, QEvent* event)
{
    // The last panel shows the hint of what the mouse is over.
    if (event->type() == QEvent::Enter)
        if (auto* w = qobject_cast<QWidget*>(watched); w && !w->toolTip().isEmpty())
            panels_[4]->setText(w->toolTip());
    if (event->type() == QEvent::Leave)
        panels_[4]->clear();
    return QWidget::eventFilter(watched, event);
}

// Qt counts columns and blocks from 0, the panels from 1, so the start of the text shows as 1 and
// 1. A tab counts as one column.
void TMacroForm::ShowCaret()
{
    const QTextCursor c = editor_->textCursor();
    panels_[1]->setText(QString::number(c.positionInBlock() + 1));
    panels_[3]->setText(QString::number(c.blockNumber() + 1));
}

void TMacroForm::SetMacroFolder(const std::string& folder)
{
    folder_ = folder;
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
}

void TMacroForm::RefreshMacroList()
{
    combo_->clear();
    if (folder_.empty())
        return;
    QDir dir(QString::fromStdString(folder_));
    const QStringList files = dir.entryList({QStringLiteral("*.cmf")}, QDir::Files, QDir::Name);
    // Cuts the four characters of the extension, so "Macro1.cmf" is listed as "Macro1".
    for (const QString& f : files)
        combo_->addItem(f.left(f.size() - 4));
}

void TMacroForm::LoadFirstMacro()
{
    editor_->clear();
    if (combo_->count() == 0)
        return;
    combo_->setCurrentIndex(0);
    LoadMacro(Utf8(combo_->itemText(0)));
}

void TMacroForm::LoadFile(const std::string& path)
{
    try {
        // The file is read before the editor is touched, so a failed read leaves the old text in
        // place.
        editor_->setPlainText(QString::fromStdString(ReadMacroFile(path)));
    } catch (const std::exception& e) {
        Message(e.what());
    }
}

void TMacroForm::LoadMacro(const std::string& name)
{
    LoadFile(PathOf(name));
    current_ = name;
}

void TMacroForm::NewMacro()
{
    if (folder_.empty()) {
        Message("Macro directory is not specified");
        return;
    }
    std::string name = "Macro1";
    if (!Dialogs().InputQuery("New Macro", "Enter a name for the new Macro", name) || name.empty())
        return;
    // The name becomes a file in the macro folder, and nowhere else.
    if (!IsPlainFileName(name) || name.find("..") != std::string::npos) {
        Message("\"" + name + "\" cannot name a macro: a name may not hold \"/\" or \"..\"");
        return;
    }
    const std::string path = PathOf(name);
    // "No" is the default button, so pressing Enter at once keeps the existing macro.
    if (IsExistingFile(path) &&
        Dialogs().MessageBox("The macro " + name + " exists already. Replace it with an empty one?", "New Macro",
                             MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return;
    try {
        // Written before any state changes: if it fails, the editor and the current macro stay as
        // they were.
        SaveFileSafely(path, "", 0);
    } catch (const std::exception& e) {
        Message(e.what());
        return;
    }
    current_ = name;
    editor_->clear();
    RefreshMacroList();
    // Only selects the new entry, and must follow the refresh, which rebuilds the list.
    combo_->setCurrentIndex(combo_->findText(QString::fromStdString(name)));
}

void TMacroForm::OpenMacro()
{
    const std::string path = Dialogs().OpenFile("Open", folder_, "Macros (*.cmf)|*.cmf|All files (*)|*");
    if (!path.empty())
        LoadFile(path); // the current macro stays: Save writes the text there
}

void TMacroForm::SaveMacro()
{
    if (current_.empty())
        return;
    // A last line without an end gets one, then each "\n" becomes "\r\n": "a\nb" is written as the
    // six bytes "a\r\nb\r\n". An empty text stays an empty file.
    std::string text = Utf8(editor_->toPlainText());
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    std::string crlf;
    for (char c : text) {
        if (c == '\n')
            crlf += '\r';
        crlf += c;
    }
    try {
        SaveFileSafely(PathOf(current_), crlf.data(), crlf.size());
    } catch (const std::exception& e) {
        Message(e.what());
    }
}

void TMacroForm::DeleteMacro()
{
    if (current_.empty())
        return;
    if (Dialogs().MessageBox("The macro " + current_ + " will be deleted", "Macro", MB_OKCANCEL | MB_ICONWARNING) !=
        IDOK)
        return;
    editor_->clear();
    std::error_code error;
    // This overload reports through the error code instead of throwing. A file that is already
    // gone is no error, so it brings no message.
    std::filesystem::remove(PathOf(current_), error);
    if (error)
        Message("Cannot delete " + PathOf(current_) + ": " + error.message());
    // Cleared before the first macro is loaded: if the list is now empty, no name is current and
    // SaveMacro does nothing.
    current_.clear();
    RefreshMacroList();
    LoadFirstMacro();
}

void TMacroForm::ShowError(const std::string& message, int line)
{
    if (line > 0) {
        const QTextBlock block = editor_->document()->findBlockByNumber(line - 1);
        if (block.isValid()) {
            QTextCursor c(block);
            editor_->setTextCursor(c);
            editor_->setFocus();
        }
    }
    Message(message);
}

void TMacroForm::RunMacro()
{
    if (!RunHook || running_)
        return;
    QString text = editor_->toPlainText();
    // Turns line ends into the form SaveMacro writes. The number of lines is unchanged, so a
    // reported line still fits the editor.
    text.replace(QChar('\n'), QStringLiteral("\r\n"));
    running_ = true;
    buttons_[4]->setEnabled(false);
    // Releases the running state however the block is left, also when the hook throws. Until then
    // running_ turns away a second start.
    struct TDone {
        TMacroForm& form;
        ~TDone()
        {
            form.running_ = false;
            form.buttons_[4]->setEnabled(true);
        }
    } done{*this};
    try {
        RunHook(Utf8(text));
    } catch (const EMacroError& e) {
        ShowError(e.what(), e.Line());
    } catch (const std::exception& e) {
        ShowError(e.what(), 0);
    }
}

void TMacroForm::ChooseFont()
{
    const QFont f = editor_->font();
    TDialogs::TFontChoice choice{Utf8(f.family()), f.pointSize(), 0,
                                 uint8_t((f.bold() ? 1 : 0) | (f.italic() ? 2 : 0))};
    if (!Dialogs().ChooseFont(choice))
        return;
    QFont font(QString::fromStdString(choice.Name));
    // Qt accepts only point sizes above zero, while pointSize() gives -1 for a font sized in
    // pixels.
    font.setPointSize(std::max(choice.Size, 1));
    // Style is a set of bits, so 5 gives bold and underlined.
    font.setBold(choice.Style & 1);
    font.setItalic(choice.Style & 2);
    font.setUnderline(choice.Style & 4);
    font.setStrikeOut(choice.Style & 8);
    editor_->setFont(font);
}

} // namespace orvane
