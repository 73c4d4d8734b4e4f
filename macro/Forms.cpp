// Forms, scroll boxes and the forms the screen lists.
#include "macro/ControlClasses.h"

#include "macro/MacroComp.h"
#include "platform/Bitmap.h"
#include "platform/Canvas.h"
#include "platform/Dialogs.h"
#include "platform/Printer.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPainter>
#include <QPointer>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionTitleBar>
#include <QTimer>

#include <map>

namespace orvane {

namespace {

// Forms built by the owner constructor stand here in order of creation, from the end of that
// constructor until the destructor begins. The pointers own nothing; EnterFrame searches the list
// backwards and ScreenForms copies it.
std::vector<TCustomForm*>& LiveForms()
{
    static std::vector<TCustomForm*> forms;
    return forms;
}

// Frees a form whoever holds it: its owner's list, or the macro's keep.
void DropForm(THandle id)
{
    // The form may have gone between Release and the posted call, so it is looked up by handle
    // here; when it is gone there is nothing to do.
    TPersistent* object = HandleRegistry::Find<TPersistent>(id);
    if (!object)
        return;
    // A busy object is not deleted under the code still using it: it is marked, and the freeing is
    // left to the end of that work.
    if (object->Busy()) {
        object->FreePending = true;
        return;
    }
    if (OwnedHandles::Held(id))
        OwnedHandles::Release(id);
    else
        delete object;
}

} // namespace

void TFormWidget::closeEvent(QCloseEvent* event)
{
    // The form decides: it hides, frees itself or stays.
    event->ignore();
    // Form is null once the form's destructor has let go of the window, and a late close event
    // then does nothing.
    if (Form)
        Form->Close();
}

void TFormWidget::paintEvent(QPaintEvent*)
{
    if (Form)
        Form->Fire("OnPaint", Form);
}

void TFormWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // A frame's children fill what its controls leave: the area lies under them.
    if (Form && Form->mdiArea_)
        Form->mdiArea_->setGeometry(rect());
}

// Builds a hidden 400 by 300 window and publishes the events under the names Fire uses. The form
// lists itself last, so a constructor that throws earlier leaves no dead pointer in LiveForms.
TCustomForm::TCustomForm(TComponent* owner) : TScrollingWinControl(owner, new TFormWidget)
{
    static_cast<TFormWidget*>(Widget())->Form = this;
    Widget()->setAttribute(Qt::WA_DeleteOnClose, false);
    Widget()->resize(400, 300);
    for (const char* name : {"OnCreate", "OnShow", "OnHide", "OnActivate", "OnDeactivate", "OnResize", "OnPaint",
                             "OnDestroy"})
        Publish(name, "TNotifyEvent");
    Publish("OnClose", "TCloseEvent");
    Publish("OnCloseQuery", "TCloseQueryEvent");
    SetVisible(false);
    // The form shows its font from the start: the controls on it that take
    // their parent's font get it from Qt.
    ApplyFont();
    LiveForms().push_back(this);
}

// Wraps a window that the program already has. No event is published, no back pointer is set and
// the form stays out of LiveForms; programWindow_ keeps the destructor from treating the window as
// a TFormWidget, which it is not.
TCustomForm::TCustomForm(TProgramWindow window) : TScrollingWinControl(nullptr, window.Window, true)
{
    programWindow_ = true;
}

// The order matters: the form leaves the list first, so that no child looking for a frame can pick
// it. Then its MDI children are let go, it leaves its own frame, and OnDestroy fires. The back
// pointer is cleared last, so that late Qt events find no form.
TCustomForm::~TCustomForm()
{
    auto& forms = LiveForms();
    forms.erase(std::remove(forms.begin(), forms.end(), this), forms.end());
    CloseFrame();
    LeaveFrame();
    if (!programWindow_) {
        Fire("OnDestroy", this);
        if (auto* w = static_cast<TFormWidget*>(Widget()))
            w->Form = nullptr;
    }
}

std::string TCustomForm::Text() const
{
    return Widget() ? Widget()->windowTitle().toStdString() : std::string();
}

void TCustomForm::SetText(const std::string& text)
{
    if (Widget())
        Widget()->setWindowTitle(QString::fromStdString(text));
}

