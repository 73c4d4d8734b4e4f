// The drawing document's selection: selecting by point, area, figure, all
// and inverted; the handle list; the GUI state of the selection (selection
// list, class counts, notifiers, status text) and the style common to it.

#include "drawing/LayerModes.h"
#include "drawing/QVDrawing.h"

#include "document/InsideShowing.h"
#include "document/Stripes.h"
#include "figures/BMPObject.h"
#include "figures/ClassMemo.h"
#include "figures/DimLine.h"
#include "figures/Ellipse.h"
#include "figures/FigureGrp.h"
#include "figures/HandleMarks.h"
#include "figures/Layer.h"
#include "figures/Line.h"
#include "figures/ModPoint.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/Text.h"
#include "figures/TextPanel.h"
#include "figures/Vertex.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <typeinfo>
#include <unordered_set>

namespace orvane {

namespace {

// A selection of at least this many figures has its handles made again on
// several threads.
constexpr size_t kManyHandleFigures = 4096;

int charsetIndexOf(uint8_t charset)
{
    const auto& codes = TQVDrawing::CharsetCode;
    const auto it = std::find(codes.begin(), codes.end(), charset);
    return it == codes.end() ? 0 : int(it - codes.begin());
}

// The value every figure of List that has the attribute shares; Fallback
// when they differ or none has it.
template <typename T, typename Get>
T common(const TFigureList& list, Get get, T fallback)
{
    bool found = false;
    T value{};
    for (TFigure* figure : list) {
        T v{};
        if (!get(figure, v))
            continue;
        if (!found) {
            value = v;
            found = true;
        } else if (!(v == value)) {
            return fallback;
        }
    }
    return found ? value : fallback;
}

// The figure as a C, or null. Whether a class is a C is found once per class:
// a large selection holds a few classes many times over.
template <typename C>
C* asClass(TFigure* figure)
{
    thread_local TClassMemo<bool> isC;
    if (!figure || !isC.Of(*figure, [](const TFigure& f) { return dynamic_cast<const C*>(&f) != nullptr; }))
        return nullptr;
    return static_cast<C*>(figure);
}

// The same for one class: Read gives the attribute of each figure of class C.
template <typename C, typename T, typename Read>
T commonOf(const TFigureList& list, Read read, T fallback)
{
    return common<T>(
        list,
        [&](TFigure* f, T& v) {
            auto* figure = asClass<C>(f);
            if (!figure)
                return false;
            v = read(*figure);
            return true;
        },
        fallback);
}

// The value every figure that has an attribute shares, gathered figure by
// figure: as common() finds it.
template <typename T>
struct TShared {
    T Value{};
    bool Found = false;
    bool Differs = false;
    void Add(const T& v)
    {
        if (!Found) {
            Value = v;
            Found = true;
        } else if (!Differs && !(v == Value)) {
            Differs = true;
        }
    }
    T Or(const T& fallback) const { return Found && !Differs ? Value : fallback; }
};

// What the property notifiers show of a selection, found in one pass over
// it (a large selection is read once, not once per property), each value
// as the GetSlc function of its name gives it.
struct TSelectionStyle {
    TShared<int> PenStyle, PenWidth, RowStyle, BrushStyle, ArcStyle;
    TShared<TColor> PenColor, BrushColor;
    TShared<double> FontSize;
    TShared<bool> PolylineClosed, ImageTransparent, ImageClipped, LineBounded;
    const TFont* Font = nullptr; // the one text's font
    int Fonts = 0;

