#include "platform/RichEditForm.h"

#include "platform/Dialogs.h"
#include "platform/RichText.h"
#include "platform/Round.h"

#include <QAction>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QSpinBox>
#include <QTextCursor>
#include <QTextEdit>
#include <QTextFrame>
#include <QToolBar>
#include <QVBoxLayout>

namespace orvane {

namespace {

// Point sizes the size box takes (RTF keeps sizes up to 1638 points).
constexpr int MinPointSize = 1;
constexpr int MaxPointSize = 1638;
constexpr int PointSizeStep = 2;
// Widest the font name list grows (pixels), so that the tool bar fits.
constexpr int FontListWidth = 140;
constexpr int ButtonWidth = 24;
constexpr int FontListCharacters = 10;
// Space round the document inside the editor (pixels).
constexpr double EditorDocumentMargin = 4;

} // namespace

TfrmRichEdit::TfrmRichEdit(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QString::fromLatin1(Caption));
    // A sizeable window with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(InitialWidth, InitialHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);

    // The buttons' pictures are the shell's; until it gives them, short
    // captions stand in.
    auto button = [&](const char* name, const QString& text, const QString& tip,
                      void (TfrmRichEdit::*handler)()) {
        QAction* action = ToolBar1->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(tip);
        connect(action, &QAction::triggered, this, handler);
        // Narrow buttons, so that the font list and the size box fit beside them.
        if (QWidget* widget = ToolBar1->widgetForAction(action))
            widget->setFixedWidth(ButtonWidth);
        return action;
    };
    ToolButton1 =
        button("ToolButton1", QStringLiteral("B"), QStringLiteral("Bold"), &TfrmRichEdit::ToolButton1Click);
    ToolButton2 =
        button("ToolButton2", QStringLiteral("I"), QStringLiteral("Italic"), &TfrmRichEdit::ToolButton2Click);
    ToolButton3 = button("ToolButton3", QStringLiteral("U"), QStringLiteral("Underline"),
                         &TfrmRichEdit::ToolButton3Click);
    ToolButton5 = button("ToolButton5", QStringLiteral("A"), QStringLiteral("Text Colour"),
                         &TfrmRichEdit::ToolButton5Click);
    ToolButton14 = button("ToolButton14", QStringLiteral("x"), QStringLiteral("Normal"),
                          &TfrmRichEdit::ToolButton14Click);
    ToolButton15 = button("ToolButton15", QStringLiteral("x\u2082"), QStringLiteral("Subscript"),
                          &TfrmRichEdit::ToolButton15Click);
    ToolButton16 = button("ToolButton16", QStringLiteral("x\u00B2"), QStringLiteral("Superscript"),
                          &TfrmRichEdit::ToolButton16Click);
    ToolButton7 = button("ToolButton7", QStringLiteral("\u2190"), QStringLiteral("Align Left"),
                         &TfrmRichEdit::ToolButton7Click);
    ToolButton8 = button("ToolButton8", QStringLiteral("\u2194"), QStringLiteral("Center"),
                         &TfrmRichEdit::ToolButton8Click);
    ToolButton9 = button("ToolButton9", QStringLiteral("\u2192"), QStringLiteral("Align Right"),
                         &TfrmRichEdit::ToolButton9Click);
    ToolButton6 = button("ToolButton6", QStringLiteral("\u2261"), QStringLiteral("Justify"),
                         &TfrmRichEdit::ToolButton6Click);
    ToolButton12 = button("ToolButton12", QStringLiteral("\u2022"), QStringLiteral("Bullets"),
                          &TfrmRichEdit::ToolButton12Click);
    ToolButton18 = button("ToolButton18", QStringLiteral("1."), QStringLiteral("Numbers"),
                          &TfrmRichEdit::ToolButton18Click);
    ToolButton19 = button("ToolButton19", QStringLiteral("\u00B6"), QStringLiteral("No Numbering"),
                          &TfrmRichEdit::ToolButton19Click);

    ComboBox1 = new QComboBox(ToolBar1);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setMaximumWidth(FontListWidth);
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox1->setMinimumContentsLength(FontListCharacters);
    ComboBox1->addItems(QFontDatabase::families());
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    ToolBar1->addWidget(ComboBox1);

