/*
 * Puts up a dialog for editing rich text, which comes in as RTF through LoadRtf and goes out
 * through SaveRtf. Tool bar and menu handlers change the text at the editor's cursor or selection,
 * mostly by merging a format that sets a single property. The editor's signals lead back to
 * RichEdit1SelectionChange, which shows the font and size found there. Updating is shared by that
 * method and the two box handlers: while it is set, changes of the boxes are not written to the
 * text. Files are read and written from the popup menu, with errors shown in a message box.
 */
#include "platform/RichEditForm.h"

#include "platform/Dialogs.h"
#include "platform/RichText.h"
#include "platform/Round.h"

#include <QAction>
#include <QFile>
#include <QLocale>
#include <QSaveFile>
#include <QColorDialog>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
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
// Applies to the arrows of the box; sizes in between can still be typed.
constexpr int PointSizeStep = 2;
// Widest the font name list grows (pixels), so that the tool bar fits.
constexpr int FontListWidth = 140;
constexpr int ButtonWidth = 24;
// The list's width follows this count and not the longest font name, within FontListWidth.
constexpr int FontListCharacters = 10;
// Space round the document inside the editor (pixels).
constexpr double EditorDocumentMargin = 4;

// Files the editor loads at most (bytes): rich text of any use is far smaller.
constexpr qint64 MaxLoadSize = qint64(64) * 1024 * 1024;
// Label and patterns are parted by a bar, patterns by semicolons. Both cases of an ending are
// listed for file systems that tell them apart.
constexpr const char* FileFilter =
    "Rich Text Files (*.rtf)|*.rtf;*.RTF|Text Files (*.txt)|*.txt;*.TXT|All Files (*)|*";
// Plain text is not offered, because SaveToFile1Click writes RTF whatever the name.
constexpr const char* SaveFilter = "Rich Text Files (*.rtf)|*.rtf;*.RTF|All Files (*)|*";

// The language identifiers of the table with the locale each stands for.
struct TLanguage {
    uint16_t Id;
    const char* Locale;
    // Tells apart entries whose language and territory are the same, such as 0x040A and 0x0C0A,
    // both es_ES. Null where no such note is needed.
    const char* Note;
};
// The order here is the order of the entries in the language menu.
constexpr TLanguage Languages[] = {
    {0x0436, "af_ZA", nullptr}, {0x041C, "sq_AL", nullptr}, {0x0401, "ar_SA", nullptr},
    {0x042D, "eu_ES", nullptr}, {0x0813, "nl_BE", nullptr}, {0x080C, "fr_BE", nullptr},
    {0x0416, "pt_BR", nullptr}, {0x0402, "bg_BG", nullptr}, {0x0423, "be_BY", nullptr},
    {0x0403, "ca_ES", nullptr}, {0x041A, "hr_HR", nullptr}, {0x0405, "cs_CZ", nullptr},
    {0x0406, "da_DK", nullptr}, {0x0413, "nl_NL", nullptr}, {0x0C09, "en_AU", nullptr},
    {0x1009, "en_CA", nullptr}, {0x1409, "en_NZ", nullptr}, {0x1C09, "en_ZA", nullptr},
    {0x0809, "en_GB", nullptr}, {0x0409, "en_US", nullptr}, {0x0425, "et_EE", nullptr},
    {0x0438, "fo_FO", nullptr}, {0x0429, "fa_IR", nullptr}, {0x040B, "fi_FI", nullptr},
    {0x081D, "sv_FI", nullptr}, {0x040C, "fr_FR", nullptr}, {0x0C0C, "fr_CA", nullptr},
    {0x0407, "de_DE", nullptr}, {0x0408, "el_GR", nullptr}, {0x040D, "he_IL", nullptr},
    {0x040E, "hu_HU", nullptr}, {0x0410, "it_IT", nullptr}, {0x040F, "is_IS", nullptr},
    {0x0421, "id_ID", nullptr}, {0x0411, "ja_JP", nullptr}, {0x0412, "ko_KR", nullptr},
    {0x0426, "lv_LV", nullptr}, {0x0427, "lt_LT", nullptr}, {0x042F, "mk_MK", nullptr},
    {0x043E, "ms_MY", nullptr}, {0x080A, "es_MX", nullptr}, {0x0414, "nb_NO", nullptr},
    {0x0814, "nn_NO", nullptr}, {0x0415, "pl_PL", nullptr}, {0x0816, "pt_PT", nullptr},
    {0x0418, "ro_RO", nullptr}, {0x0419, "ru_RU", nullptr}, {0x0C1A, "sr_Cyrl_RS", "Cyrillic"},
    {0x081A, "sr_Latn_RS", "Latin"}, {0x0430, "st_ZA", nullptr}, {0x0804, "zh_CN", nullptr},
    {0x041B, "sk_SK", nullptr}, {0x0424, "sl_SI", nullptr}, {0x040A, "es_ES", "Traditional Sort"},
    {0x0C0A, "es_ES", "Modern Sort"}, {0x041D, "sv_SE", nullptr}, {0x100C, "fr_CH", nullptr},
    {0x0807, "de_CH", nullptr}, {0x0810, "it_CH", nullptr}, {0x041E, "th_TH", nullptr},
    {0x0404, "zh_TW", nullptr}, {0x0431, "ts_ZA", nullptr}, {0x0432, "tn_ZA", nullptr},
    {0x041F, "tr_TR", nullptr}, {0x0422, "uk_UA", nullptr}, {0x0433, "ve_ZA", nullptr},
    {0x042A, "vi_VN", nullptr}, {0x0434, "xh_ZA", nullptr}, {0x0435, "zu_ZA", nullptr},
};
// LanguageIds has this size too and is filled by index, so a new row means changing the number in
// both places and in the declaration.
static_assert(std::size(Languages) == 69);