    explicit TSelectionStyle(const TFigureList& list)
    {
        // The classes that matter here, per class.
        enum : uint8_t { Text = 1, Panel = 2, Polyline = 4, Bitmap = 8, Line = 16, Arc = 32 };
        thread_local TClassMemo<uint8_t> classes;
        for (TFigure* f : list) {
            if (f->PenStyle != -1)
                PenStyle.Add(f->PenStyle);
            if (f->PenWidth != -1)
                PenWidth.Add(f->PenWidth);
            if (f->PenColor != -1)
                PenColor.Add(f->PenColor);
            if (f->RowStyle != -1)
                RowStyle.Add(f->RowStyle);
            if (f->BrushStyle != -1)
                BrushStyle.Add(f->BrushStyle);
            if (f->BrushColor != -1)
                BrushColor.Add(f->BrushColor);
            const uint8_t is = classes.Of(*f, [](const TFigure& figure) {
                return uint8_t((dynamic_cast<const TText*>(&figure) ? Text : 0)
                               | (dynamic_cast<const TTextPanel*>(&figure) ? Panel : 0)
                               | (dynamic_cast<const TPolyline*>(&figure) ? Polyline : 0)
                               | (dynamic_cast<const TBMPObject*>(&figure) ? Bitmap : 0)
                               | (dynamic_cast<const TLine*>(&figure) ? Line : 0)
                               | (dynamic_cast<const TArc*>(&figure) ? Arc : 0));
            });
            if (!is)
                continue;
            if (is & Text) {
                auto* text = static_cast<TText*>(f);
                FontSize.Add(text->Height);
                addFont(text->Font);
            } else if (is & Panel) {
                auto* panel = static_cast<TTextPanel*>(f);
                FontSize.Add(panel->Height);
                addFont(panel->Font);
            }
            if (is & Polyline)
                PolylineClosed.Add(static_cast<TPolyline*>(f)->Closed);
            if (is & Bitmap) {
                auto* bitmap = static_cast<TBMPObject*>(f);
                ImageTransparent.Add(bitmap->Transparent);
                ImageClipped.Add(bitmap->ClipFigure != nullptr);
            }
            if (is & Line) {
                auto* line = static_cast<TLine*>(f);
                LineBounded.Add(line->Join1 || line->Join2);
            }
            if (is & Arc)
                ArcStyle.Add(static_cast<TArc*>(f)->ArcStyle);
        }
    }

private:
    void addFont(const TFont& font)
    {
        Font = &font;
        ++Fonts;
    }
};

} // namespace

// ---- the selection flag ---------------------------------------------------------------------

bool TQVDrawing::SelectionActive()
{
    return model_->SelectionActive();
}

// ---- selecting ------------------------------------------------------------------------------

TFigure* TQVDrawing::FigureAtPoint(int layerIndex, double x, double y)
{
    // The hidden layers, looked up once for the whole scan.
    std::vector<const TLayer*> hidden;
    for (const auto& layer : model_->Layers())
        if (layer->Mode == lmHidden)
            hidden.push_back(layer.get());
    const TLayer* only = layerIndex == 0 ? nullptr : LayerAt(layerIndex);
    if (layerIndex != 0 && !only)
        return nullptr;
    // A figure drawn inside another is hit only where it shows, inside its
    // container's outline; elsewhere the click goes on to the figures under it.
    TInsideShowing showing(*model_);
    auto asked = [&](TFigure* figure) {
        if (only && figure->Layer != only)
            return false;
        if (!hidden.empty() && std::find(hidden.begin(), hidden.end(), figure->Layer) != hidden.end())
            return false;
        return figure->HitTest(x, y) && showing.At(*figure, x, y);
    };
    // Only the figures the index finds near the point can be hit, asked
    // from the top down; the rest are not asked (and build no hit region).
    // A user figure's hit test asks its owner, who may change the list:
    // each candidate is asked only while it is still listed.
    if (const std::vector<TFigure*>* found = model_->FiguresNearPoint(x, y)) {
        const std::vector<TFigure*> near = *found;
        const std::vector<uint32_t> places = model_->NearPlaces();
        for (size_t i = near.size(); i-- > 0;)
            if (model_->ListedAt(near[i], places[i]) && asked(near[i]))
                return near[i];
        return nullptr;
    }
    for (size_t i = model_->Figures().size(); i-- > 0;) {
        TFigure* figure = model_->Figures()[i].get();
        if (asked(figure))
            return figure;
    }
    return nullptr;
}

bool TQVDrawing::SelectByPoint(int layerIndex, double x, double y, bool add)
{
    if (layerIndex < 0 || layerIndex > LayerCount() - 1)
        return false;
    return SelectFoundAtPoint(layerIndex, FigureAtPoint(layerIndex, x, y), add);
}

bool TQVDrawing::SelectFoundAtPoint(int layerIndex, TFigure* figure, bool add)
{
    if (layerIndex < 0 || layerIndex > LayerCount() - 1)
        return false;
    if (figure && !figure->LockSelect)
        return SelectByFigure(layerIndex, figure->TopLevel(), add);
    if (!add && SelectionActive()) {
        DeselectAll(0);
        SelectionChanged();
    }
    return false;
}

bool TQVDrawing::SelectByFigure(int layerIndex, TFigure* figure, bool toggle)
{
    if (!figure || figure->LockSelect)
        return false;
    if (figure->Selected) {
        if (toggle) {
            figure->Deselect();
            const bool any = std::any_of(model_->Figures().begin(), model_->Figures().end(),
                                         [](const auto& f) { return f->Selected; });
            if (!any) {
                SelectionActive();
                model_->SetSelectionActive(false);
            }
            ReDrawSelection();
            SettingsChanged();
            SelectionChanged();
            return false;
        }
        if (!figure->RefreshOnReselect())
            return true;
        figure->RefreshHandles();
        ReDrawSelection();
        SelectionChanged();
        return true;
    }
    // The selection is painted once, with the new figure.
    if (!toggle && SelectionActive())
        deselectAll(layerIndex, false);
    figure->RotationHandles = false;
    figure->Select();
    if (OnFigureSelect)
        OnFigureSelect(this, figure);
    model_->SetSelectionActive(true);
    ReDrawSelection();
    SettingsChanged();
    SelectionChanged();
    return true;
}

bool TQVDrawing::SelectWithInArea(int layerIndex, TDoubleRect rect, bool add)
{
    if (!add && SelectionActive()) {
        DeselectAll(layerIndex);
        ReDrawSelection();
        SettingsChanged();
        SelectionChanged();
    }
    if (layerIndex < 0 || layerIndex > LayerCount() - 1)
        return false;
    SelectionActive();
    UseViewBitmapMapping();
    bool any = false;
    // A figure inside the band has its extent there: the index gives the
    // few to ask.
    const TDoubleRect band = DoubleRect(std::min(rect.Left, rect.Right), std::min(rect.Top, rect.Bottom),
                                        std::max(rect.Left, rect.Right), std::max(rect.Top, rect.Bottom));
    // The candidates come bottom first, as the figure list has them. The
    // owner's select event may change the list: each is asked only while it
    // is still listed.
    const std::vector<TFigure*> near = model_->FiguresNear(band);
    const std::vector<uint32_t> places = model_->NearPlaces();
    // A figure drawn inside another is taken only when something of it
    // shows, inside its container's outline.
    TInsideShowing showing(*model_);
    for (size_t i = 0; i < near.size(); ++i) {
        TFigure* figure = near[i];
        if (!model_->ListedAt(figure, places[i]))
            continue;
        if (model_->IsOnHiddenLayer(figure) || figure->LockSelect || !model_->IsOnLayer(figure, layerIndex)
            || !FigureInRect(*figure, rect) || !showing.Somewhere(*figure))
            continue;
        const bool wasActive = model_->SelectionActiveMark();
        figure->RotationHandles = false;
        figure->Select();
        if (OnFigureSelect)
            OnFigureSelect(this, figure);
        figure->DrawHandles(TQVDrawBox::Engine(), model_->LayerModeOf(figure) == lmGrayed);
        if (!wasActive)
            figure->AlignAnchor = true;
        model_->SetSelectionActive(true);
        model_->SetSelectionChangedMark(false);
        any = true;
    }
    if (any) {
        SettingsChanged();
        ReDrawSelection();
        SelectionChanged();
    }
    return any;
}

void TQVDrawing::SelectFigure(TFigure* figure)
{
    if (model_->IndexOfFigure(figure) < 0 || figure->LockSelect)
        return;
    model_->SelectFigure(figure);
    SettingsChanged();
    ReDrawSelection();
    SelectionChanged();
}

void TQVDrawing::madeFigureSelected(TFigure* figure)
{
    if (OnFigureSelect)
        OnFigureSelect(this, figure);
    SettingsChanged();
    // A locked view shows nothing new: the handles and notifiers are made,
    // the screen is left as it is until the view is refreshed.
    if (Locked)
        RefreshSelection();
    else
        ReDrawSelection();
    SelectionChanged();
}

bool TQVDrawing::DeSelectFigure(TFigure* figure)
{
    if (model_->IndexOfFigure(figure) < 0)
        return false;
    figure->Deselect();
    SettingsChanged();
    ReDrawSelection();
    return true;
}

void TQVDrawing::SelectAll(int layerIndex)
{
    if (layerIndex < 0 || layerIndex > LayerCount() - 1)
        return;
    bool selectedBefore = false;
    for (auto& owned : model_->Figures()) {
        TFigure* figure = owned.get();
        selectedBefore = selectedBefore || figure->Selected;
        if (model_->IsOnHiddenLayer(figure) || figure->IsInside || !model_->IsOnLayer(figure, layerIndex)
            || figure->Selected || figure->LockSelect)
            continue;
        freshHandles_.push_back(figure);
    }
    if (!freshHandles_.empty())
        model_->SetSelectionActive(true);
    // A large selection has its handles made on several threads, their
    // marks kept for the repaint below when they are the whole selection's.
    if (!selectOnThreads(freshHandles_, !selectedBefore && handles_.Count() == 0))
        for (TFigure* figure : freshHandles_)
            figure->Select();
    // The figures just selected have their handles made: the repaint draws
    // them as they are.
    ReDrawSelection();
    freshHandles_.clear();
    SettingsChanged();
}

void TQVDrawing::DeselectAll(int layerIndex)
{
    deselectAll(layerIndex, true);
}

void TQVDrawing::deselectAll(int layerIndex, bool repaint)
{
    ResetSelectCounter();
    if (!SelectionActive() || layerIndex < 0 || layerIndex > LayerCount() - 1)
        return;
    model_->SetSelectionActive(false);
    for (auto& owned : model_->Figures()) {
        TFigure* figure = owned.get();
        if (!figure->Selected)
            continue;
        if (model_->IsOnLayer(figure, layerIndex))
            figure->Deselect();
        else
            model_->SetSelectionActive(true);
    }
    if (repaint)
        ReDrawSelection();
    SettingsChanged();
}

void TQVDrawing::InvertSelection()
{
    if (!SelectionActive())
        return;
    bool any = false;
    for (auto& owned : model_->Figures()) {
        TFigure* figure = owned.get();
        if (figure->Selected) {
            figure->Deselect();
        } else {
            figure->Select();
            any = true;
        }
    }
    model_->SetSelectionChangedMark(false);
    model_->SetSelectionActive(any);
    Refresh();
    SettingsChanged();
}

void TQVDrawing::Reselect()
{
    for (auto& figure : model_->Figures())
        if (figure->Selected)
            figure->RefreshHandles();
}

TFigure* TQVDrawing::GetSelectedHandle(int n) const
{
    return n >= 0 && n < SelectedCount() ? model_->Selection()[size_t(n)] : nullptr;
}

// ---- handles -------------------------------------------------------------------------------------

TModPoint* TQVDrawing::AddModPoint(TFigure* figure, const THandleSpec& spec)
{
    if (THandleRefill* refill = THandleRefill::Open())
        return refill->Next(figure, spec);
    if (THandleBatch* batch = THandleBatch::Open())
        return batch->Add(figure, spec);
    TModPoint* handle = handles_.Add(figure, spec);
    // Handles are made again on every repaint: a blinking one takes the
    // blink's phase.
    handle->Visible = !(spec.Blink && blinkHidden_);
    return handle;
}

void TQVDrawing::RemoveModPoint(TModPoint* handle)
{
    // A handle that is not this drawing's is left alone.
    if (handles_.Remove(handle) && PressedHandle == handle)
        PressedHandle = nullptr;
}

std::vector<TModPoint*> TQVDrawing::ModPoints() const
{
    return handles_.List();
}

TModPoint* TQVDrawing::ModPointAt(double x, double y)
{
    double tolerance = 3;
    DeConvertDim(tolerance);
    return handles_.Find([&](TModPoint& h) { return !h.Hidden && h.HitTest(x, y, tolerance); });
}

TModPoint* TQVDrawing::HitTestModPointInt(int x, int y)
{
    return ModPointAt(x, y);
}

TModPoint* TQVDrawing::ModPointAtDevice(int x, int y)
{
    return handles_.Find([&](TModPoint& h) { return h.HitTestDevice(x, y, 3); });
}

TModPoint* TQVDrawing::ModPointAtDevice2(int x, int y)
{
    return handles_.Find([&](TModPoint& h) { return h.HitTestDetail(x, y, 3); });
}

TFigure* TQVDrawing::FigureAtDevicePoint(int32_t layer, int x, int y)
{
    // The figures answer through the engine: in the mapping of the view the
    // pixel belongs to (the view marks a press in the detail window active).
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    const bool isometric = engine.Isometric;
    if (DetailActive) {
        UseDetailBitmapMapping();
        engine.Isometric = DetailStyle() == dsIsometry;
    } else {
        UseViewBitmapMapping();
    }
    struct TRestore {
        TQVDrawEngine& Engine;
        bool Isometric;
        ~TRestore() { Engine.Isometric = Isometric; }
    } restore{engine, isometric};
    for (size_t i = model_->Figures().size(); i-- > 0;) {
        TFigure* figure = model_->Figures()[i].get();
        if (model_->IsOnHiddenLayer(figure) || !model_->IsOnLayer(figure, layer))
            continue;
        if (figure->HitTestDevice(x, y))
            return figure;
    }
    return nullptr;
}

bool TQVDrawing::keepsHandleMarks(const TFigureList& figures)
{
    // As drawSelectionPoints would keep them on the plain mapping: the view
    // is not isometric (the plain mapping is then the view's), it has no
    // detail window (whose handles are drawn first), and the figures'
    // handles are markers and legs alone (PlainHandles).
    return TQVDrawBox::Engine().Canvas && !Isometric() && !DetailWindow()
           && std::none_of(figures.begin(), figures.end(), [](const TFigure* figure) { return figure->DetailMode; });
}

bool TQVDrawing::makeHandlesOnThreads(const TFigureList& figures, bool keepMarks,
                                      const std::function<bool(size_t part, TFigure* figure)>& make)
{
    const size_t threads = THandleMarks::Threads();
    TQVDrawEngine& engine = TQVDrawBox::Engine();
    std::vector<THandleMarks::TMarkList>& parts = handleMarkParts();
    const TLayerModes modes(*this);
    if (keepMarks) {
        UsePlainBitmapMapping();
        for (auto& part : parts)
            part.clear();
        parts.resize(threads);
    }
    std::vector<char> whole(threads, 0), marksWhole(threads, 0);
    auto run = [&](size_t part) {
        try {
            const size_t first = figures.size() * part / threads, end = figures.size() * (part + 1) / threads;
            bool all = true;
            for (size_t i = first; i < end; ++i)
                all = make(part, figures[i]) && all;
            whole[part] = all;
            if (!keepMarks || !all)
                return;
            // The marks once the handles are made: their room is then known.
            marksWhole[part] = KeepHandleMarks(engine, modes, figures, first, end, parts[part]);
        } catch (...) {
            whole[part] = 0;
        }
    };
    // Stripes on the threads kept for large changes, the first on this one.
    RunStripes(threads, [&](size_t part, size_t) { run(part); });
    model_->SetSelectionChangedMark(true);
    const bool made = std::find(whole.begin(), whole.end(), 0) == whole.end();
    handleMarksKept_ = made && keepMarks && std::find(marksWhole.begin(), marksWhole.end(), 0) == marksWhole.end();
    return made;
}

bool TQVDrawing::remakeHandlesInPlace(const TFigureList& selected)
{
    const size_t threads = THandleMarks::Threads();
    if (threads < 2 || selected.size() < kManyHandleFigures)
        return false;
    for (const TFigure* figure : selected)
        if (!figure->Selected || figure->RotationHandles || !THandleStore::PlainHandles(*figure))
            return false;
    // The handles are made again, as the plain way's giving them all back
    // would: one held down is let go.
    if (PressedHandle && handles_.Find([&](const TModPoint& h) { return &h == PressedHandle; }))
        PressedHandle = nullptr;
    // What RefreshHandles does for these classes, the handles each refilled
    // into the figure's own objects.
    const bool blinkHidden = blinkHidden_;
    const bool made = makeHandlesOnThreads(selected, keepsHandleMarks(selected), [&](size_t, TFigure* figure) {
        THandleRefill refill(figure, blinkHidden);
        figure->SetActiveHandle(nullptr);
        figure->BuildHandles(figure->Handles.Items());
        return refill.Whole();
    });
    if (made)
        return true;
    // A figure made more or fewer handles than it had: every handle is
    // made again the plain way.
    handles_.GiveAllBack([](TModPoint*) {});
    for (TFigure* figure : selected)
        if (!figure->Handles.empty())
            figure->Handles.Items().clear();
    return false;
}

bool TQVDrawing::selectOnThreads(const TFigureList& figures, bool wholeSelection)
{
    const size_t threads = THandleMarks::Threads();
    if (threads < 2 || figures.size() < kManyHandleFigures)
        return false;
    for (const TFigure* figure : figures)
        if (figure->Selected || figure->RotationHandles || !THandleStore::PlainHandles(*figure))
            return false;
    // What Select does for these classes, the handles made on the threads,
    // each into the objects of its thread's batch; the figures take their
    // selection order here, in the order of the list.
    for (TFigure* figure : figures)
        figure->BeginSelect();
    // A batch per stripe, its first block with room for the handles of most
    // figures (a few markers each).
    std::vector<THandleBatch> batches;
    for (size_t part = 0; part < threads; ++part)
        batches.emplace_back((figures.size() / threads + 1) * 8);
    const bool blinkHidden = blinkHidden_;
    const bool made = makeHandlesOnThreads(figures, wholeSelection && keepsHandleMarks(figures),
                                           [&](size_t part, TFigure* figure) {
                                               // The figure's list is made once, as long as it
                                               // needs to be.
                                               thread_local std::vector<TModPoint*> list;
                                               list.clear();
                                               THandleBatch::TOpen open(batches[part], blinkHidden);
                                               figure->BuildHandles(list);
                                               figure->Handles.Items().assign(list.begin(), list.end());
                                               return true;
                                           });
    // The handles are listed in the order of the figures, as Select would
    // list them.
    handles_.Take(batches);
    if (!made) {
        // A thread gave up (out of memory): every figure has its handles
        // made again the plain way.
        handleMarksKept_ = false;
        for (TFigure* figure : figures)
            figure->RefreshHandles();
    }
    return true;
}

// ---- the GUI state ----------------------------------------------------------------------------

void TQVDrawing::RefreshSelection()
{
    // The marks kept as a large selection's handles were made, when those
    // handles are all the selection has.
    const bool keptWithFresh = std::exchange(handleMarksKept_, false) && !freshHandles_.empty();
    model_->ClearSelectionList();
    UseViewBitmapMapping();
    // Reselect, the handles and the selection list, over the selected
    // figures only (one pass over the drawing).
    const TFigureList selected = model_->SelectedInListOrder();
    // After a move or an undo every handle of the drawing is the
    // selection's, listed figure by figure as the last repaint made them,
    // and all are made again: they go back to the spare objects at once
    // rather than each looked up in the list. The list is then what
    // removing and making them figure by figure leaves.
    // A large selection of figures whose handles come back as many as they
    // were (a move or its undo changes where they are, not how many) has
    // them made again into the same objects, on several threads; the list
    // stays as it is.
    const bool listed = freshHandles_.empty() && handles_.Count() > 0 && handles_.ListedAs(selected);
    const bool remade = listed && remakeHandlesInPlace(selected);
    if (listed && !remade && handles_.Count() > 0) {
        handles_.GiveAllBack([this](TModPoint* handle) {
            if (handle == PressedHandle)
                PressedHandle = nullptr;
        });
        // Each list keeps its room for the handles made again.
        for (TFigure* figure : selected)
            if (!figure->Handles.empty())
                figure->Handles.Items().clear();
    }
    // Both lists in the order of the figure list (a fresh figure missing
    // from the selection only means the rest are made again).
    auto fresh = freshHandles_.begin();
    bool everyFresh = true;
    // (The handles remade above are all there are.)
    const TFigureList none;
    for (TFigure* figure : remade ? none : selected) {
        if (fresh != freshHandles_.end() && *fresh == figure) {
            ++fresh;
        } else {
            figure->RefreshHandles();
            everyFresh = false;
        }
    }
    if (keptWithFresh && everyFresh && fresh == freshHandles_.end())
        handleMarksKept_ = true;
    freshHandles_.clear();
    // No handle is left (the ones given back above were not needed):
    // their blocks go, as when the last one is removed.
    handles_.ReleaseIfEmpty();
    drawSelectionPoints(selected);
    model_->SetSelectionList(std::move(selected));
    SelectionActive();

    auto values = [this](int32_t id, int32_t value, const std::string& text = {}) {
        if (TEventEngine* e = PropertyEngine(id))
            e->SetValues(value, text, 0);
    };
    auto value = [this](int32_t id, int32_t v) {
        if (TEventEngine* e = PropertyEngine(id))
            e->SetValue(v);
    };
    auto enabled = [this](int32_t id, bool on) {
        if (TEventEngine* e = PropertyEngine(id))
            e->SetEnabled(on);
    };

    const TSelectionStyle style(model_->Selection());
    const auto& defaults = model_->Defaults;
    int brushStyle = style.BrushStyle.Or(defaults.Style.Brush.Style);
    if (brushStyle == 21 || brushStyle == 22 || brushStyle == 23)
        brushStyle = 8;
    values(BrushStyleNotifier, brushStyle);
    values(PenStyleNotifier, style.PenStyle.Or(defaults.Style.Pen.Style));
    const int width = style.PenWidth.Or(defaults.Style.Pen.Width);
    values(PenWidthNotifier, PenWidthOption(width < 1 ? defaults.Style.Pen.Width : width));
    values(RowStyleNotifier, style.RowStyle.Or(defaults.Style.RowStyle));
    values(PenColorNotifier, style.PenColor.Or(defaults.Style.Pen.Color));
    values(BrushColorNotifier, style.BrushColor.Or(defaults.Style.Brush.Color));
    const TFont font = style.Fonts == 1 ? *style.Font : defaults.Font;
    values(FontColorNotifier, font.Color);
    values(FontNameNotifier, 0, font.Name);
    const double height = style.FontSize.Or(defaults.TextHeight);
    if (TEventEngine* e = PropertyEngine(TextSizeNotifier))
        e->SetFloat(height > 0 ? height : 80.0);
    value(CharsetNotifier, charsetIndexOf(font.Charset));
    values(BoldNotifier, (font.Style & fsBold) ? 1 : 0);
    values(ItalicNotifier, (font.Style & fsItalic) ? 1 : 0);
    values(UnderlineNotifier, (font.Style & fsUnderline) ? 1 : 0);
    values(StrikeOutNotifier, (font.Style & fsStrikeOut) ? 1 : 0);
    value(PolylineClosedNotifier, style.PolylineClosed.Or(defaults.PLineClosed) ? 1 : 0);
    const bool bitmaps = ClassCounts[ccBitmap] > 0;
    if (bitmaps) {
        value(ImageTransparentNotifier, style.ImageTransparent.Or(false) ? 1 : 0);
        value(ImageClippedNotifier, style.ImageClipped.Or(false) ? 1 : 0);
    } else {
        enabled(ImageTransparentNotifier, false);
        enabled(ImageClippedNotifier, false);
    }
    enabled(BitmapsSelectedNotifier, bitmaps);
    if (ClassCounts[ccLine] > 0 || ClassCounts[ccPolyline] > 0)
        value(LineBoundNotifier, style.LineBounded.Or(false) ? 1 : 0);
    else
        enabled(LineBoundNotifier, false);
    value(ArcStyleNotifier, style.ArcStyle.Or(defaults.Style.ArcStyle));
    enabled(ArcsSelectedNotifier, ClassCounts[ccArc] > 0);
    enabled(LinesSelectedNotifier, ClassCounts[ccLine] > 0);
    enabled(PolylinesSelectedNotifier, ClassCounts[ccPolyline] > 0);
    enabled(GroupsSelectedNotifier, ClassCounts[ccGroup] > 0);
    enabled(SelectionNotifier, !model_->Selection().empty());
}

void TQVDrawing::SelectionChanged()
{
    if (model_->Selection().size() == 1) {
        const TFigure* figure = model_->Selection().front();
        CurrentClassText = figure->ClassName();
        PrintMessage(CurrentClassText + ">" + figure->Name);
    } else {
        PrintMessage("");
    }
    if (OnSelectionChange && !LockSelChange) {
        const bool autoRefresh = AutoRefresh();
        SetAutoRefresh(false);
        try {
            OnSelectionChange(this);
        } catch (...) {
            SetAutoRefresh(autoRefresh);
            throw;
        }
        SetAutoRefresh(autoRefresh);
    }
}

// ---- the style common to the selection ----------------------------------------------------------

int TQVDrawing::GetSlcPenStyle()
{
    return common<int>(
        model_->Selection(), [](TFigure* f, int& v) { return (v = f->PenStyle) != -1; },
        model_->Defaults.Style.Pen.Style);
}

int TQVDrawing::GetSlcPenWidth()
{
    return common<int>(
        model_->Selection(), [](TFigure* f, int& v) { return (v = f->PenWidth) != -1; },
        model_->Defaults.Style.Pen.Width);
}

TColor TQVDrawing::GetSlcPenColor()
{
    return common<TColor>(
        model_->Selection(), [](TFigure* f, TColor& v) { return (v = f->PenColor) != -1; },
        model_->Defaults.Style.Pen.Color);
}

int TQVDrawing::GetSlcRowStyle()
{
    return common<int>(
        model_->Selection(), [](TFigure* f, int& v) { return (v = f->RowStyle) != -1; },
        model_->Defaults.Style.RowStyle);
}

int TQVDrawing::GetSlcBrushStyle()
{
    return common<int>(
        model_->Selection(), [](TFigure* f, int& v) { return (v = f->BrushStyle) != -1; },
        model_->Defaults.Style.Brush.Style);
}

TColor TQVDrawing::GetSlcBrushColor()
{
    return common<TColor>(
        model_->Selection(), [](TFigure* f, TColor& v) { return (v = f->BrushColor) != -1; },
        model_->Defaults.Style.Brush.Color);
}

double TQVDrawing::GetSlcFontSize()
{
    return common<double>(
        model_->Selection(),
        [](TFigure* f, double& v) {
            if (auto* text = asClass<TText>(f)) {
                v = text->Height;
                return true;
            }
            if (auto* panel = asClass<TTextPanel>(f)) {
                v = panel->Height;
                return true;
            }
            return false;
        },
        model_->Defaults.TextHeight);
}

bool TQVDrawing::GetSlcPolylineClosed()
{
    return commonOf<TPolyline, bool>(
        model_->Selection(), [](const TPolyline& polyline) { return polyline.Closed; },
        model_->Defaults.PLineClosed);
}

bool TQVDrawing::GetSlcImageTransparent()
{
    return commonOf<TBMPObject, bool>(
        model_->Selection(), [](const TBMPObject& bitmap) { return bitmap.Transparent; }, false);
}

bool TQVDrawing::GetSlcImageClipped()
{
    return commonOf<TBMPObject, bool>(
        model_->Selection(), [](const TBMPObject& bitmap) { return bitmap.ClipFigure != nullptr; }, false);
}

bool TQVDrawing::GetSlcLineBounded()
{
    return commonOf<TLine, bool>(
        model_->Selection(), [](const TLine& line) { return line.Join1 || line.Join2; }, false);
}

int TQVDrawing::GetSlcArcStyle()
{
    return commonOf<TArc, int>(
        model_->Selection(), [](const TArc& arc) { return arc.ArcStyle; }, model_->Defaults.Style.ArcStyle);
}

const TFont& TQVDrawing::GetSlcFont()
{
    return model_->GetSlcFont();
}

void TQVDrawing::SetSelectionStyleValue(uint8_t index, int value)
{
    if (!SelectionActive())
        return;
    model_->CommitModify(nullptr, [&] {
        for (int i = 0; i < model_->FigureCount(); ++i) {
            TFigure* figure = model_->FigureAt(i);
            if (!figure->Selected)
                continue;
            figure->SetStyleValue(index, value);
            model_->FireFigureModify(figure);
        }
    });
    Refresh();
    Updated = true;
}

} // namespace orvane
