#include "app/MainForm.h"

#include "app/BarPositions.h"
#include "app/Compass.h"
#include "app/CrashRecovery.h"
#include "app/CustomizeDialog.h"
#include "app/MacroDialog.h"
#include "app/StripedText.h"
#include "drawing/Guard.h"
#include "drawing/Quarvel.h"
#include "formats/Formats.h"
#include "platform/VirtualKeys.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"
#include "platform/Handles.h"
#include "platform/ShiftState.h"
#include "widgets/ToolButtons.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QFontDatabase>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QShowEvent>
#include <QTextEdit>

namespace orvane {

namespace {

// The page and view settings the window gives its drawing, in this order
// (the page size comes before the layout and orientation, so the page ends
// up A3 landscape).
void applyStoredSettings(TQuarvel& q)
{
    q.SetRulerVisible(true);
    q.SetVerticalZero(vzTop);
    q.SetHorizontalZero(hzLeft);
    q.SetZoomScale(100);
    q.SetGuidesVisible(true);
    q.SetBackGround(clWhite);
    q.SetPageColor(clWhite);
    q.SetGrids(true);
    q.SetGridType(grtLine);
    q.SetCenterGuide(false);
    q.SetPageGuide(false);
    q.SetDrawShadow(true);
    q.SetDrawPageBorder(true);
    q.SetGridColor(clSilver);
    q.SetGuideColor(clGreen);
    q.SetRulerColor(clSilver);
    q.SetGridStep(5.0);
    q.SetWorkHeight(297.0);
    q.SetWorkWidth(421.0);
    q.SetPageLayout(plA3);
    q.SetPageOrient(poLandscape);
    q.SetGuideTrace(gtNone);
    q.SetSnapToGuides(false);
    q.SetSnapToNearPoint(false);
    q.SetSnapToGrids(false);
    q.SetScrollBars(true);
    q.SetRulerSystem(rsMetric);
    q.SetDrawInCursor(false);
    q.SetDetailWindow(false);
    q.SetDetailWidth(100);
    q.SetDetailHeight(100);
    q.SetDetailScale(100);
    q.SetDetailStyle(dsZoom);
    q.SetIsometric(false);
    q.SetDefaultBrushColor(clYellow);
    q.SetDefaultTextHeight(4.0);
    q.SetMapScale(50);
    q.RescaleToMap = rsAskUser;
    TFont font;
    // Where the face is not installed, its usual stand-in (the font box
    // lists only installed faces).
    font.Name = QFontDatabase::hasFamily(QStringLiteral("Tahoma")) ? "Tahoma" : "DejaVu Sans";
    font.Height = 11;
    font.Charset = 162;
    font.Color = clBlack;
    q.SetFont(font);
    q.UndoCount = 10;
    q.SetAcceptFiles(dfsAutomatic);
}

} // namespace

// Ending the program (File > Exit, or the close question answered) closes
// the main window; the application ends with its last window.
class TFormShell : public TShell {
public:
    explicit TFormShell(TForm1& form) : form_(form) {}
    void Terminate() override
    {
        form_.exitConfirmed_ = true;
        if (!form_.closing_)
            form_.close();
    }
    // A macro file's command runs it on the drawing through the macro dialog.
    void RunMacroFile(const std::string& fileName) override
    {
        if (auto* dialog = dynamic_cast<TMacroDialog*>(form_.Dialogs.Macro))
            dialog->RunScriptFile(fileName);
    }

private:
    TForm1& form_;
};

bool IsTextEntry(const QWidget* widget)
{
    for (const QWidget* w = widget; w; w = w->parentWidget()) {
        if (qobject_cast<const QLineEdit*>(w) || qobject_cast<const QAbstractSpinBox*>(w)
            || qobject_cast<const QTextEdit*>(w) || qobject_cast<const QPlainTextEdit*>(w))
            return true;
        // The font box takes typed letters to find a face.
        if (qobject_cast<const TFontCombo*>(w))
            return true;
        if (auto* combo = qobject_cast<const QComboBox*>(w))
            return combo->isEditable();
        if (w->isWindow())
            break;
    }
    return false;
}

TForm1::TPlaces UserPlaces()
{
    TForm1::TPlaces places;
    places.Blocks = UserDataFolder("blocks");
    places.Plugins = UserDataFolder("plugins");
    places.Macros = UserDataFolder("macros");
    places.Textures = UserDataFolder("Textures");
    places.Recovery = UserDataFolder("recovery");
    places.Gui = DefaultGuiFilePlaces();
    return places;
}

TForm1::TForm1(QWidget* parent, TQuarvel* drawing) : QMainWindow(parent)
{
    setWindowTitle(QStringLiteral("Orvane"));
    resize(696, 512);

    Quarvel1 = drawing ? drawing : new TQuarvel(this);
    Quarvel1->setParent(this);
    applyStoredSettings(*Quarvel1);
    setCentralWidget(Quarvel1);
    Quarvel1->OnCustomCommand = [](QObject*, const std::string&) {};
    Quarvel1->OnUserDraw = [this](QObject*, const std::string& cname, TCanvas* canvas, THandle handle, bool,
                                  bool& drawn) {
        if (cname != CompassName || !canvas)
            return;
        if (TFigure* figure = HandleRegistry::Find<TFigure>(handle)) {
            DrawCompass(*Quarvel1, *figure, *canvas);
            drawn = true;
        }
    };
    Quarvel1->OnUserHitTest = [this](QObject*, const std::string& cname, THandle handle, double x, double y,
                                     bool& test, bool& tested) {
        if (cname != CompassName)
            return;
        const TFigure* figure = HandleRegistry::Find<TFigure>(handle);
        test = figure && CompassContains(*Quarvel1, *figure, x, y);
        tested = true;
    };
    Quarvel1->OnSnapToFigure = [this](QObject*, TFigure* figure, double& x, double& y) {
        return SnapToCircle(*Quarvel1, figure, x, y);
    };
    Quarvel1->OnPopMenuClicked = [this](QObject*, int index) { PopMenuClicked(index); };
    // Placing a picture asks for its file: once it is in, the select tool
    // comes back (the next click selects instead of asking again). Queued,
    // so that the component ends its click with the tool it started with.
    Quarvel1->OnObjectInserted = [this](QObject*, TInsertReason reason) {
        if (reason != irCreate || !pictureToolActive())
            return;
        QMetaObject::invokeMethod(
            this,
            [this] {
                if (pictureToolActive())
                    Quarvel1->SelectTool(toolSelect, "");
            },
            Qt::QueuedConnection);
    };

    CadInterface1 = std::make_unique<TCadInterface>(this);
    Dialogs = MakeFormDialogs(this);
    for (TDlgBase* dialog : {static_cast<TDlgBase*>(Dialogs.Macro), Dialogs.Layer,
                             static_cast<TDlgBase*>(Dialogs.Block), static_cast<TDlgBase*>(Dialogs.Plugin),
                             Dialogs.Fill})
        dialog->SetCadControl(Quarvel1);
    CadInterface1->SetCadControl(Quarvel1);
    CadInterface1->SetMacroDialog(Dialogs.Macro);
    if (auto* dialog = dynamic_cast<TMacroDialog*>(Dialogs.Macro))
        dialog->OnRunEnded = [this] {
            if (std::exchange(closeAfterMacro_, false))
                QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
        };
    CadInterface1->SetBlockDialog(Dialogs.Block);
    CadInterface1->SetLayerDialog(Dialogs.Layer);
    CadInterface1->SetPluginDialog(Dialogs.Plugin);
    CadInterface1->SetFillDialog(Dialogs.Fill);
    CadInterface1->MDIApp = false;
    CadInterface1->CustomizeDialog = [](TCadInterface& gui) { ShowCustomizeDialog(gui); };

    // The caption follows the drawing's name from the start.
    Quarvel1->SetOnFileNameChange([this](QObject*) { fileNameChanged(); });
    qApp->installEventFilter(this);
    previousShell_ = SetProgramShell(std::make_unique<TFormShell>(*this));
    // A plug-in ending the program closes the window as the user would:
    // the save question, the GUI file, then the application ends.
    previousExitHook_ = hostapi::SetExitHook([this] { return close(); });
    // File > Import and Export, drops and the host functions read and write
    // DXF files and read metafiles through the program's own formats.
    RegisterFileFormats();
    // A crash writes the drawing's changes out (when the program installed
    // the handlers).
    KeepThroughCrash(Quarvel1);
}

TForm1::~TForm1()
{
    ForgetThroughCrash(Quarvel1);
    hostapi::SetExitHook(std::move(previousExitHook_));
    SetProgramShell(std::move(previousShell_));
    qApp->removeEventFilter(this);
    // The commands go before the drawing they are bound to.
    CadInterface1.reset();
}

bool TForm1::pictureToolActive() const
{
    return Quarvel1->GetToolIdx() == toolFigure
           && QString::fromStdString(Quarvel1->GetToolInfo()).compare(QLatin1String("TBmpObject"), Qt::CaseInsensitive) == 0;
}

void TForm1::fileNameChanged()
{
    setWindowTitle(QString::fromStdString("Orvane-" + Quarvel1->ActiveFile()));
}

void TForm1::runStep(int number, const std::function<void()>& step)
{
    bool done = false;
    Guarded([&] {
        if (BeforeStep)
            BeforeStep(number);
        step();
        done = true;
    });
    if (done)
        stepsDone_.push_back(number);
}

void TForm1::FormCreate()
{
    stepsDone_.clear();
    // The program's own figure class comes first: whatever else fails, the
    // striped texts of a drawing load and save as what they are.
    runStep(8, [&] { TQVDrawing::RegisterFigureClass(TStripedText::Class()); });
    // The user's own folders, made when missing (not writable by others).
    runStep(1, [&] { places_ = UserPlaces(); });
    runStep(2, [&] { Dialogs.SetPluginsDirectory(places_.Plugins); });
    runStep(3, [&] { Dialogs.SetBlockDirectory(places_.Blocks); });
    runStep(4, [&] { Dialogs.SetMacroDirectory(places_.Macros); });
    runStep(5, [&] { Quarvel1->SetTextureFolder(places_.Textures); });
    runStep(6, [&] { Dialogs.ReloadTextures(places_.Textures); });
    runStep(7, [&] {
        const TGuiSource source = LoadStartupGUI(*CadInterface1, places_.Gui);
        LoadToolbarPositions(*CadInterface1, ToolbarPositionsKey());
        // The default interface was just written to the GUI file: the places
        // of its bars are written with it. That file read alone places its
        // bars by their names ("Edit" at 100, "Arrange" at 200), not in the
        // default layout's order ("Arrange" before "Edit"), so a first
        // session that ended without closing (a crash, a kill, a logout)
        // would have every later start show another order.
        if (source == TGuiSource::Default) {
            std::string error;
            if (!SaveToolbarPositions(*CadInterface1, ToolbarPositionsKey(), &error))
                ReportException("The tool bar positions could not be saved: " + error);
        }
    });
    runStep(9, [&] { Quarvel1->AutoTilePrint = false; });
    runStep(10, [&] { Quarvel1->CustomPopItems = PopItems; });
    runStep(11, [&] { Quarvel1->Updated = false; });
    // The drawing a crash kept, offered to open.
    runStep(12, [&] { OfferRecoveredDrawings(*Quarvel1, places_.Recovery); });
}

void TForm1::PopMenuClicked(int menuIndex)
{
    switch (menuIndex) {
    case 0:
        Quarvel1->SelectTool(toolFigure, "TUserCircle>Compass");
        break;
    case 1:
        Quarvel1->SelectTool(toolFigure, "TStripedText");
        break;
    case 2:
    case 4:
        Quarvel1->ClearGuides();
        break;
    case 3:
        Quarvel1->InterBreakSelection();
        break;
    case 5:
        ShowAbout();
        break;
    default:
        break;
    }
}

void TForm1::ShowAbout()
{
    orvane::Dialogs().MessageBox("Orvane\nA vector drawing program.\n\nDrawings, blocks and plug-ins: "
                                 + places_.Blocks.substr(0, places_.Blocks.rfind('/')),
                                 "About Orvane", MB_OK | MB_ICONINFORMATION);
}

void TForm1::saveGui()
{
    // The interface is written on every request to close, before anything
    // is asked; a failure is reported (by the save) and closing goes on.
    Guarded([&] {
        if (!places_.Gui.User.empty())
            SaveGUIFile(*CadInterface1, places_.Gui.User);
    });
    Guarded([&] {
        std::string error;
        if (!SaveToolbarPositions(*CadInterface1, ToolbarPositionsKey(), &error))
            ReportException("The tool bar positions could not be saved: " + error);
    });
}

void TForm1::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    if (shown_)
        return;
    shown_ = true;
    // The page settings were applied before the window had its size, each
    // page setting leaving the view at scroll positions 0 (the page's
    // top-left corner at the rulers' origin); giving the window its size
    // then centred the view on the page. The program opens as the settings
    // left it: once the window is laid out, the corner shows.
    QMetaObject::invokeMethod(
        this, [this] { Guarded([&] { Quarvel1->SetScrollPositions(0, 0); }); }, Qt::QueuedConnection);
}