// The picture of a tool bar button, drawn on 16 by 16 pixels.
QIcon buttonPicture(const char* name)
{
    // The name selects the drawing, and a name not listed below gives an empty, transparent
    // picture.
    const QString button = QString::fromLatin1(name);
    // Starts transparent so that the tool bar's own background shows through.
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QColor ink(32, 32, 32);
    auto letter = [&](const QString& text, QFont font, QRect box) {
        // The font is passed by value, so the size set here does not stay in serif for the next
        // letter.
        font.setPixelSize(box.height());
        p.setFont(font);
        p.setPen(ink);
        p.drawText(box, Qt::AlignCenter, text);
    };
    QFont serif(QStringLiteral("Liberation Serif"));
    // Four text lines, each given by its left end and length.
    auto lines = [&](const int (&row)[4][2], int left) {
        // The rows lie at y 3, 6, 9 and 12. drawLine includes its end point, hence the - 1: start
        // 0 and length 14 with left 1 covers x 1 to 14.
        p.setPen(ink);
        for (int i = 0; i < 4; ++i)
            p.drawLine(left + row[i][0], 3 + 3 * i, left + row[i][0] + row[i][1] - 1, 3 + 3 * i);
    };
    if (button == QLatin1String("ToolButton1")) {
        serif.setBold(true);
        letter(QStringLiteral("B"), serif, QRect(0, 1, 16, 14));
    } else if (button == QLatin1String("ToolButton2")) {
        serif.setItalic(true);
        letter(QStringLiteral("I"), serif, QRect(0, 1, 16, 14));
    } else if (button == QLatin1String("ToolButton3")) {
        letter(QStringLiteral("U"), serif, QRect(0, 0, 16, 12));
        p.drawLine(4, 14, 11, 14);
    } else if (button == QLatin1String("ToolButton5")) {
        letter(QStringLiteral("A"), serif, QRect(0, 0, 16, 12));
        p.fillRect(2, 13, 12, 3, QColor(220, 0, 0));
    } else if (button == QLatin1String("ToolButton14")) {
        letter(QStringLiteral("x"), serif, QRect(0, 2, 16, 12));
    } else if (button == QLatin1String("ToolButton15")) {
        // Subscript and superscript use the same two boxes shifted: here the 2 sits low beside a
        // raised x, in the next case it sits high.
        letter(QStringLiteral("x"), serif, QRect(0, 0, 11, 12));
        letter(QStringLiteral("2"), serif, QRect(9, 8, 7, 8));
    } else if (button == QLatin1String("ToolButton16")) {
        letter(QStringLiteral("x"), serif, QRect(0, 4, 11, 12));
        letter(QStringLiteral("2"), serif, QRect(9, 0, 7, 8));
    } else if (button == QLatin1String("ToolButton7")) {
        const int row[4][2] = {{0, 14}, {0, 9}, {0, 14}, {0, 9}};
        lines(row, 1);
    } else if (button == QLatin1String("ToolButton8")) {
        const int row[4][2] = {{0, 14}, {3, 8}, {0, 14}, {3, 8}};
        lines(row, 1);
    } else if (button == QLatin1String("ToolButton9")) {
        const int row[4][2] = {{0, 14}, {5, 9}, {0, 14}, {5, 9}};
        lines(row, 1);
    } else if (button == QLatin1String("ToolButton6")) {
        const int row[4][2] = {{0, 14}, {0, 14}, {0, 14}, {0, 14}};
        lines(row, 1);
    } else if (button == QLatin1String("ToolButton12") || button == QLatin1String("ToolButton18")
               || button == QLatin1String("ToolButton19")) {
        // The three list buttons share these lines, which start at x 6 and leave room for bullets
        // or digits on the left. ToolButton19 stands for no list and leaves that room blank.
        const int row[4][2] = {{0, 9}, {0, 7}, {0, 9}, {0, 7}};
        lines(row, 6);
        if (button == QLatin1String("ToolButton12")) {
            p.fillRect(1, 2, 3, 3, ink);
            p.fillRect(1, 8, 3, 3, ink);
        } else if (button == QLatin1String("ToolButton18")) {
            letter(QStringLiteral("1"), serif, QRect(0, 0, 5, 7));
            letter(QStringLiteral("2"), serif, QRect(0, 6, 5, 7));
        }
    }
    // The painter has to let go of the pixmap before the icon takes it.
    p.end();
    return QIcon(pixmap);
}

