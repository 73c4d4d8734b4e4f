#pragma once
// The controls tool bars carry: flat buttons with a glyph or a caption (also
// latching), colour buttons with a swatch and a drop arrow, option buttons
// showing the chosen option's glyph, list buttons with a drop-down, an
// information panel, a command-line edit, and the pickers for styles, font
// names and text sizes. They know nothing of commands: the owner hands in
// callbacks and pushes their state.

#include "platform/Bitmap.h"
#include "platform/Types.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <functional>
#include <string>

namespace orvane {

// A flat button: frame on hover, sunken when down; glyph at (3, 3), caption
// at TextLeft.
class TCommandButton : public QAbstractButton {
    Q_OBJECT
public:
    explicit TCommandButton(QWidget* parent = nullptr);

    std::function<void(TCommandButton&)> OnClick;
    std::function<void(TCommandButton&)> OnControlEnter;
    std::function<void(TCommandButton&)> OnControlLeave;

    TBitmap ButtonGlyph;       // empty: none
    std::string ButtonText;
    int32_t TextLeft = 0;      // 0: worked out when painted
    // A latching button stays down while it is checked.
    void SetLatching(bool value) { setCheckable(value); }
    bool Hovered() const { return hovered_; }

    QSize sizeHint() const override { return size(); }

protected:
    void paintEvent(QPaintEvent*) override;
    void enterEvent(QEnterEvent*) override;
    void leaveEvent(QEvent*) override;
    void nextCheckState() override {}
    // Painted after the frame, glyph and caption.
    virtual void paintExtras(QPainter&) {}
    // The etched edge and drop arrow of the drop-down buttons.
    void paintDropArrow(QPainter& p, bool etched);

private:
    bool hovered_ = false;
};

class TColorCommandButton : public TCommandButton {
    Q_OBJECT
public:
    using TCommandButton::TCommandButton;
    TColor Color = 0;
    bool HasGlyph = false;

protected:
    void paintExtras(QPainter& p) override;
};

class TOptionsCommandButton : public TCommandButton {
    Q_OBJECT
public:
    using TCommandButton::TCommandButton;
    uint8_t Value = 0;
    uint8_t Position = 0;

protected:
    void paintExtras(QPainter& p) override;
};

class TListCommandButton : public TCommandButton {
    Q_OBJECT
public:
    using TCommandButton::TCommandButton;
    bool MenuBarLook = false;

protected:
    void paintExtras(QPainter& p) override;
};

// A lowered panel showing one line of text.
class TCommandPanel : public QLabel {
    Q_OBJECT
public:
    explicit TCommandPanel(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent*) override;
};

// The command line: key releases go to OnKeyUp with the edit's text.
class TCommandEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit TCommandEdit(QWidget* parent = nullptr);
    std::function<void(int key, const std::string& text)> OnKeyUp;

protected:
    void keyReleaseEvent(QKeyEvent* e) override;
};

// Drop-down pickers; OnChange is called with the chosen index (and text)
// when the user changes them, never when the owner sets them.
class TCommandCombo : public QComboBox {
    Q_OBJECT
public:
    explicit TCommandCombo(QWidget* parent = nullptr);
    std::function<void(int index, const std::string& text)> OnChange;
    // Selects Index (or, for an editable box, shows Text) without calling OnChange.
    void SetIndexQuietly(int index);
    void SetTextQuietly(const QString& text);

protected:
    // Whether the owner is setting the box (no OnChange).
    bool Quiet() const { return quiet_; }

private:
    bool quiet_ = false;
};

enum class TStyleKind { PenStyle, RowStyle, BrushStyle, PenWidth };

// The style pickers: each item is a drawn sample; the index is the style.
class TStyleCombo : public TCommandCombo {
    Q_OBJECT
public:
    TStyleCombo(TStyleKind kind, QWidget* parent = nullptr);
    TStyleKind Kind() const { return kind_; }
    // Draws the sample of Index into Rect.
    static void DrawSample(QPainter& p, TStyleKind kind, int index, const QRect& rect);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    TStyleKind kind_;
};

// The font-name picker: the installed families without "Default". In the
// drop-down list scalable ("TrueType") faces carry a marker of two T shapes,
// and with UseItemFont each name is drawn in its own face; the edit field
// shows the plain name.
class TFontCombo : public TCommandCombo {
    Q_OBJECT
public:
    explicit TFontCombo(QWidget* parent = nullptr);
    bool TTonly() const { return ttOnly_; }
    // Refills the list; with Value only scalable fonts are kept.
    void SetTTonly(bool value);
    bool UseItemFont() const { return useItemFont_; }
    // Sets the flag and refills the list under the current TTonly rule.
    void SetUseItemFont(bool value);
    // When set, a face the user picks becomes the face of every window.
    bool UpdateAllForms() const { return updateAllForms_; }
    void SetUpdateAllForms(bool value) { updateAllForms_ = value; }
    // Whether the face of item Index scales smoothly (false out of range).
    bool IsTrueTypeFont(int index) const;
    // The 12 × 12 marker on Back: a grey T at (0, 0), a black one at (4, 3).
    static QImage TrueTypeMarker(const QColor& back);
    // Draws the list row Index into Rect (marker, then two blanks and the name at Left + 16).
    void DrawListItem(QPainter& p, int index, const QRect& rect, bool selected) const;

private:
    bool ttOnly_ = false;
    bool useItemFont_ = false;
    bool updateAllForms_ = false;
};

// The text-size box: editable, with the usual sizes.
class TTextSizeCombo : public TCommandCombo {
    Q_OBJECT
public:
    explicit TTextSizeCombo(QWidget* parent = nullptr);
};

} // namespace orvane
