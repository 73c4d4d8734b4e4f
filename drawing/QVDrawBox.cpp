/*
 * Builds and tears down the drawing view, stores its settings and gives neutral answers for the
 * hooks that derived classes fill. The constructor sends the surface's events to the routing
 * methods and registers one notifier per observable property. A typical setter then stores its
 * value, rebuilds the picture through Repaint(), hands the value to its notifier, marks Updated
 * and calls SettingsChanged(). Setters that alter the page or the room around it run
 * UpdateLayout() before painting, because the picture depends on the layout.
 */
#include "drawing/QVDrawBox.h"

#include "drawing/Cursors.h"
#include "drawing/PaintBoxExt.h"
#include "drawing/ViewMath.h"
#include "platform/Bitmap.h"
#include "platform/Dialogs.h"

#include <QPainter>

#include <array>

namespace orvane {

// The object is built on the first call and the same one is returned afterwards, so values from an
// earlier drag stay in it until they are overwritten.
TViewDrag& ViewDrag()
{
    static TViewDrag drag;
    return drag;
}

namespace {

// Long and short side (mm) of the page layouts plA0 .. plLetter.
constexpr std::array<std::array<double, 2>, plCustom> kPageSizes = {{
    {1189, 841},
    {841, 594},
    {594, 420},
    {420, 297},
    {297, 210},
    {210, 148},
    {148, 105},
    {353, 250},
    {250, 176},
    {431, 279},
    {279, 215},
}};

} // namespace

// ---- construction -------------------------------------------------------------

TQVDrawBox::TQVDrawBox(QWidget* parent)
    : TQVPanel(parent), engine_(std::make_unique<TQVDrawEngine>()),
      surfaceBitmap_(std::make_unique<TBitmap>(1, 1, pf32bit)),
      cleanBitmap_(std::make_unique<TBitmap>(1, 1, pf32bit))
{
    // The scroll box gets the surface as its parent, but the destructor still deletes it
    // explicitly to control the order.
    surface_ = new TPaintBoxExt(ScrollBox());
    surface_->setGeometry(ScrollBox()->rect());
    surface_->show();
    // The callbacks capture this without owning it, so the surface must not outlive the view.
    surface_->OnPaint = [this](TPaintBoxExt*, QPainter& painter) { surfacePaint(painter); };
    surface_->OnMouseWheel = [this](QObject* sender, TShiftState shift, int delta, TPoint pos,
                                    bool& handled) { SurfaceWheel(sender, shift, delta, pos, handled); };
    // Mouse positions arrive here as integer surface pixels; the conversion to world millimetres
    // belongs to the routing methods, not to these lambdas.
    surface_->OnMouseDown = [this](QObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        RouteMouseDown(sender, button, shift, x, y);
    };
    surface_->OnMouseUp = [this](QObject* sender, TMouseButton button, TShiftState shift, int x, int y) {
        RouteMouseUp(sender, button, shift, x, y);
    };
    surface_->OnMouseMove = [this](QObject* sender, TShiftState shift, int x, int y) {
        RouteMouseMove(sender, shift, x, y);
    };
    surface_->OnClick = [this](QObject* sender) { RouteClick(sender); };
    surface_->OnDblClick = [this](QObject* sender) { RouteDblClick(sender); };
    surface_->OnMouseLeave = [this](QObject* sender) { RouteMouseLeave(sender); };
    surface_->OnMiddleDblClick = [this](QObject* sender) { SurfaceMiddleDblClick(sender); };
    surface_->OnDragDrop = [this](QObject* sender, QObject* source, int x, int y) {
        RouteDragDrop(sender, source, x, y);
    };
    surface_->OnDragOver = [this](QObject* sender, QObject* source, int x, int y, TDragOverState state,
                                  bool& accept) { RouteDragOver(sender, source, x, y, state, accept); };
    surface_->OnEndDrag = [this](QObject* sender, QObject* target, int x, int y) {
        RouteEndDrag(sender, target, x, y);
    };
    surface_->OnStartDrag = [this](QObject* sender, QObject*& dragObject) {
        RouteStartDrag(sender, dragObject);
    };
    // The geometry above is set just once; later size changes of the scroll box come in through
    // this callback.
    ScrollBox()->OnResize = [this] { SurfaceResized(); };

    // Puts the detail window 20 pixels from the right edge: a surface 800 wide with the default
    // width of 100 gives 800 - 100 - 20 = 680.
    DetailLeft = SurfaceWidth() - detailWidth_ - 20;
    DetailTop = 20;
    SetScale(4.0);

    RegisterViewCursors();

    // Each notifier starts with the current field value, switches as 1 or 0. The ids must match
    // those the setters pass to notifyChecked() and notifyValue(), since the notifier is looked up
    // by id.
    AddPropertyEngine(GridsNotifier, grids_ ? 1 : 0, "", 0.0);
    AddPropertyEngine(GridTypeNotifier, gridType_, "", 0.0);
    AddPropertyEngine(CenterGuideNotifier, centerGuide_ ? 1 : 0, "", 0.0);
    AddPropertyEngine(GuidesVisibleNotifier, guidesVisible_ ? 1 : 0, "", 0.0);
    AddPropertyEngine(SnapToGridsNotifier, snapToGrids_ ? 1 : 0, "", 0.0);
    AddPropertyEngine(SnapToGuidesNotifier, snapToGuides_ ? 1 : 0, "", 0.0);
    AddPropertyEngine(SnapToNearPointNotifier, snapToNearPoint_ ? 1 : 0, "", 0.0);
    AddPropertyEngine(GridColorNotifier, gridColor_, "", 0.0);
    AddPropertyEngine(GuideColorNotifier, guideColor_, "", 0.0);
    AddPropertyEngine(BackGroundNotifier, backGround_, "", 0.0);
    AddPropertyEngine(PageColorNotifier, pageColor_, "", 0.0);
    AddPropertyEngine(GuideTraceNotifier, guideTrace_, "", 0.0);
    AddPropertyEngine(PageLayoutNotifier, pageLayout_, "", 0.0);
    AddPropertyEngine(PageOrientNotifier, pageOrient_, "", 0.0);
    AddPropertyEngine(RulerSystemNotifier, rulerSystem_, "", 0.0);
}

TQVDrawBox::~TQVDrawBox()
{
    // The cursor set during a view drag belongs to the application, so it has to be put back
    // before the view disappears.
    restoreScreenCursor();
    // The surface calls back into this object; it goes first.
    delete surface_;
    surface_ = nullptr;
    // The loop goes through pointers to the members, so each handle is zeroed in the object itself
    // and no deleted region stays reachable through it.
    for (HRGN* r : {&VThumbRegion, &HThumbRegion, &VRulerRegion, &HRulerRegion, &ClipRegion}) {
        DeleteRgn(*r);
        *r = 0;
    }
    // The engine is a member and is destroyed only after this body, so its own handle field is
    // cleared as well.
    engine_->ClipRegion = 0;
}

// ---- setter tails ---------------------------------------------------------------

void TQVDrawBox::Repaint()
{
    // With AutoRefresh off the setters still store their values, but the picture stays as it was
    // until a later rebuild. This lets several settings change without a rebuild for each.
    if (AutoRefresh())
        RefreshSurface();
}

// Does nothing when no notifier is found for the id, so setters can call it without checking.
void TQVDrawBox::notifyChecked(int32_t id, bool value)
{
    if (TEventEngine* e = PropertyEngine(id))
        e->SetChecked(value);
}

void TQVDrawBox::notifyValue(int32_t id, int32_t value)
{
    if (TEventEngine* e = PropertyEngine(id))
        e->SetValue(value);
}

// ---- properties with notifiers ---------------------------------------------------

void TQVDrawBox::SetGuidesVisible(bool value)
{
    // The field is written first because both the rebuild and whoever reacts to the notifier may
    // read it back.
    guidesVisible_ = value;
    Repaint();
    notifyChecked(GuidesVisibleNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetBackGround(TColor value)
{
    backGround_ = value;
    Repaint();
    notifyValue(BackGroundNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetPageColor(TColor value)
{
    pageColor_ = value;
    Repaint();
    notifyValue(PageColorNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetGrids(bool value)
{
    grids_ = value;
    Repaint();
    notifyChecked(GridsNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetGridType(TGridType value)
{
    gridType_ = value;
    Repaint();
    notifyValue(GridTypeNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetCenterGuide(bool value)
{
    centerGuide_ = value;
    Repaint();
    notifyChecked(CenterGuideNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetGridColor(TColor value)
{
    gridColor_ = value;
    Repaint();
    notifyValue(GridColorNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetGuideColor(TColor value)
{
    guideColor_ = value;
    Repaint();
    notifyValue(GuideColorNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetGuideTrace(TGuideTraces value)
{
    guideTrace_ = value;
    Repaint();
    notifyValue(GuideTraceNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetGridStep(double value)
{
    // The step is stored unchecked; PaintGrid() is the one that draws no grid for a step that is
    // not positive and finite. No notifier exists for this property.
    gridStep_ = value;
    Repaint();
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetSnapToGuides(bool value)
{
    // The three snap switches skip Repaint(), unlike the setters for the grid and guides
    // themselves.
    snapToGuides_ = value;
    notifyChecked(SnapToGuidesNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetSnapToNearPoint(bool value)
{
    snapToNearPoint_ = value;
    notifyChecked(SnapToNearPointNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetSnapToGrids(bool value)
{
    snapToGrids_ = value;
    notifyChecked(SnapToGridsNotifier, value);
    Updated = true;
    SettingsChanged();
}

// ---- plain properties ----------------------------------------------------------------

void TQVDrawBox::SetScrollBars(bool value)
{
    // An unchanged value returns early, which spares the new layout and the rebuild. Updated is
    // left alone.
    if (value == scrollBars_)
        return;
    scrollBars_ = value;
    UpdateLayout();
    Repaint();
    SettingsChanged();
}

void TQVDrawBox::SetDrawShadow(bool value)
{
    // Only the picture follows this switch: neither Updated nor SettingsChanged() is involved, and
    // the same holds for the page border.
    drawShadow_ = value;
    Repaint();
}

void TQVDrawBox::SetDrawPageBorder(bool value)
{
    drawPageBorder_ = value;
    Repaint();
}

void TQVDrawBox::SetPageGuide(bool value)
{
    pageGuide_ = value;
    Refresh();
}

void TQVDrawBox::SetDrawInCursor(bool value)
{
    drawInCursor_ = value;
    Refresh();
}

void TQVDrawBox::SetRulerColor(TColor value)
{
    rulerColor_ = value;
    Refresh();
}

void TQVDrawBox::SetIsometric(bool value)
{
    isometric_ = value;
    Refresh();
}

void TQVDrawBox::SetDotsPerMilOrig(double value)
{
    dotsPerMilOrig_ = value;
    Refresh();
}

// Switches the units and rescales the grid step by a nominal 10 to 8, not by exact length: 10 mm
// becomes 10 / 10 * 8 = 8 sixteenths, which is 12.7 mm. The way back multiplies by 10 / 8 and so
// restores 10.
void TQVDrawBox::SetRulerSystem(TRulerSystem value)
{
    // Anything but metric reads as inches.
    if (value != rsMetric)
        value = rsWhitworth;
    // The comparison must come before rulerSystem_ is overwritten, since the old system decides
    // the direction. Setting the same system again leaves the step alone.
    if (value != rulerSystem_) {
        // 5 mm become 4 sixteenths of an inch and back.
        if (rulerSystem_ == rsMetric)
            SetGridStep(gridStep_ / 10 * 8);
        else
            SetGridStep(gridStep_ / 8 * 10);
    }
    rulerSystem_ = value;
    Refresh();
    notifyValue(RulerSystemNotifier, value);
}

void TQVDrawBox::SetRulerScale(int32_t mapScale, int32_t rulerMode)
{
    RulerMapScale = mapScale;
    RulerUnits = rulerMode;
    Refresh();
}

// ---- page -------------------------------------------------------------------------------

void TQVDrawBox::SetPageLayout(TPageLayout value)
{
    // A layout number beyond the table (a damaged file) keeps the size.
    if (value > plCustom)
        value = plCustom;
    // From here the value is at most plCustom, which is also the number of rows in kPageSizes, so
    // any other value is a valid row.
    pageLayout_ = value;
    if (value != plCustom) {
        // The table holds the long side first. The row {297, 210} gives height 297 and width 210
        // in portrait, and the reverse in landscape.
        const double longSide = kPageSizes[value][0], shortSide = kPageSizes[value][1];
        if (pageOrient_ == poPortrait) {
            workHeight_ = longSide;
            workWidth_ = shortSide;
        } else {
            workHeight_ = shortSide;
            workWidth_ = longSide;
        }
    }
    // The page's place on the surface must be worked out from the new size before the picture is
    // rebuilt.
    UpdateLayout();
    Repaint();
    notifyValue(PageLayoutNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetPageOrient(TPageOrient value)
{
    pageOrient_ = value;
    // Swaps the sides only when they contradict the orientation: 210 × 297 set to landscape
    // becomes 297 × 210, while setting portrait again changes nothing. A square page is never
    // swapped.
    if ((value == poPortrait && workWidth_ > workHeight_)
        || (value == poLandscape && workWidth_ < workHeight_))
        std::swap(workWidth_, workHeight_);
    UpdateLayout();
    Repaint();
    notifyValue(PageOrientNotifier, value);
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetWorkWidth(double value)
{
    workWidth_ = value;
    // A width given directly makes the page custom even if the result equals a standard size.
    pageLayout_ = plCustom;
    // The orientation follows from the sides; equal sides count as landscape, here and in
    // SetWorkHeight().
    pageOrient_ = value < workHeight_ ? poPortrait : poLandscape;
    UpdateLayout();
    Repaint();
    Updated = true;
    SettingsChanged();
}

void TQVDrawBox::SetWorkHeight(double value)
{
    workHeight_ = value;
    pageLayout_ = plCustom;
    pageOrient_ = value > workWidth_ ? poPortrait : poLandscape;
    UpdateLayout();
    Repaint();
    Updated = true;
    SettingsChanged();
}

// ---- layers, tools, cursors --------------------------------------------------------------

void TQVDrawBox::SetCurrentLayer(int32_t index)
{
    // Valid indexes run from 0 to the count less one. This class's GetLayerCount() returns 0, so
    // every index is refused until a derived class overrides it. A refused index leaves the active
    // layer as it was.
    if (index < 0 || index >= GetLayerCount()) {
        Dialogs().MessageBox("Invalid Layer Number", "Error", MB_OK | MB_ICONERROR);
        return;
    }
    activeLayer_ = index;
    Updated = true;
}

void TQVDrawBox::SetCursor(TCursor cursor)
{
    surface_->SetCursor(cursor);
    if (OnCursorChange)
        OnCursorChange(this, cursor);
}

void TQVDrawBox::SetDragCursor(TCursor cursor)
{
    // Sets the surface cursor directly instead of through the virtual SetCursor(), so an override
    // of that is not run and the event has to be raised here.
    surface_->SetDragCursor(cursor);
    surface_->SetCursor(cursor);
    if (OnCursorChange)
        OnCursorChange(this, cursor);
}

void TQVDrawBox::SetToolMode(uint8_t kind, std::string classText, void* data)
{
    if (kind == toolFigure) {
        // A figure's text may carry a name after the first '>': "A>B>C" leaves "A" as the class
        // text and "B>C" as UserFigureName. Without a '>' the earlier UserFigureName stays.
        const size_t mark = classText.find('>');
        if (mark != std::string::npos) {
            // The name must be copied out before the resize below cuts it off.
            UserFigureName = classText.substr(mark + 1);
            classText.resize(mark);
        }
    }
    ToolInfo = std::move(classText);
    ToolIdx = kind;
    // Only the pointer is kept and nothing is freed here, so the data has to stay valid for as
    // long as the tool uses it.
    ToolData = data;
    TCursor cursor = crDefault;
    switch (kind) {
    case toolZoomArea:
    case toolDetailArea: cursor = crZoom; break;
    case toolBlockDialog:
    case toolBlockFile:
    case toolFigure:
    case toolModifier:
    case toolBitmap: cursor = crCross; break;
    case toolMoveAll: cursor = crLocate; break;
    case toolDelete: cursor = crDelete; break;
    case toolMagicWand: cursor = crUpArrow; break;
    default: break;
    }
    // Called after the tool fields are set, so an override or an OnCursorChange handler already
    // sees the new tool. Kinds without a case above get crDefault.
    SetCursor(cursor);
    SettingsChanged();
}

// ---- empty answers of the view ---------------------------------------------------------------

void TQVDrawBox::AttachWindow(THandle window, THandle canvas)
{
    TQVPanel::AttachWindow(window, canvas);
    // The engine may have been drawing on the window that went.
    UsePlainBitmapMapping();
    // The usable surface size is taken from the foreign window while one is attached, so the page
    // has to be laid out again.
    UpdateLayout();
}

// These defaults ignore the event; reference arguments such as the accept flag keep what the
// caller put in.
void TQVDrawBox::SurfaceMouseDown(QObject*, TMouseButton, TShiftState, double, double) {}
void TQVDrawBox::SurfaceMouseMove(QObject*, TShiftState, double, double) {}
void TQVDrawBox::SurfaceMouseUp(QObject*, TMouseButton, TShiftState, double, double) {}
void TQVDrawBox::SurfaceDragDrop(QObject*, int, double, double) {}
void TQVDrawBox::SurfaceDragOver(QObject*, int, double, double, TDragOverState, bool&) {}
void TQVDrawBox::SurfaceEndDrag(QObject*, QObject*, double, double) {}
void TQVDrawBox::SurfaceStartDrag(QObject*, QObject*&) {}
void TQVDrawBox::SurfaceClick(QObject*) {}
void TQVDrawBox::SurfaceDblClick(QObject*) {}
void TQVDrawBox::SurfaceLeave(QObject*) {}

// False means no snap took place, and the point is unchanged.
bool TQVDrawBox::SnapToFigure(double&, double&)
{
    return false;
}

void TQVDrawBox::ActivateSurface()
{
    if (!hasFocus())
        setFocus(Qt::OtherFocusReason);
}

double TQVDrawBox::GetRectElevation(double, double, double, double)
{
    return 0.0;
}

// Writes nothing, so a caller must initialise the four values before the call.
void TQVDrawBox::GetFiguresExtent(double&, double&, double&, double&) {}

// False reports the key as not handled.
bool TQVDrawBox::KeyCommand(uint16_t, int32_t)
{
    return false;
}

void TQVDrawBox::GetSelectionRect(TDoubleRect&) {}
void TQVDrawBox::GetDrawingRect(TDoubleRect&) {}

// This and the other handle and figure lookups below find nothing in the bare view, so callers
// must expect null.
TModPoint* TQVDrawBox::ModPointAt(double, double)
{
    return nullptr;
}

TModPoint* TQVDrawBox::HitTestModPointInt(int, int)
{
    return nullptr;
}

TModPoint* TQVDrawBox::ModPointAtDevice(int, int)
{
    return nullptr;
}

TModPoint* TQVDrawBox::ModPointAtDevice2(int, int)
{
    return nullptr;
}

TFigure* TQVDrawBox::FigureAtDevicePoint(int32_t, int, int)
{
    return nullptr;
}

} // namespace orvane