// The client size is the form's size itself: no border or title is taken off when reading or added
// when setting. EnterFrame relies on the same rule when it sizes the subwindow.
int32_t TCustomForm::ClientWidth() const { return Width(); }
int32_t TCustomForm::ClientHeight() const { return Height(); }
void TCustomForm::SetClientWidth(int32_t v) { SetWidth(v); }
void TCustomForm::SetClientHeight(int32_t v) { SetHeight(v); }

// A form inside a parent is left to the base class. An MDI child needs both its own widget and the
// subwindow around it switched, and showing it makes it the frame's active window.
void TCustomForm::SetVisible(bool visible)
{
    TControl::SetVisible(visible);
    if (!Widget() || Parent())
        return;
    if (mdiWindow_) {
        Widget()->setVisible(visible);
        mdiWindow_->setVisible(visible);
        if (visible && mdiWindow_->mdiArea())
            mdiWindow_->mdiArea()->setActiveSubWindow(mdiWindow_);
        return;
    }
    if (visible) {
        Widget()->show();
        Widget()->raise();
    } else {
        Widget()->hide();
    }
}

bool TCustomForm::CloseQuery()
{
    // The answer starts as true, so a form without a handler may close; a handler refuses by
    // setting the argument to false.
    TEventArgs args{ScriptValue(true)};
    Fire("OnCloseQuery", this, args);
    return args[0].AsBoolean();
}

void TCustomForm::Close()
{
    if (programWindow_) {
        if (Widget())
            Widget()->close();
        return;
    }
    // ShowModal's end condition picks the result up and asks CloseQuery and OnClose itself, so
    // neither is fired here.
    if (modal_) {
        SetModalResult(2); // mrCancel: the modal show closes the form
        return;
    }
    // A handler of OnCloseQuery or OnClose that calls Close again comes back here at once instead
    // of recursing.
    if (closing_)
        return;
    // Either event may free the form, so the handle is taken first and looked up after each one
    // before a member is touched.
    const THandle id = Handle();
    closing_ = true;
    // Clears closing_ on every way out, but only while the form still exists: writing to the flag
    // of a freed form would damage memory.
    struct TDone {
        THandle id;
        TCustomForm* form;
        ~TDone()
        {
            if (HandleRegistry::Find<TPersistent>(id))
                form->closing_ = false;
        }
    } done{id, this};
    if (!CloseQuery() || !HandleRegistry::Find<TPersistent>(id))
        return;
    // The handler gets the default action and may replace it: an MDI child minimizes, another form
    // hides. Values without a case of their own also hide.
    TEventArgs args{ScriptValue::Int(TScriptKind::Byte, formStyle_ == fsMDIChild ? caMinimize : caHide)};
    Fire("OnClose", this, args);
    if (!HandleRegistry::Find<TPersistent>(id))
        return;
    switch (args[0].AsInteger()) {
    case caNone: break;
    case caFree: Release(); break;
    case caMinimize:
        if (mdiWindow_)
            mdiWindow_->showMinimized();
        else if (Widget())
            Widget()->showMinimized();
        break;
    default: Hide(); break;
    }
}

void TCustomForm::Release()
{
    Hide();
    const THandle id = Handle();
    // The form is deleted from the event loop, not here, so a handler of the form may call Release
    // and still return through it. The handle is captured instead of the pointer, which makes a
    // second Release or an earlier delete harmless.
    QTimer::singleShot(0, qApp, [id] { DropForm(id); });
}

void TCustomForm::SetModalResult(int32_t result)
{
    modalResult_ = result;
}

