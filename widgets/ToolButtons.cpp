/*
 * Flat tool bar buttons and the drop-down pickers that sit beside them are painted and wired here.
 * A button paints its frame, glyph and caption in that order, then hands the same painter to
 * paintExtras, where subclasses add a swatch or a drop arrow. The pickers share a base that turns
 * Qt's change signals into OnChange unless a quiet flag is up. Style samples and font rows are
 * drawn by the combos' own functions, which small item delegates call for the open list. News
 * reaches the owner through std::function members, each tested before it is called, so one left
 * unset is simply skipped.
 */
#include "widgets/ToolButtons.h"

#include "platform/CanvasPath.h"
#include "platform/QtCanvas.h"
#include "widgets/MenuPaint.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QStyledItemDelegate>
#include <QStylePainter>

namespace orvane {

namespace {

QColor sysColor(TColor c)
{
    return ToQColor(ColorToRGB(c));
}

// The size is set in pixels because the painting code uses fixed pixel offsets; a point size would
// grow with the screen's resolution. 8 * 96 / 72 is 10.67, rounded to 11.
QFont barFont()
{
    QFont font("Tahoma");
    font.setPixelSize(11); // 8 points at 96 dots per inch
    return font;
}

// A dark column with a light one to its right reads as a groove. Both stop short of the ends: with
// h = 22 they run from row 2 to row 19.
void etchedEdge(QPainter& p, int x, int h)
{
    p.setPen(sysColor(clBtnShadow));
    p.drawLine(x, 2, x, h - 3);
    p.setPen(sysColor(clBtnHighlight));
    p.drawLine(x + 1, 2, x + 1, h - 3);
}

} // namespace

// ---- TCommandButton ----------------------------------------------------------------------

TCommandButton::TCommandButton(QWidget* parent) : QAbstractButton(parent)
{
    setFont(barFont());
    // Without focus, a click on the bar leaves the keyboard with the widget that had it.
    setFocusPolicy(Qt::NoFocus);
    resize(23, 22);
    // Since nextCheckState does nothing, a click on a latching button reports here but does not
    // change its checked state; that takes a call to setChecked.
    connect(this, &QAbstractButton::clicked, this, [this] {
        if (OnClick)
            OnClick(*this);
    });
}

void TCommandButton::enterEvent(QEnterEvent* e)
{
    QAbstractButton::enterEvent(e);
    // The flag is set before the callback runs, so a handler that asks Hovered() already gets the
    // new state. The same order holds on leaving.
    hovered_ = true;
    update();
    if (OnControlEnter)
        OnControlEnter(*this);
}

void TCommandButton::leaveEvent(QEvent* e)
{
    QAbstractButton::leaveEvent(e);
    hovered_ = false;
    update();
    if (OnControlLeave)
        OnControlLeave(*this);
}

void TCommandButton::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const int w = width(), h = height();
    // Pressed and latched share the sunken frame. The dithered face is for a latched button at
    // rest only, so hovering over it or pressing it shows the plain face inside the same frame.
    const bool down = isDown() || isChecked();
    if (isChecked() && !isDown() && !hovered_) {
        // A latched button: dithered light face.
        p.fillRect(rect(), QBrush(sysColor(clBtnHighlight), Qt::Dense4Pattern));
    }
    // A disabled button gets no frame, even when checked. The two pens swap between raised and
    // sunken: the top and left edges are light when raised and dark when down.
    if (isEnabled() && (down || hovered_)) {
        p.setPen(sysColor(down ? clBtnShadow : clBtnHighlight));
        p.drawLine(0, 0, w - 1, 0);
        p.drawLine(0, 0, 0, h - 1);
        p.setPen(sysColor(down ? clBtnHighlight : clBtnShadow));
        p.drawLine(w - 1, 0, w - 1, h - 1);
        p.drawLine(0, h - 1, w - 1, h - 1);
    }
    if (ButtonGlyph.Width() > 0) {
        const TBitmap glyph = TransparentGlyph(ButtonGlyph);
        QImage image = glyph.Image().convertToFormat(QImage::Format_ARGB32);
        if (!isEnabled()) {
            QStyleOption option;
            option.initFrom(this);
            // The style derives the greyed picture from the normal glyph, so no second bitmap is
            // needed.
            const QPixmap disabled = style()->generatedIconPixmap(QIcon::Disabled, QPixmap::fromImage(image), &option);
            p.drawPixmap(3, 3, disabled);
        } else {
            p.drawImage(3, 3, image);
        }
        // The offset is worked out once and then kept: a glyph 16 wide gives 24. A later glyph of
        // another width does not move the caption unless TextLeft is set back to 0.
        if (TextLeft == 0)
            TextLeft = ButtonGlyph.Width() + 8;
    } else if (TextLeft == 0) {
        TextLeft = 2;
    }
    if (!ButtonText.empty()) {
        // This is the top of the text, not its baseline. drawText wants the baseline, hence the
        // ascent added below. The default height of 22 takes the 4 pixel margin.
        const int line = h > 21 ? 4 : 2;
        const QString text = QString::fromStdString(ButtonText);
        const int ascent = fontMetrics().ascent();
        if (!isEnabled()) {
            // The white copy goes first, one pixel right and down, so that the grey text lies over
            // it and looks engraved.
            p.setPen(Qt::white);
            p.drawText(TextLeft + 1, line + 1 + ascent, text);
            p.setPen(QColor(0x80, 0x80, 0x80));
            p.drawText(TextLeft, line + ascent, text);
        } else {
            p.setPen(palette().color(QPalette::ButtonText));
            p.drawText(TextLeft, line + ascent, text);
        }
    }
    paintExtras(p);
}