void showError(const std::string& text)
{
    Dialogs().MessageBox(text, "Error", MB_OK | MB_ICONERROR);
}

} // namespace

// Copied from Languages, so that the identifiers and the names found by LanguageName cannot drift
// apart. Languages is a compile-time constant and is ready whenever this runs.
const std::array<uint16_t, 69> TfrmRichEdit::LanguageIds = [] {
    std::array<uint16_t, 69> ids{};
    for (size_t i = 0; i < ids.size(); ++i)
        ids[i] = Languages[i].Id;
    return ids;
}();

QString TfrmRichEdit::LanguageName(uint16_t languageId)
{
    // A plain search is enough for a table this short; the first row with the identifier wins.
    for (const TLanguage& language : Languages) {
        if (language.Id != languageId)
            continue;
        const QLocale locale(QString::fromLatin1(language.Locale));
        QString name = QLocale::languageToString(locale.language());
        QString detail = QLocale::territoryToString(locale.territory());
        // The note follows the territory inside the brackets, so 0x0C0A ends in "Modern Sort)" and
        // 0x040A in "Traditional Sort)".
        if (language.Note)
            detail += QStringLiteral(", ") + QString::fromLatin1(language.Note);
        // A locale Qt does not know shows its code.
        if (locale.language() == QLocale::C)
            return QString::fromLatin1(language.Locale);
        return name + QStringLiteral(" (") + detail + QStringLiteral(")");
    }
    // An identifier outside the table is shown as four hexadecimal digits: 0x0ABC becomes "0ABC".
    return QStringLiteral("%1").arg(languageId, 4, 16, QLatin1Char('0')).toUpper();
}