// Shows the form and hands RunModal a condition that returns true when the dialog is to end. A
// non-zero modalResult_ starts the ending, and CloseQuery or OnClose may still call it off by
// putting the result back to 0. Gives 2 when the form was freed meanwhile and 0 when it has no
// window.
int32_t TCustomForm::ShowModal()
{
    if (!Widget())
        return 0;
    if (Widget()->isVisible() || modal_)
        throw EClassError("Cannot make a visible window modal");
    const THandle id = Handle();
    auto alive = [id] { return HandleRegistry::Find<TPersistent>(id) != nullptr; };
    modal_ = true;
    modalResult_ = 0;
    Widget()->setWindowModality(Qt::ApplicationModal);
    SetVisible(true);
    TMacroDialogTime dialog; // the user's time, not the macro's
    Dialogs().RunModal(Widget(), [&] {
        if (!alive())
            return true;
        // A form hidden by other means, such as a handler calling Hide, counts as cancelled.
        if (!Widget()->isVisible() && modalResult_ == 0)
            modalResult_ = 2;
        if (modalResult_ == 0)
            return false;
        // Ending: the form may still refuse or keep itself open.
        if (!CloseQuery()) {
            // Back to 0, or the next check would take the old result for a new wish to close. If
            // the handler freed the form, the dialog ends instead.
            if (alive())
                modalResult_ = 0;
            return !alive();
        }
        if (!alive())
            return true;
        TEventArgs args{ScriptValue::Int(TScriptKind::Byte, caHide)};
        Fire("OnClose", this, args);
        if (!alive())
            return true;
        if (args[0].AsInteger() == caNone) {
            modalResult_ = 0;
            return false;
        }
        // Release only posts the deletion, so the form is normally still there for the code after
        // RunModal to read its result.
        if (args[0].AsInteger() == caFree)
            Release();
        return true;
    });
    // The form was freed while it was shown: from here on no member may be read, so the result is
    // the fixed cancel value.
    if (!alive())
        return 2;
    modal_ = false;
    if (Widget()) {
        Widget()->setWindowModality(Qt::NonModal);
        Hide();
    }
    return modalResult_;
}

bool TCustomForm::Active() const
{
    return Widget() && Widget()->isActiveWindow();
}

// Finds the component whose own widget has the window's focus. Only components this form owns are
// searched, and focus on a widget nested inside a control gives null.
TWinControl* TCustomForm::ActiveControl() const
{
    QWidget* focus = Widget() ? Widget()->focusWidget() : nullptr;
    if (!focus)
        return nullptr;
    for (int32_t i = 0; i < ComponentCount(); ++i)
        if (auto* w = dynamic_cast<TWinControl*>(Components(i)); w && w->Widget() == focus)
            return w;
    return nullptr;
}

// A null control, one without a widget or one that cannot take focus is ignored, and the focus
// stays where it was.
void TCustomForm::SetActiveControl(TWinControl* control)
{
    if (control && control->Widget() && control->CanFocus())
        control->Widget()->setFocus(Qt::OtherFocusReason);
}

void TCustomForm::FocusControl(TWinControl* control)
{
    SetActiveControl(control);
}

void TCustomForm::Print()
{
    if (!Widget())
        return;
    const QImage image = Widget()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    TPrinter& printer = Printer();
    printer.SetTitle(Text());
    printer.BeginDoc();
    // Once BeginDoc has run, a failure must abort the document before the error goes on, so that
    // the printer is not left with an open job.
    try {
        const TPrinterMetrics m = printer.Metrics();
        // At the screen's size on the page: 96 pixels an inch.
        const double scale = m.ResolutionX > 0 ? m.ResolutionX / 96.0 : 1.0;
        const TBitmap bitmap(image);
        printer.Canvas().StretchDraw(TRect{0, 0, int32_t(image.width() * scale), int32_t(image.height() * scale)},
                                     bitmap);
    } catch (...) {
        printer.Abort();
        throw;
    }
    printer.EndDoc();
}

void TCustomForm::SetFormStyle(uint8_t style)
{
    // With nothing to rebuild, the style is only recorded; a program window keeps its own flags
    // and frame.
    if (style == formStyle_ || programWindow_ || !Widget()) {
        formStyle_ = style;
        return;
    }
    // This comes before formStyle_ is assigned because EnterFrame throws when there is no frame,
    // and because LeaveFrame sets a child's style to fsNormal, which the assignment below then
    // replaces.
    if (style == fsMDIChild)
        EnterFrame(); // may refuse: the style stays as it was
    else
        LeaveFrame();
    // A form that stops being a frame lets its MDI children go before its area is deleted.
    if (style != fsMDIForm)
        CloseFrame();
    formStyle_ = style;
    if (style == fsMDIForm && !mdiArea_) {
        mdiArea_ = new QMdiArea(Widget());
        mdiArea_->setGeometry(Widget()->rect());
        mdiArea_->lower();
        mdiArea_->show();
    }
    // A child keeps its frame's stacking; a window of its own may stay on top.
    const bool wasVisible = Widget()->isVisible();
    if (!mdiWindow_ && Widget()->isWindow()) {
        Widget()->setWindowFlag(Qt::WindowStaysOnTopHint, style == fsStayOnTop);
        if (wasVisible)
            Widget()->show(); // changing a window's flags hides it
    }
}