    SpinEdit1 = new QSpinBox(ToolBar1);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    SpinEdit1->setRange(MinPointSize, MaxPointSize);
    SpinEdit1->setSingleStep(PointSizeStep);
    SpinEdit1->setFont(QFont(QStringLiteral("Verdana")));
    ToolBar1->addWidget(SpinEdit1);

    // The editor fills the window inside its margins.
    RichEdit = new QTextEdit(this);
    RichEdit->setObjectName(QStringLiteral("RichEdit"));
    RichEdit->setAcceptRichText(true);
    // The selection stays visible while the editor has no focus (a tool
    // bar control has it).
    QPalette palette = RichEdit->palette();
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    RichEdit->setPalette(palette);
    RichEdit->setContextMenuPolicy(Qt::PreventContextMenu);
    RichEdit->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    RichEdit->viewport()->installEventFilter(this);
    auto* editorBox = new QVBoxLayout();
    editorBox->setContentsMargins(EditorMargin, EditorMargin, EditorMargin, 0);
    editorBox->addWidget(RichEdit);
    layout->addLayout(editorBox, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    QMenu* numbering = PopupMenu1->addMenu(QStringLiteral("Numbering"));
    numbering->setObjectName(QStringLiteral("Numbering1"));
    connect(numbering->addAction(QStringLiteral("None")), &QAction::triggered, this,
            &TfrmRichEdit::None1Click);
    connect(numbering->addAction(QStringLiteral("Bullets")), &QAction::triggered, this,
            &TfrmRichEdit::Bullets1Click);
    connect(numbering->addAction(QStringLiteral("Numbers")), &QAction::triggered, this,
            &TfrmRichEdit::Bumbers1Click);
    connect(numbering->addAction(QStringLiteral("LowerCase")), &QAction::triggered, this,
            &TfrmRichEdit::LowerCase1Click);
    connect(numbering->addAction(QStringLiteral("UpperCase")), &QAction::triggered, this,
            &TfrmRichEdit::UpperCase1Click);
    numbering->addSeparator();
    connect(numbering->addAction(QStringLiteral("Set Start Number")), &QAction::triggered, this,
            &TfrmRichEdit::SetStartNumber1Click);

    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));

    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmRichEdit::ComboBox1Change);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TfrmRichEdit::SpinEdit1Change);
    connect(RichEdit, &QTextEdit::cursorPositionChanged, this, &TfrmRichEdit::RichEdit1SelectionChange);
    connect(RichEdit, &QTextEdit::selectionChanged, this, &TfrmRichEdit::RichEdit1SelectionChange);
    connect(RichEdit, &QTextEdit::currentCharFormatChanged, this, &TfrmRichEdit::RichEdit1SelectionChange);

    Updating = false;
    RichEdit1SelectionChange();

    // Centred on the screen.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

TfrmRichEdit::~TfrmRichEdit() = default;

void TfrmRichEdit::LoadRtf(std::string_view rtf)
{
    TRichEdit98 loaded;
    loaded.LoadFromStream(rtf);
    // The editor works on a copy of the loaded document (content, formats
    // and default font), with undo and a margin to edit in.
    QTextDocument* document = loaded.Document().clone(RichEdit);
    document->setUndoRedoEnabled(true);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(EditorDocumentMargin);
    document->rootFrame()->setFrameFormat(frame);
    RichEdit->setDocument(document);
    RichEdit->moveCursor(QTextCursor::Start);
    RichEdit1SelectionChange();
}

std::string TfrmRichEdit::SaveRtf() const
{
    return WriteRtf(*RichEdit->document());
}

// ---- window ------------------------------------------------------------------------------

void TfrmRichEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    RichEdit->setFocus();
}

void TfrmRichEdit::closeEvent(QCloseEvent* event)
{
    // Closing the window keeps the edit.
    done(Accepted);
    event->accept();
}