// Everything is placed from the right edge, so the arrow follows the button's width. At the
// default width of 23 the groove is at columns 11 and 12, and the triangle spans 14 to 20 with its
// tip at (17, 11). The groove's height is fixed at 22, whatever the button's height. A disabled
// button gets only a pale outline of the triangle.
void TCommandButton::paintDropArrow(QPainter& p, bool etched)
{
    const int w = width();
    if (etched)
        etchedEdge(p, w - 12, 22);
    const QPoint tri[3] = {{w - 9, 8}, {w - 3, 8}, {w - 6, 11}};
    if (isEnabled()) {
        p.setPen(Qt::black);
        p.setBrush(Qt::black);
    } else {
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.setBrush(Qt::NoBrush);
    }
    p.drawPolygon(tri, 3);
}

void TColorCommandButton::paintExtras(QPainter& p)
{
    // QRect built from two points includes both, so the swatch covers columns 22 to 33 beside a
    // glyph, or 2 to 14 without one. A one pixel pen makes drawRect cover one more column and row
    // than the rectangle's size, which the adjusted calls below take back.
    const QRect swatch = HasGlyph ? QRect(QPoint(22, 5), QPoint(33, 16)) : QRect(QPoint(2, 5), QPoint(14, 16));
    if (isEnabled()) {
        p.setPen(Qt::black);
        // The value -255 is tested before any conversion: it does not reach ColorToRGB but gives a
        // red swatch with a white L on it.
        p.setBrush(Color == -255 ? QColor(0xFF, 0, 0) : ToQColor(ColorToRGB(Color)));
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
        if (Color == -255) {
            QFont font("Arial Black");
            font.setPixelSize(10);
            font.setBold(true);
            p.setFont(font);
            p.setPen(Qt::white);
            p.drawText(HasGlyph ? 25 : 5, 5 + QFontMetrics(font).ascent(), "L");
        }
    } else {
        p.setPen(QColor(0xC0, 0xC0, 0xC0));
        p.setBrush(Qt::NoBrush);
        p.drawRect(swatch.adjusted(0, 0, -1, -1));
    }
    paintDropArrow(p, Hovered());
}

void TOptionsCommandButton::paintExtras(QPainter& p)
{
    // A disabled button keeps its pale arrow but shows no groove under the pointer.
    paintDropArrow(p, Hovered() && isEnabled());
}

void TListCommandButton::paintExtras(QPainter& p)
{
    if (!MenuBarLook)
        paintDropArrow(p, Hovered());
}

// ---- TCommandPanel, TCommandEdit ---------------------------------------------------------

TCommandPanel::TCommandPanel(QWidget* parent) : QLabel(parent)
{
    setFont(barFont());
    resize(120, 18);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setIndent(3);
}

void TCommandPanel::paintEvent(QPaintEvent* e)
{
    // The label paints first, so the border lies on top of it. The painter is created only
    // afterwards because a widget can have just one active painter at a time.
    QLabel::paintEvent(e);
    QPainter p(this);
    p.setPen(sysColor(clBtnShadow));
    p.drawLine(0, 0, width() - 1, 0);
    p.drawLine(0, 0, 0, height() - 1);
    p.setPen(sysColor(clBtnHighlight));
    p.drawLine(width() - 1, 0, width() - 1, height() - 1);
    p.drawLine(0, height() - 1, width() - 1, height() - 1);
}