// Puts the form's widget into a frame's area. The owner is the frame if it is an MDI form with an
// area; otherwise the most recently created live one is taken, and without any the call throws
// before anything has changed.
void TCustomForm::EnterFrame()
{
    if (mdiWindow_)
        return;
    auto isFrame = [](const TCustomForm* f) { return f && f->formStyle_ == fsMDIForm && f->mdiArea_; };
    TCustomForm* frame = dynamic_cast<TCustomForm*>(Owner());
    if (!isFrame(frame)) {
        frame = nullptr;
        const auto& forms = LiveForms();
        for (auto it = forms.rbegin(); it != forms.rend() && !frame; ++it)
            if (*it != this && isFrame(*it))
                frame = *it;
    }
    if (!frame)
        throw EClassError("Cannot create form. No MDI forms are currently active");
    // Size and visibility are read first, because moving the widget into a subwindow can change
    // both.
    const QSize size = Widget()->size();
    const bool visible = Visible();
    mdiWindow_ = frame->mdiArea_->addSubWindow(Widget());
    // The subwindow holds the form's widget, so closing it must not delete it; LeaveFrame disposes
    // of it.
    mdiWindow_->setAttribute(Qt::WA_DeleteOnClose, false);
    // The form's size is its client's: the window adds its frame and title.
    QStyleOptionTitleBar title;
    title.initFrom(mdiWindow_);
    const int titleHeight = mdiWindow_->style()->pixelMetric(QStyle::PM_TitleBarHeight, &title, mdiWindow_);
    const int border = mdiWindow_->style()->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, mdiWindow_);
    // With a border of 4 and a title of 24, a 400 by 300 form gets a subwindow of 408 by 328: the
    // border counts on both sides but only once in height, below the client.
    mdiWindow_->resize(size.width() + 2 * border, size.height() + titleHeight + border);
    Widget()->setVisible(visible);
    mdiWindow_->setVisible(visible);
}

void TCustomForm::LeaveFrame()
{
    if (!mdiWindow_)
        return;
    QPointer<QMdiSubWindow> window = mdiWindow_;
    // Cleared before the window is taken apart, so that a call coming back in through Qt sees a
    // form without a frame.
    mdiWindow_ = nullptr;
    // The form's window comes out hidden, a window of its own again.
    if (Widget() && window->widget() == Widget()) {
        // The widget is taken out first; left inside, it would be deleted together with the
        // subwindow.
        window->setWidget(nullptr);
        Widget()->hide();
        Widget()->setParent(nullptr, Qt::Window);
    }
    if (QMdiArea* area = window->mdiArea())
        area->removeSubWindow(window);
    window->deleteLater();
    if (formStyle_ == fsMDIChild)
        formStyle_ = fsNormal;
    TControl::SetVisible(false);
}

void TCustomForm::CloseFrame()
{
    if (!mdiArea_)
        return;
    // MDIChildren gives a list of its own, so children can leave the area during the loop. They
    // must be out before the area is deleted, or their widgets would go with it.
    for (TCustomForm* child : MDIChildren())
        child->LeaveFrame();
    delete mdiArea_.data();
}

std::vector<TCustomForm*> TCustomForm::MDIChildren() const
{
    std::vector<TCustomForm*> children;
    if (!mdiArea_)
        return children;
    // Subwindows with another kind of widget, or whose form has already let go of its window, are
    // passed over.
    for (QMdiSubWindow* window : mdiArea_->subWindowList())
        if (auto* widget = dynamic_cast<TFormWidget*>(window->widget()); widget && widget->Form)
            children.push_back(widget->Form);
    return children;
}

int32_t TCustomForm::MDIChildCount() const
{
    return int32_t(MDIChildren().size());
}

