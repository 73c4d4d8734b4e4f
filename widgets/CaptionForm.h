#pragma once
// A small always-on-top tool window without a system frame that draws its
// own frame and caption: the title on the left, the caption buttons on the
// right (close with the system-menu icon, minimise with the minimise icon,
// maximise with the maximise icon on sizeable borders, help otherwise).
// Dragging the caption moves the window through the window system
// (startSystemMove). The controls go on Client(), the area inside the frame
// below the caption.
//
// The geometry is fixed by our own metrics (CaptionMetrics), so that the
// roll-up button (RollUp.h) finds its place beside the caption buttons.

#include <QWidget>

#include <cstdint>

namespace orvane {

enum TFormBorderStyle : uint8_t { bsNone, bsSingle, bsSizeable, bsDialog, bsToolWindow, bsSizeToolWin };
enum TBorderIcon : uint8_t { biSystemMenu = 1, biMinimize = 2, biMaximize = 4, biHelp = 8 };

// The sizes a drawn caption is made of, in pixels.
struct TCaptionMetrics {
    int FixedFrame = 3;
    int SizingFrame = 4;
    int CaptionHeight = 19;
    int SmallCaptionHeight = 16;
    int CaptionButtonWidth = 18;
    int CaptionButtonHeight = 18;
    int SmallButtonWidth = 15;
    int SmallButtonHeight = 15;
};
const TCaptionMetrics& CaptionMetrics();

class TCaptionForm : public QWidget {
    Q_OBJECT
public:
    explicit TCaptionForm(QWidget* parent = nullptr);
    ~TCaptionForm() override;

    TFormBorderStyle BorderStyle() const { return borderStyle_; }
    void SetBorderStyle(TFormBorderStyle style);
    // TBorderIcon bits.
    int BorderIcons() const { return borderIcons_; }
    void SetBorderIcons(int icons);

    // The area for the controls, inside the frame and below the caption.
    QWidget* Client() const { return client_; }
    // Sizes the window so that Client() gets Width by Height pixels.
    void SetClientSize(int width, int height);

    // The frame width and the caption height of the border style (0 without border).
    int FrameWidth() const;
    int CaptionHeight() const;
    bool ToolWindowBorder() const { return borderStyle_ == bsToolWindow || borderStyle_ == bsSizeToolWin; }
    // Caption buttons in window coordinates; empty when the form has none.
    QRect CloseButtonRect() const;
    QRect MinimizeButtonRect() const;
    QRect MaximizeButtonRect() const;
    QRect HelpButtonRect() const;
    // The number of caption buttons drawn.
    int CaptionButtonCount() const;
    // The caption strip (window coordinates); empty without border.
    QRect CaptionRect() const;
    // The place of caption button Slot, counted from the right (0 = the
    // rightmost); the slot after the last button is free for extra buttons.
    QRect CaptionSlot(int slot) const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    enum TCaptionButton { cbNone, cbClose, cbMinimize, cbMaximize, cbHelp };
    TCaptionButton buttonAt(const QPoint& p) const;
    QRect buttonRect(TCaptionButton button) const;
    void layoutClient();

    TFormBorderStyle borderStyle_ = bsDialog;
    int borderIcons_ = biSystemMenu;
    QWidget* client_ = nullptr;
    TCaptionButton pressed_ = cbNone;
    bool pressedInside_ = false;
};

} // namespace orvane