TCommandEdit::TCommandEdit(QWidget* parent) : QLineEdit(parent)
{
    QFont font("Courier New");
    font.setPixelSize(13);
    setFont(font);
    resize(120, 21);
}

// Typing changes the text on the key press, so by the release text() already holds the new
// character.
void TCommandEdit::keyReleaseEvent(QKeyEvent* e)
{
    QLineEdit::keyReleaseEvent(e);
    if (OnKeyUp)
        OnKeyUp(e->key(), text().toStdString());
}

// ---- combos ------------------------------------------------------------------------------

TCommandCombo::TCommandCombo(QWidget* parent) : QComboBox(parent)
{
    setFont(barFont());
    setFocusPolicy(Qt::ClickFocus);
    // Each kind of box reports through one signal only. Picking an item in an editable box changes
    // both the index and the text, and without the isEditable tests OnChange would be called
    // twice.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (!quiet_ && !isEditable() && OnChange)
            OnChange(index, currentText().toStdString());
    });
    connect(this, &QComboBox::editTextChanged, this, [this](const QString& text) {
        if (!quiet_ && isEditable() && OnChange)
            OnChange(currentIndex(), text.toStdString());
    });
}

// The flag works because these signals are delivered inside setCurrentIndex, before it is cleared.
// Other listeners still hear the change, which blocking signals would prevent.
void TCommandCombo::SetIndexQuietly(int index)
{
    quiet_ = true;
    setCurrentIndex(index);
    quiet_ = false;
}

void TCommandCombo::SetTextQuietly(const QString& text)
{
    quiet_ = true;
    setEditText(text);
    quiet_ = false;
}

namespace {

// The row number is passed on as the style index, so the order of the items must stay that of the
// tables in DrawSample.
class TStyleDelegate : public QStyledItemDelegate {
public:
    TStyleDelegate(TStyleKind kind, QObject* parent) : QStyledItemDelegate(parent), kind_(kind) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        const bool selected = option.state & QStyle::State_Selected;
        p->fillRect(option.rect, selected ? option.palette.highlight() : option.palette.base());
        TStyleCombo::DrawSample(*p, kind_, index.row(), option.rect);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {80, 16}; }

private:
    TStyleKind kind_;
};

} // namespace

TStyleCombo::TStyleCombo(TStyleKind kind, QWidget* parent) : TCommandCombo(parent), kind_(kind)
{
    // The counts match what DrawSample can draw: six pen styles, seven row styles, eight brushes
    // and widths 1 to 10. Only the width items have text, so OnChange gets an empty string for the
    // other kinds and the index carries the choice.
    const int count = kind == TStyleKind::PenStyle ? 6 : kind == TStyleKind::RowStyle ? 7
                    : kind == TStyleKind::BrushStyle ? 8 : 10;
    for (int i = 0; i < count; ++i)
        addItem(kind == TStyleKind::PenWidth ? QString::number(i + 1) : QString());
    setItemDelegate(new TStyleDelegate(kind, this));
    SetIndexQuietly(0);
    resize(90, 22);
}