void TfrmRichEdit::keyPressEvent(QKeyEvent* event)
{
    // There is no Cancel: Escape does not close the window.
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool TfrmRichEdit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == RichEdit->viewport() && event->type() == QEvent::MouseButtonPress) {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::RightButton) {
            PopupMenu1->popup(mouse->globalPosition().toPoint());
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---- character buttons --------------------------------------------------------------------

namespace {

void merge(QTextEdit& edit, const QTextCharFormat& format)
{
    edit.mergeCurrentCharFormat(format);
}

} // namespace

void TfrmRichEdit::ToolButton1Click()
{
    QTextCharFormat f;
    f.setFontWeight(RichEdit->fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    merge(*RichEdit, f);
}

void TfrmRichEdit::ToolButton2Click()
{
    QTextCharFormat f;
    f.setFontItalic(!RichEdit->fontItalic());
    merge(*RichEdit, f);
}

void TfrmRichEdit::ToolButton3Click()
{
    QTextCharFormat f;
    f.setFontUnderline(!RichEdit->fontUnderline());
    merge(*RichEdit, f);
}

void TfrmRichEdit::ToolButton5Click()
{
    ColorDialog1->setCurrentColor(RichEdit->textColor());
    if (ColorDialog1->exec() != QDialog::Accepted)
        return;
    QTextCharFormat f;
    f.setForeground(ColorDialog1->currentColor());
    merge(*RichEdit, f);
}

void TfrmRichEdit::ToolButton14Click()
{
    QTextCharFormat f;
    f.setVerticalAlignment(QTextCharFormat::AlignNormal);
    merge(*RichEdit, f);
}

void TfrmRichEdit::ToolButton15Click()
{
    QTextCharFormat f;
    f.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    merge(*RichEdit, f);
}

void TfrmRichEdit::ToolButton16Click()
{
    QTextCharFormat f;
    f.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    merge(*RichEdit, f);
}

// ---- paragraph buttons --------------------------------------------------------------------

void TfrmRichEdit::ToolButton7Click()
{
    RichEdit->setAlignment(Qt::AlignLeft);
}
void TfrmRichEdit::ToolButton8Click()
{
    RichEdit->setAlignment(Qt::AlignHCenter);
}
void TfrmRichEdit::ToolButton9Click()
{
    RichEdit->setAlignment(Qt::AlignRight);
}
void TfrmRichEdit::ToolButton6Click()
{
    RichEdit->setAlignment(Qt::AlignJustify);
}
void TfrmRichEdit::ToolButton12Click()
{
    numbering(nsBullet);
}
void TfrmRichEdit::ToolButton18Click()
{
    numbering(nsArabic);
}
void TfrmRichEdit::ToolButton19Click()
{
    numbering(nsNone);
}

void TfrmRichEdit::numbering(int kind)
{
    QTextCursor cursor = RichEdit->textCursor();
    SetParagraphNumbering(cursor, TNumbering(kind));
}

// ---- font name and size ---------------------------------------------------------------------

void TfrmRichEdit::ComboBox1Change()
{
    if (Updating || ComboBox1->currentIndex() < 0)
        return;
    QTextCharFormat f;
    f.setFontFamilies(QStringList{ComboBox1->currentText()});
    merge(*RichEdit, f);
}

void TfrmRichEdit::SpinEdit1Change()
{
    if (Updating || SpinEdit1->text().isEmpty() || SpinEdit1->value() <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(SpinEdit1->value());
    merge(*RichEdit, f);
}

void TfrmRichEdit::RichEdit1SelectionChange()
{
    Updating = true;
    const QTextCharFormat f = RichEdit->currentCharFormat();
    const QFont documentFont = RichEdit->document()->defaultFont();
    const QStringList families = f.fontFamilies().toStringList();
    const QString family = families.isEmpty() ? documentFont.family() : families.front();
    // No entry for a font that is not listed.
    ComboBox1->setCurrentIndex(ComboBox1->findText(family, Qt::MatchFixedString));
    const double points =
        f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : documentFont.pointSizeF();
    if (points > 0)
        SpinEdit1->setValue(Round(points));
    Updating = false;
}

// ---- numbering menu -------------------------------------------------------------------------

void TfrmRichEdit::None1Click()
{
    numbering(nsNone);
}
void TfrmRichEdit::Bullets1Click()
{
    numbering(nsBullet);
}
void TfrmRichEdit::Bumbers1Click()
{
    numbering(nsArabic);
}
void TfrmRichEdit::LowerCase1Click()
{
    numbering(nsLowerCase);
}
void TfrmRichEdit::UpperCase1Click()
{
    numbering(nsUpperCase);
}

void TfrmRichEdit::SetStartNumber1Click()
{
    std::string answer;
    Dialogs().InputQuery("Numbering Start", "Enter a Number", answer);
    if (answer.empty())
        return;
    bool ok = false;
    const int start = QString::fromStdString(answer).trimmed().toInt(&ok);
    QTextCursor cursor = RichEdit->textCursor();
    SetNumberingStart(cursor, ok ? start : 0);
}

} // namespace orvane
