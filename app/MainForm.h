#pragma once
// The program's main window: the drawing component filling it under the
// menus and tool bars of the GUI component, and the dialog components.
//
// Construction makes the components and gives the drawing its page and view
// settings; FormCreate then gives everyone the user's folders, reads the
// GUI file (or makes, writes and shows the default interface, with the bar
// positions written beside it) and finishes the set-up, one guarded step at
// a time: a step that fails is reported and the later steps run regardless.
// Closing writes the GUI file and the bar positions (a failure is reported,
// closing goes on), then asks the drawing whether the program may end.
//
// Every key pressed in the window runs the drawing's KeyCommand once: the
// drawing's own key hook does it while the drawing has the focus, this
// window's filter otherwise. Keys typed into a text entry (the command line,
// the font and size boxes) are theirs alone. The key reaches the focused
// control in every case.

#include "app/CadInterface.h"
#include "app/FormComponents.h"
#include "app/GuiFile.h"

#include "drawing/DrawingDialogs.h"
#include "hostapi/HostApi.h"

#include <QMainWindow>
#include <QPointer>

#include <functional>
#include <memory>
#include <string>

namespace orvane {

class TQuarvel;
class TFigure;
class TCanvas;

class TForm1 : public QMainWindow {
    Q_OBJECT
public:
    // Where the program keeps the user's files.
    struct TPlaces {
        std::string Blocks, Plugins, Macros, Textures;
        // Where a crash writes the modified drawing (app/CrashRecovery.h).
        std::string Recovery;
        TGuiFilePlaces Gui;
    };
    // The pop-up items the drawing shows beside its own.
    static constexpr const char* PopItems =
        "Draw Compass,Draw Striped Text,Clear Guides,Interbreak,Clear GuideLines,About";

    // Drawing: a component to use instead of a new one (the window takes it).
    explicit TForm1(QWidget* parent = nullptr, TQuarvel* drawing = nullptr);
    ~TForm1() override;

    TQuarvel* Quarvel1 = nullptr;
    std::unique_ptr<TCadInterface> CadInterface1;
    TFormDialogs Dialogs;

    // The start-up steps. Folders: the places to use (empty: the user's).
    void FormCreate();
    const TPlaces& Places() const { return places_; }
    // Called before each step (by its number, 1 to 12) while FormCreate
    // runs; what it throws counts as that step's failure.
    std::function<void(int step)> BeforeStep;
    // The steps FormCreate finished without an error.
    const std::vector<int>& StepsDone() const { return stepsDone_; }

    // The drawing's pop-up items 0 to 5 (other indices do nothing).
    void PopMenuClicked(int menuIndex);
    // The about box, modal.
    void ShowAbout();

protected:
    void closeEvent(QCloseEvent* event) override;
    // The first show leaves the view at the page's top-left corner.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    friend class TFormShell;
    void fileNameChanged();
    // The current tool places a picture chosen from a file.
    bool pictureToolActive() const;
    void runStep(int number, const std::function<void()>& step);
    void saveGui();
    // Hides every other window of the program (closing for good).
    void closeOtherWindows();

    TPlaces places_;
    std::vector<int> stepsDone_;
    bool shown_ = false;
    // The program's shell while the window lives: ending the program closes
    // the window (which writes the GUI file); the one it replaced.
    std::unique_ptr<TShell> previousShell_;
    // The host interface's way out (qvExitApplication) while the window
    // lives: closing the window; the one it replaced.
    hostapi::TExitHook previousExitHook_;
    // Inside closeEvent's question; the drawing has agreed to end.
    bool closing_ = false;
    bool exitConfirmed_ = false;
    // Asked to close while a macro ran: closes when it has ended.
    bool closeAfterMacro_ = false;
    // The key press the window's filter saw last and the widget it went to.
    struct TKeyDelivery {
        const QEvent* Event = nullptr;
        quint64 Time = 0;
        QPointer<QWidget> Widget;
    } lastKey_;
};

// Whether keys typed into Widget belong to it alone (a line, number or text
// entry, an editable combo box, or the font box).
bool IsTextEntry(const QWidget* widget);

// The places of the current user: the data folders (made when missing) and
// the GUI file.
TForm1::TPlaces UserPlaces();

} // namespace orvane