// Builds the whole window in code. The boxes are filled before their signals are connected, so
// filling them cannot reach the change handlers, and the state shown is taken from the editor only
// at the end.
TfrmRichEdit::TfrmRichEdit(QWidget* owner) : QDialog(owner)
{
    setWindowTitle(QString::fromLatin1(Caption));
    // A sizeable window with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(true);
    resize(InitialWidth, InitialHeight);

    auto* layout = new QVBoxLayout(this);
    // No margins here, so that the tool bar reaches the window's edges; the editor gets its own
    // margins further down.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    ToolBar1 = new QToolBar(this);
    ToolBar1->setObjectName(QStringLiteral("ToolBar1"));
    layout->addWidget(ToolBar1);

    // Each button shows a picture drawn here; its caption is the text
    // beside it where a style asks for text.
    auto button = [&](const char* name, const QString& text, const QString& tip,
                      void (TfrmRichEdit::*handler)()) {
        // The name serves twice, as the object name and as the key for buttonPicture, so renaming
        // a button means changing the picture code as well.
        QAction* action = ToolBar1->addAction(text);
        action->setObjectName(QString::fromLatin1(name));
        action->setToolTip(tip);
        action->setIcon(buttonPicture(name));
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
    // Without this policy the box would grow with the longest installed font name and push the
    // size box off the bar.
    ComboBox1->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    ComboBox1->setMinimumContentsLength(FontListCharacters);
    ComboBox1->addItems(QFontDatabase::families());
    // Only a starting entry: the call of RichEdit1SelectionChange below replaces it with the
    // editor's font.
    if (ComboBox1->count() > 0)
        ComboBox1->setCurrentIndex(0);
    ToolBar1->addWidget(ComboBox1);

    SpinEdit1 = new QSpinBox(ToolBar1);
    SpinEdit1->setObjectName(QStringLiteral("SpinEdit1"));
    // The range also limits what RichEdit1SelectionChange can show: a larger size in the text
    // appears as the maximum.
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
    // Copies the active highlight colours to the inactive group, so the user still sees what a
    // choice in the font list will change.
    palette.setColor(QPalette::Inactive, QPalette::Highlight,
                     palette.color(QPalette::Active, QPalette::Highlight));
    palette.setColor(QPalette::Inactive, QPalette::HighlightedText,
                     palette.color(QPalette::Active, QPalette::HighlightedText));
    RichEdit->setPalette(palette);
    // Qt's own menu is turned off for the editor and for its viewport, since the popup menu opens
    // from eventFilter instead. Mouse presses arrive at the viewport, so the filter has to be
    // installed there and not on the editor.
    RichEdit->setContextMenuPolicy(Qt::PreventContextMenu);
    RichEdit->viewport()->setContextMenuPolicy(Qt::PreventContextMenu);
    RichEdit->viewport()->installEventFilter(this);
    auto* editorBox = new QVBoxLayout();
    editorBox->setContentsMargins(EditorMargin, EditorMargin, EditorMargin, 0);
    editorBox->addWidget(RichEdit);
    // The stretch of 1 gives the editor all the height the tool bar leaves.
    layout->addLayout(editorBox, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    // Menus hide tool tips by default; without this the reason why Insert Object is disabled would
    // not be seen.
    PopupMenu1->setToolTipsVisible(true);
    LoadFromFile1 = PopupMenu1->addAction(QStringLiteral("Load From File"));
    LoadFromFile1->setObjectName(QStringLiteral("LoadFromFile1"));
    connect(LoadFromFile1, &QAction::triggered, this, &TfrmRichEdit::LoadFromFile1Click);
    SaveToFile1 = PopupMenu1->addAction(QStringLiteral("Save To File"));
    SaveToFile1->setObjectName(QStringLiteral("SaveToFile1"));
    connect(SaveToFile1, &QAction::triggered, this, &TfrmRichEdit::SaveToFile1Click);
    PopupMenu1->addSeparator();
    InsertObject1 = PopupMenu1->addAction(QStringLiteral("Insert Object"));
    InsertObject1->setObjectName(QStringLiteral("InsertObject1"));
    InsertObject1->setEnabled(false);
    InsertObject1->setToolTip(QString::fromLatin1(InsertObjectUnavailable));
    InsertObject1->setStatusTip(QString::fromLatin1(InsertObjectUnavailable));
    connect(InsertObject1, &QAction::triggered, this, &TfrmRichEdit::InsertObject1Click);
    PopupMenu1->addSeparator();
    // This local name hides the member function numbering() in the rest of the constructor.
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
    PopupMenu1->addSeparator();
    SetLanguage1 = PopupMenu1->addMenu(QStringLiteral("Set Language"));
    SetLanguage1->setObjectName(QStringLiteral("SetLanguage1"));
    // One entry for each identifier, in table order. The lambda takes id by value, because the
    // loop variable is gone by the time an entry is chosen.
    for (uint16_t id : LanguageIds) {
        QAction* item = SetLanguage1->addAction(LanguageName(id));
        item->setData(int(id));
        connect(item, &QAction::triggered, this, [this, id] { SetLanguage(id); });
    }

    ColorDialog1 = new QColorDialog(this);
    ColorDialog1->setObjectName(QStringLiteral("ColorDialog1"));

    // The two boxes write to the text; the three editor signals below read from it.
    // currentCharFormatChanged is needed as well, since a button can change the format without
    // moving the cursor or the selection.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmRichEdit::ComboBox1Change);
    connect(SpinEdit1, &QSpinBox::valueChanged, this, &TfrmRichEdit::SpinEdit1Change);
    connect(RichEdit, &QTextEdit::cursorPositionChanged, this, &TfrmRichEdit::RichEdit1SelectionChange);
    connect(RichEdit, &QTextEdit::selectionChanged, this, &TfrmRichEdit::RichEdit1SelectionChange);
    connect(RichEdit, &QTextEdit::currentCharFormatChanged, this, &TfrmRichEdit::RichEdit1SelectionChange);

    // From here on changes of the boxes count as the user's. The call that follows guards itself
    // by setting the flag again while it fills them.
    Updating = false;
    RichEdit1SelectionChange();

    // Centred on the screen.
    if (QScreen* s = screen())
        move(s->availableGeometry().center() - rect().center());
}

TfrmRichEdit::~TfrmRichEdit() = default;

void TfrmRichEdit::LoadRtf(std::string_view rtf)
{
    // The text is read into a separate object first, so if reading throws, the editor still has
    // its present document.
    TRichEdit98 loaded;
    loaded.LoadFromStream(rtf);
    // The editor works on a copy of the loaded document (content, formats
    // and default font), with undo and a margin to edit in.
    QTextDocument* document = loaded.Document().clone(RichEdit);
    // Enabled on the copy, so that the user's changes can be undone.
    document->setUndoRedoEnabled(true);
    QTextFrameFormat frame = document->rootFrame()->frameFormat();
    frame.setMargin(EditorDocumentMargin);
    document->rootFrame()->setFrameFormat(frame);
    RichEdit->setDocument(document);
    RichEdit->moveCursor(QTextCursor::Start);
    // Called directly, so that the boxes show the new document's font whether or not the calls
    // above raised a signal.
    RichEdit1SelectionChange();
}

std::string TfrmRichEdit::SaveRtf() const
{
    // Writes the live document, so it can be called while the window is open, as SaveToFile1Click
    // does, and after it has closed.
    return WriteRtf(*RichEdit->document());
}

// ---- window ------------------------------------------------------------------------------

void TfrmRichEdit::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Done after the base class has handled the event, so that typing goes to the text and not to
    // a tool bar control.
    RichEdit->setFocus();
}

void TfrmRichEdit::closeEvent(QCloseEvent* event)
{
    // Closing the window keeps the edit.
    done(Accepted);
    // The base class is not called, because QDialog's own handling of a close would reject the
    // dialog, and a caller testing for Accepted would drop the text.
    event->accept();
}

void TfrmRichEdit::keyPressEvent(QKeyEvent* event)
{
    // There is no Cancel: Escape does not close the window.
    if (event->key() == Qt::Key_Escape) {
        // QDialog would reject on Escape. Accepting the event ends it here; every other key goes
        // on to the base class.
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
            // popup returns at once and the menu runs on its own. Returning true keeps the press
            // from the editor, so the selection the menu commands act on is left as it is.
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
    // Only the properties set in format are changed: making a mixed selection bold keeps its
    // colours and fonts. Without a selection the format applies to what is typed next.
    edit.mergeCurrentCharFormat(format);
}

} // namespace

void TfrmRichEdit::ToolButton1Click()
{
    QTextCharFormat f;
    // Weights from DemiBold up count as bold, so semi-bold text turns normal at the first click.
    // The weight at the cursor decides for the whole selection, which ends up uniform.
    f.setFontWeight(RichEdit->fontWeight() >= QFont::DemiBold ? QFont::Normal : QFont::Bold);
    merge(*RichEdit, f);
}

void TfrmRichEdit::ToolButton2Click()
{
    QTextCharFormat f;
    // Read at the cursor and applied to the whole selection, so partly italic text becomes all
    // italic or all upright.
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
    // The dialog is kept between uses, so it has to be set to the colour at the cursor each time.
    // Cancelling leaves the text untouched.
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
    // Subscript and superscript are values of one property, so this single value undoes either,
    // and setting one replaces the other.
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
    // Works on paragraphs, not characters: the one with the cursor, or all that the selection
    // touches.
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
    // The list buttons and the numbering menu meet in numbering(), so an entry and its button
    // cannot behave differently.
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
    // textCursor() returns a copy that carries the position and selection; changes made through it
    // go into the editor's document. kind is cast unchecked and must be a TNumbering value.
    QTextCursor cursor = RichEdit->textCursor();
    SetParagraphNumbering(cursor, TNumbering(kind));
}

// ---- font name and size ---------------------------------------------------------------------

void TfrmRichEdit::ComboBox1Change()
{
    // The index is -1 when the font at the cursor is not in the list; there is then no name to
    // apply.
    if (Updating || ComboBox1->currentIndex() < 0)
        return;
    QTextCharFormat f;
    // Replaces the whole family list, so fallback families from the loaded text do not survive a
    // choice made here.
    f.setFontFamilies(QStringList{ComboBox1->currentText()});
    merge(*RichEdit, f);
}

void TfrmRichEdit::SpinEdit1Change()
{
    // Without the test of Updating, merely moving the cursor would write the displayed size back,
    // turning a fractional size into a whole one.
    if (Updating || SpinEdit1->text().isEmpty() || SpinEdit1->value() <= 0)
        return;
    QTextCharFormat f;
    f.setFontPointSize(SpinEdit1->value());
    merge(*RichEdit, f);
}

void TfrmRichEdit::RichEdit1SelectionChange()
{
    // Has to be set before the boxes are touched, because setCurrentIndex and setValue call the
    // change handlers at once.
    Updating = true;
    const QTextCharFormat f = RichEdit->currentCharFormat();
    const QFont documentFont = RichEdit->document()->defaultFont();
    const QStringList families = f.fontFamilies().toStringList();
    // Text without a font of its own shows the document's default font. Of several families only
    // the first is shown.
    const QString family = families.isEmpty() ? documentFont.family() : families.front();
    // No entry for a font that is not listed.
    ComboBox1->setCurrentIndex(ComboBox1->findText(family, Qt::MatchFixedString));
    // fontPointSize() gives 0 when the format sets no size, so the property is tested first and
    // the default font's size used in its place.
    const double points =
        f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : documentFont.pointSizeF();
    // A font sized in pixels reports -1 points; the box then keeps the number it had.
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
    // An empty answer leaves the numbering as it is.
    if (answer.empty())
        return;
    bool ok = false;
    // " 5 " gives 5, while "abc" fails to convert and passes 0 on to SetNumberingStart.
    const int start = QString::fromStdString(answer).trimmed().toInt(&ok);
    QTextCursor cursor = RichEdit->textCursor();
    SetNumberingStart(cursor, ok ? start : 0);
}

// ---- files, objects and language ------------------------------------------------------------

void TfrmRichEdit::LoadFromFile1Click()
{
    const std::string name = Dialogs().OpenFile("Open", {}, FileFilter);
    if (name.empty())
        return;
    QFile file(QString::fromStdString(name));
    if (!file.open(QIODevice::ReadOnly)) {
        showError("Cannot open file \"" + name + "\". " + file.errorString().toStdString());
        return;
    }
    // Turned away by its reported size, before any memory is taken for the content.
    if (file.size() > MaxLoadSize) {
        showError("The file \"" + name + "\" is too large to edit here.");
        return;
    }
    // Asks for one byte more than allowed, because size() may be out of date or 0 for something
    // that is not a plain file. Getting that extra byte shows the limit is passed.
    const QByteArray bytes = file.read(MaxLoadSize + 1);
    if (file.error() != QFileDevice::NoError || bytes.size() > MaxLoadSize) {
        showError("Cannot read file \"" + name + "\". " + file.errorString().toStdString());
        return;
    }
    // Rich text when it says so, else plain text (UTF-8, or Latin-1 when it is not).
    if (bytes.startsWith("{\\rtf")) {
        // A parse error is shown and goes no further; LoadRtf changes the editor only after
        // reading has succeeded.
        try {
            LoadRtf(std::string_view(bytes.constData(), size_t(bytes.size())));
        } catch (const std::exception& e) {
            showError(e.what());
        }
        return;
    }
    // Bytes that are not valid UTF-8 turn into the replacement character. A lone E9 byte does so,
    // and the second reading as Latin-1 makes it an e with an acute accent.
    QString text = QString::fromUtf8(bytes);
    if (text.contains(QChar::ReplacementCharacter))
        text = QString::fromLatin1(bytes);
    RichEdit->setPlainText(text);
    RichEdit->moveCursor(QTextCursor::Start);
}

void TfrmRichEdit::SaveToFile1Click()
{
    const std::string name = Dialogs().SaveFile("Save As", {}, SaveFilter);
    if (name.empty())
        return;
    // Written beside the file and put in its place once complete.
    QSaveFile file(QString::fromStdString(name));
    // The text is made before the file is opened, so an exception here leaves nothing half
    // written.
    const std::string rtf = SaveRtf();
    // The order matters: commit() runs only when all bytes were taken. If any step fails, the file
    // that was there before stays as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(rtf.data(), qint64(rtf.size())) != qint64(rtf.size())
        || !file.commit())
        showError("Cannot write file \"" + name + "\". " + file.errorString().toStdString());
}

void TfrmRichEdit::InsertObject1Click()
{
    // The menu entry is disabled by the constructor; should the handler be called all the same, it
    // gives the reason shown in the entry's tool tip.
    Dialogs().MessageBox(InsertObjectUnavailable, "Insert Object", MB_OK | MB_ICONINFORMATION);
}

void TfrmRichEdit::SetLanguage(int languageId)
{
    // Works on a copy of the cursor and then hands it back, which keeps position and selection and
    // lets the editor take up the format found there.
    QTextCursor cursor = RichEdit->textCursor();
    SetTextLanguage(cursor, languageId);
    RichEdit->setTextCursor(cursor);
}

} // namespace orvane