// Serves both the list rows and the closed box, so the two look alike. Painter state is saved and
// restored because the caller goes on using the same painter.
void TStyleCombo::DrawSample(QPainter& p, TStyleKind kind, int index, const QRect& r)
{
    p.save();
    // QRect::right() is the last column inside, so one is added to make right and bottom
    // exclusive. A row 16 high at top 0 has bottom 16.
    const int left = r.left(), top = r.top(), right = r.right() + 1, bottom = r.bottom() + 1;
    switch (kind) {
    case TStyleKind::PenStyle: {
        const QRect inner(QPoint(left, top + 3), QPoint(right - 1, bottom - 4));
        static const Qt::PenStyle styles[] = {Qt::SolidLine,      Qt::DashLine,       Qt::DotLine,
                                              Qt::DashDotLine,    Qt::DashDotDotLine, Qt::NoPen};
        const int mid = inner.top() + inner.height() / 2;
        // An index out of range takes the nearest style instead of reading past the table. The
        // last entry, NoPen, draws no line and leaves an empty box; the pen is then replaced so
        // the frame is solid in every case.
        p.setPen(QPen(Qt::black, 1, styles[std::clamp(index, 0, 5)]));
        p.drawLine(left, mid, right, mid);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(inner.adjusted(0, 0, -1, -1));
        break;
    }
    case TStyleKind::RowStyle: {
        const int m = top + (bottom - top) / 2;
        p.setPen(QPen(Qt::black, 1));
        p.setBrush(Qt::black);
        p.drawLine(left, m, right - 1, m);
        // Draws one arrow head with its tip on the edge and its base 10 pixels inward. Filled
        // heads rely on the black brush set above; the open ones are polylines, which ignore the
        // brush.
        auto head = [&](bool atRight, bool filled) {
            const int tip = atRight ? right - 1 : left;
            const int base = atRight ? tip - 10 : tip + 10;
            const QPoint pts[3] = {{base, m - 5}, {tip, m}, {base, m + 5}};
            if (filled)
                p.drawPolygon(pts, 3);
            else
                p.drawPolyline(pts, 3);
        };
        // Index 0 is a bare line. 1, 2 and 3 put filled heads at the right, the left and both
        // ends; 4, 5 and 6 do the same with open heads.
        if (index == 1 || index == 3)
            head(true, true);
        if (index == 2 || index == 3)
            head(false, true);
        if (index == 4 || index == 6)
            head(true, false);
        if (index == 5 || index == 6)
            head(false, false);
        // With the black brush still set, the frame would be filled and hide the sample.
        p.setBrush(Qt::NoBrush);
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    case TStyleKind::BrushStyle: {
        static const Qt::BrushStyle styles[] = {Qt::SolidPattern, Qt::NoBrush,   Qt::HorPattern,   Qt::VerPattern,
                                                Qt::BDiagPattern, Qt::FDiagPattern, Qt::CrossPattern, Qt::DiagCrossPattern};
        p.setPen(Qt::black);
        p.setBrush(QBrush(Qt::black, styles[std::clamp(index, 0, 7)]));
        p.drawRect(r.adjusted(0, 0, -1, -1));
        break;
    }
    case TStyleKind::PenWidth: {
        // The 18 pixels left free on the right make room for the number.
        const QRect inner(QPoint(left + 3, top + 3), QPoint(right - 18, bottom - 4));
        const int m = inner.top() + inner.height() / 2;
        // Flat caps keep thick lines from growing past their end points towards the frame.
        p.setPen(QPen(Qt::black, index + 1, Qt::SolidLine, Qt::FlatCap));
        p.drawLine(inner.left() + 5, m, inner.right() - 4, m);
        p.setPen(Qt::black);
        p.setBrush(Qt::NoBrush);
        p.drawRect(inner.adjusted(0, 0, -1, -1));
        p.drawText(QRect(QPoint(right - 20, top), QPoint(right - 1, bottom - 1)), Qt::AlignVCenter | Qt::AlignLeft,
                   QString::number(index + 1));
        break;
    }
    }
    p.restore();
}

void TStyleCombo::paintEvent(QPaintEvent*)
{
    QStylePainter painter(this);
    QStyleOptionComboBox option;
    initStyleOption(&option);
    // With the text cleared, the style supplies the box and its arrow, while the sample, including
    // a pen width's number, is drawn into the field below. With no current item the field stays
    // empty.
    option.currentText.clear();
    painter.drawComplexControl(QStyle::CC_ComboBox, option);
    const QRect field = style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, this);
    if (currentIndex() >= 0)
        DrawSample(painter, kind_, currentIndex(), field.adjusted(1, 1, -1, -1));
}

namespace {

// Passes painting back to the combo, which knows the item font setting. The combo is also its
// parent, so the pointer stays valid for the delegate's life.
class TFontDelegate : public QStyledItemDelegate {
public:
    explicit TFontDelegate(TFontCombo* combo) : QStyledItemDelegate(combo), combo_(combo) {}
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        combo_->DrawListItem(*p, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {120, 16}; }

private:
    TFontCombo* combo_;
};

} // namespace

TFontCombo::TFontCombo(QWidget* parent) : TCommandCombo(parent)
{
    resize(140, 22);
    setMaxVisibleItems(16);
    setItemDelegate(new TFontDelegate(this));
    SetTTonly(false);
    // The base class connected first, so OnChange has already run when this handler starts. Only
    // the family is replaced and each window keeps its size and weight. Controls that set their
    // own font, as those here do, keep their family.
    connect(this, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (Quiet() || !updateAllForms_ || index < 0)
            return;
        const QString family = itemText(index);
        for (QWidget* form : QApplication::topLevelWidgets()) {
            QFont font = form->font();
            font.setFamily(family);
            form->setFont(font);
        }
    });
}