void TForm1::closeEvent(QCloseEvent* event)
{
    // A running macro works on the drawing: the window closes once it has
    // ended (the question to save comes then).
    if (auto* dialog = dynamic_cast<TMacroDialog*>(Dialogs.Macro); dialog && dialog->Running()) {
        closeAfterMacro_ = true;
        event->ignore();
        return;
    }
    saveGui();
    // Ending was agreed already (File > Exit asked its question).
    bool leave = exitConfirmed_;
    if (!leave) {
        closing_ = true;
        Guarded([&] { leave = Quarvel1->ExitApplication(); });
        closing_ = false;
    }
    exitConfirmed_ = false;
    if (leave) {
        closeOtherWindows();
        event->accept();
    }
    else
        event->ignore();
}

void TForm1::closeOtherWindows()
{
    // The program ends with this window: the windows it opened (the macro
    // editor, the dialogs, the forms a macro made) go with it; the tool
    // bars keep their state for the next start.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (w == this || !w->isVisible() || qobject_cast<TQVOfficeBar*>(w))
            continue;
        const Qt::WindowType type = w->windowType();
        if (type == Qt::Window || type == Qt::Dialog || type == Qt::Tool)
            w->hide();
    }
}

bool TForm1::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != this)
        return false;
    auto* key = static_cast<QKeyEvent*>(event);
    // A key the focused control leaves goes on to its parents, one after
    // the other: the same event given to the parent of the widget that had
    // it last is that key again. The focus cannot tell, as the command the
    // key ran may have moved it (a dialog it opened had it, then nothing).
    const bool onward = event == lastKey_.Event && key->timestamp() == lastKey_.Time && lastKey_.Widget
                        && lastKey_.Widget->parentWidget() == widget;
    lastKey_ = {event, key->timestamp(), widget};
    if (onward)
        return false;
    QWidget* focus = QApplication::focusWidget();
    // The first delivery only.
    if (widget != (focus ? focus : this))
        return false;
    // The drawing's own hook runs the command while it has the focus.
    if (focus && (focus == Quarvel1 || Quarvel1->isAncestorOf(focus)))
        return false;
    if (IsTextEntry(focus))
        return false;
    const uint16_t code = VirtualKeyOf(key->key(), key->modifiers() & Qt::KeypadModifier);
    if (code == 0)
        return false;
    const int32_t shift = ShiftStateToInt(ShiftStateOf(key->modifiers(), QApplication::mouseButtons()));
    Guarded([&] { Quarvel1->KeyCommand(code, shift); });
    return false;
}

} // namespace orvane