TCustomForm* TCustomForm::ActiveMDIChild() const
{
    if (!mdiArea_)
        return nullptr;
    // The current one: the frame need not be the active window for it.
    QMdiSubWindow* window = mdiArea_->currentSubWindow();
    auto* widget = window ? dynamic_cast<TFormWidget*>(window->widget()) : nullptr;
    return widget ? widget->Form : nullptr;
}

void TCustomForm::Cascade()
{
    if (mdiArea_)
        mdiArea_->cascadeSubWindows();
}

void TCustomForm::Tile()
{
    if (mdiArea_)
        mdiArea_->tileSubWindows();
}

void TCustomForm::ArrangeIcons()
{
    if (!mdiArea_)
        return;
    // Lines the minimized windows up along the bottom edge from the left. In an area 600 high,
    // icons of 160 by 30 go to (0, 570), (160, 570) and so on; the row does not wrap.
    int x = 0;
    const int bottom = mdiArea_->viewport()->height();
    for (QMdiSubWindow* window : mdiArea_->subWindowList(QMdiArea::CreationOrder))
        if (window->isMinimized() && window->isVisible()) {
            window->move(x, bottom - window->height());
            x += window->width();
        }
}

void TCustomForm::Next()
{
    if (mdiArea_)
        mdiArea_->activateNextSubWindow();
}

void TCustomForm::Previous()
{
    if (mdiArea_)
        mdiArea_->activatePreviousSubWindow();
}

void TCustomForm::SetBorderStyle(uint8_t style)
{
    borderStyle_ = style;
    if (!Widget())
        return;
    // Both flags follow from the new style alone, so going from 4 to 0 clears the tool flag and
    // sets the frameless one.
    Widget()->setWindowFlag(Qt::FramelessWindowHint, style == 0);
    Widget()->setWindowFlag(Qt::Tool, style == 4 || style == 5);
}

// ---- scroll box ----------------------------------------------------------------------------

TMacroScrollBox::TMacroScrollBox(TComponent* owner) : TScrollingWinControl(owner, new QScrollArea(NewWidgetParent()))
{
    SetBounds(0, 0, 185, 41);
    // Qt scrolls a single inner widget, so the box gets one; Container returns it. The scroll area
    // owns it once it is set.
    auto* inner = new QWidget;
    inner->resize(185, 41);
    Area()->setWidget(inner);
    Area()->setWidgetResizable(true);
}

QScrollArea* TMacroScrollBox::Area() const { return static_cast<QScrollArea*>(Widget()); }
QWidget* TMacroScrollBox::Container() const { return Area() ? Area()->widget() : nullptr; }

// ---- the screen's forms --------------------------------------------------------------------

TCustomForm* FormOf(TControl* control)
{
    // The search starts at the control itself, so a form gives itself, and null gives null.
    for (TControl* c = control; c; c = c->Parent())
        if (auto* form = dynamic_cast<TCustomForm*>(c))
            return form;
    return nullptr;
}

std::vector<TCustomForm*> ScreenForms()
{
    // The program's windows, each behind a form of its own for as long as it lives.
    static std::map<QWidget*, std::unique_ptr<TCustomForm>> program;
    // Wrappers whose window has gone are dropped before the lookup below: Qt may give a new window
    // the address of a dead one, which would then find the old wrapper.
    for (auto it = program.begin(); it != program.end();) {
        if (!it->second->Widget())
            it = program.erase(it);
        else
            ++it;
    }
    std::vector<TCustomForm*> forms = LiveForms();
    forms.erase(std::remove_if(forms.begin(), forms.end(), [](TCustomForm* f) { return f->ProgramWindow(); }),
                forms.end());
    for (QWidget* w : QApplication::topLevelWidgets()) {
        // Script forms are in the list already, hidden or not, while the program's own windows
        // count only when visible.
        if (!w->isWindow() || dynamic_cast<TFormWidget*>(w) || !w->isVisible())
            continue;
        // The same wrapper is found again on later calls, so its handle stays the same for as long
        // as the window lives. The map owns it; callers get a plain pointer.
        auto& form = program[w];
        if (!form)
            form = std::make_unique<TCustomForm>(TCustomForm::TProgramWindow{w});
        forms.push_back(form.get());
    }
    return forms;
}

} // namespace orvane