void TFontCombo::SetUseItemFont(bool value)
{
    useItemFont_ = value;
    // The refill also moves the selection back to the first family, without calling OnChange.
    SetTTonly(ttOnly_);
}

bool TFontCombo::IsTrueTypeFont(int index) const
{
    if (index < 0 || index >= count())
        return false;
    // The test is whether Qt can scale the face smoothly, not the format of the font file.
    return QFontDatabase::isSmoothlyScalable(itemText(index));
}

QImage TFontCombo::TrueTypeMarker(const QColor& back)
{
    QImage marker(12, 12, QImage::Format_ARGB32);
    marker.fill(back);
    QPainter p(&marker);
    // Each T is 8 wide and 9 high. The black one at (4, 3) therefore ends at column 11 and row 11,
    // just filling the image, and it is drawn last so that it overlaps the grey one.
    auto tShape = [&p](const QColor& color, int a, int b) {
        p.setPen(QPen(color, 1));
        p.drawLine(a, b, a + 7, b);
        p.drawLine(a + 7, b, a + 7, b + 3);
        p.drawLine(a, b, a, b + 3);
        p.drawLine(a + 1, b, a + 1, b + 1);
        p.drawLine(a + 6, b, a + 6, b + 1);
        p.drawLine(a + 3, b, a + 3, b + 8);
        p.drawLine(a + 4, b, a + 4, b + 8);
        p.drawLine(a + 1, b + 8, a + 6, b + 8);
    };
    tShape(QColor(128, 128, 128), 0, 0);
    tShape(Qt::black, 4, 3);
    return marker;
}

void TFontCombo::DrawListItem(QPainter& p, int index, const QRect& rect, bool selected) const
{
    if (index < 0 || index >= count())
        return;
    p.save();
    // The list's own palette is preferred, so that rows match the view they are drawn in.
    const QPalette& palette = view() ? view()->palette() : this->palette();
    const QColor back = palette.color(selected ? QPalette::Highlight : QPalette::Base);
    p.fillRect(rect, back);
    const QString face = itemText(index);
    // The marker gets the row's background colour, so it blends in when the row is selected.
    if (IsTrueTypeFont(index))
        p.drawImage(rect.topLeft() + QPoint(2, 2), TrueTypeMarker(back));
    QFont font = this->font();
    if (useItemFont_)
        font.setFamily(face);
    p.setFont(font);
    p.setPen(palette.color(selected ? QPalette::HighlightedText : QPalette::Text));
    // The first 16 pixels are kept free in every row, marked or not, so the names line up. A row
    // narrower than that gets a zero width, not a negative one.
    p.drawText(QRect(rect.left() + 16, rect.top(), std::max(0, rect.width() - 16), rect.height()),
               Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QStringLiteral("  ") + face);
    p.restore();
}

void TFontCombo::SetTTonly(bool value)
{
    ttOnly_ = value;
    QStringList families = QFontDatabase::families();
    families.removeAll("Default");
    if (value) {
        QStringList kept;
        for (const QString& family : families)
            if (QFontDatabase::isSmoothlyScalable(family))
                kept << family;
        families = kept;
    }
    families.sort(Qt::CaseInsensitive);
    // Clearing and filling the box would emit index changes, which could call OnChange and, with
    // UpdateAllForms set, change the font of every window. The earlier blocking state is put back,
    // so a caller that had blocked signals itself stays blocked.
    const bool wasQuiet = signalsBlocked();
    blockSignals(true);
    clear();
    addItems(families);
    // The previous choice is not kept: the first family becomes current, or none if the list is
    // empty.
    setCurrentIndex(families.isEmpty() ? -1 : 0);
    blockSignals(wasQuiet);
}

TTextSizeCombo::TTextSizeCombo(QWidget* parent) : TCommandCombo(parent)
{
    setEditable(true);
    // A typed size is taken as text but not added to the list. As the box is editable, OnChange
    // follows the text and so also hears half-typed numbers.
    setInsertPolicy(QComboBox::NoInsert);
    blockSignals(true);
    for (const char* size : {"4", "5", "6", "7", "8", "9", "10", "11", "12", "13", "14", "15", "20", "22", "24",
                             "28", "30", "36", "38", "40"})
        addItem(size);
    // No size is preselected, so the field starts empty.
    setCurrentIndex(-1);
    blockSignals(false);
    resize(45, 22);
}

} // namespace orvane
