#pragma once
// The roll-up button: an extra button drawn in the caption of a
// TCaptionForm, directly left of its caption buttons. Pressing and
// releasing it on the button rolls the window up to its caption (the rest is
// cut away with a window mask) or down again; releasing elsewhere does
// nothing. A disabled roller draws embossed arrows and ignores presses.
//
// The roller watches its form through an event filter (painting, the mouse,
// resizing); it is a child of the form and goes with it.

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QWidget>

#include <functional>
#include <stdexcept>

class QPainter;

namespace orvane {

class TCaptionForm;

class ERollerError : public std::logic_error {
public:
    using std::logic_error::logic_error;
};

inline constexpr const char* SRollerOwnerNotForm = "Class of the owner is not a TForm!";

enum TRollerMode { mdRollDown = 0, mdRollUp = 1 };

class TQVRoller : public QObject {
    Q_OBJECT
public:
    using TRollerNotifyEvent = std::function<void(QObject* sender, TRollerMode mode)>;

    // Owner must be a TCaptionForm (else ERollerError).
    explicit TQVRoller(QObject* owner);
    ~TQVRoller() override;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool value);
    // The form is rolled up.
    bool Roller() const { return roller_; }
    void SetRoller(bool value);
    // The button is shown and works.
    bool Visible() const { return visible_; }
    void SetVisible(bool value);
    // Extra height that stays visible below the caption when rolled up.
    int RemainHeight() const { return remainHeight_; }
    void SetRemainHeight(int value);
    // After rolling.
    TRollerNotifyEvent OnRoller;

    // The button in window coordinates (empty for a form without border).
    QRect ButtonRect() const;
    // The height left visible while rolled up.
    int RolledUpHeight() const;
    bool Pressed() const { return pressed_; }
    bool Tracking() const { return tracking_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Hook();
    void Unhook();
    void ApplyRegion(int width);
    void PaintButton(QPainter& painter);
    void PaintRolledEdge(QPainter& painter);
    void RepaintButton();

    QPointer<TCaptionForm> form_;
    // Draws the rolled-up edge above the form's controls (made on the first roll).
    QPointer<QWidget> edge_;
    bool enabled_ = false;
    bool roller_ = false;
    bool visible_ = true;
    int remainHeight_ = 0;
    bool pressed_ = false;
    bool tracking_ = false;
    bool unhooked_ = true;
    bool painting_ = false;
};

} // namespace orvane
