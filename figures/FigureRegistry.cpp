#include "figures/FigureRegistry.h"

#include "figures/AngleLine.h"
#include "figures/ArcDimLine.h"
#include "figures/BMPObject.h"
#include "figures/DimLine.h"
#include "figures/EditTools.h"
#include "figures/Ellipse.h"
#include "figures/ElpArc.h"
#include "figures/FigureGrp.h"
#include "figures/FigureNaming.h"
#include "figures/FigureRecord.h"
#include "figures/Hellical.h"
#include "figures/Line.h"
#include "figures/MathGraph.h"
#include "figures/OLEObject.h"
#include "figures/PointSet.h"
#include "figures/Polyline.h"
#include "figures/Rectangle.h"
#include "figures/RichText.h"
#include "figures/Text.h"
#include "figures/TextPanel.h"
#include "figures/UserFigures.h"
#include "figures/Vertex.h"
#include "figures/WMFObject.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <vector>

namespace orvane {

namespace {

std::vector<const TFigureClass*>& registry()
{
    static std::vector<const TFigureClass*> classes;
    return classes;
}

// The classes FindFigureClass found last, the newest first, per thread,
// each with the key of its name (a class whose name is too long for a key
// is not kept here): the records of a drawing come from a few classes (a
// large drawing's mix of lines, polylines, rectangles, circles and texts
// fits). Any change of the registry forgets them (a new generation).
std::atomic<uint64_t> registryGeneration{1};

struct TRecentClasses {
    static constexpr size_t Size = 8;
    uint64_t Generation = 0;
    std::array<TClassNameKey, Size> Keys{};
    std::array<const TFigureClass*, Size> Classes{};
};

thread_local TRecentClasses recentClasses;

// The recent classes of this thread, forgotten when the registry changed.
TRecentClasses& recent()
{
    TRecentClasses& recent = recentClasses;
    const uint64_t generation = registryGeneration.load(std::memory_order_acquire);
    if (recent.Generation != generation) {
        recent.Classes.fill(nullptr);
        recent.Keys.fill({});
        recent.Generation = generation;
    }
    return recent;
}

// The class registered last under Name, looked for in the registry itself;
// a class found is put first among the recent ones.
const TFigureClass* findRegistered(std::string_view name)
{
    const auto& classes = registry();
    for (auto it = classes.rbegin(); it != classes.rend(); ++it) {
        if ((*it)->Name() != name)
            continue;
        if (name.size() <= TClassNameKey::MaxLength) {
            TRecentClasses& recent = recentClasses;
            std::copy_backward(recent.Classes.begin(), recent.Classes.end() - 1, recent.Classes.end());
            std::copy_backward(recent.Keys.begin(), recent.Keys.end() - 1, recent.Keys.end());
            recent.Classes[0] = *it;
            recent.Keys[0] = TClassNameKey::Of(name);
        }
        return *it;
    }
    return nullptr;
}

const TFigureClass* findByKey(const TClassNameKey& key)
{
    const TRecentClasses& found = recent();
    // The one found stays where it is: a drawing's records take turns among
    // their classes, and moving each to the front would leave the next one
    // at the back every time.
    for (size_t i = 0; i < TRecentClasses::Size && found.Classes[i]; ++i)
        if (found.Keys[i] == key)
            return found.Classes[i];
    char name[TClassNameKey::MaxLength];
    std::memcpy(name, key.Words, sizeof name);
    return findRegistered(std::string_view(name, key.Length));
}

} // namespace

TFigureClass::TFigureClass(std::string name, TFactory factory) : name_(std::move(name)), factory_(factory) {}

TFigureClass::~TFigureClass() = default;

std::unique_ptr<TFigure> TFigureClass::Create(TLayer* layer, bool inDrawing, TDrawingServices* drawing) const
{
    auto figure = factory_(layer, inDrawing, drawing);
    figure->Name = figure->MakeDefaultName();
    return figure;
}

std::unique_ptr<TFigure> TFigureClass::CreateForRecord(TLayer* layer, bool inDrawing,
                                                       TDrawingServices* drawing) const
{
    // The record gives the name: none is made after the class first.
    const TNamedByMaker named;
    auto figure = factory_(layer, inDrawing, drawing);
    figure->ClassNameText.assign(figure->ClassName());
    return figure;
}

std::unique_ptr<TFigure> TFigureClass::CreateDefault(TLayer* layer, bool inDrawing,
                                                     TDrawingServices* drawing) const
{
    auto figure = Create(layer, inDrawing, drawing);
    figure->InitDefaults();
    return figure;
}

// The class operations read no state of the figure: a bare figure of the
// class answers them (made for the call: tools ask seldom, and a figure kept
// for the life of the program would outlive the handle registry).
std::unique_ptr<TFigure> TFigureClass::prototype() const
{
    return Create(nullptr, false, nullptr);
}

uint8_t TFigureClass::ShapeKind() const
{
    return prototype()->ShapeKind();
}
bool TFigureClass::FinishOnFirstClick() const
{
    return prototype()->FinishOnFirstClick();
}
bool TFigureClass::RefreshOnReselect() const
{
    return prototype()->RefreshOnReselect();
}

std::unique_ptr<TFigure> TFigureClass::CreateTracer(double x, double y) const
{
    return prototype()->CreateTracer(x, y);
}

std::unique_ptr<TFigure> TFigureClass::CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const
{
    return prototype()->CreateFromTracer(making, tracer);
}

std::unique_ptr<TFigure> TFigureClass::CreateFromTracer(TDrawingServices* drawing, TLayer* layer,
                                                        TFigure& tracer) const
{
    return CreateFromTracer(MakingFor(drawing, layer), tracer);
}

void RegisterFigureClass(const TFigureClass& figureClass)
{
    auto& classes = registry();
    if (std::find(classes.begin(), classes.end(), &figureClass) == classes.end())
        classes.push_back(&figureClass);
    registryGeneration.fetch_add(1, std::memory_order_acq_rel);
}

void UnregisterFigureClass(const TFigureClass& figureClass)
{
    auto& classes = registry();
    classes.erase(std::remove(classes.begin(), classes.end(), &figureClass), classes.end());
    registryGeneration.fetch_add(1, std::memory_order_acq_rel);
}

const TFigureClass* FindFigureClass(std::string_view name)
{
    if (name.size() <= TClassNameKey::MaxLength)
        return findByKey(TClassNameKey::Of(name));
    return findRegistered(name);
}

const TFigureClass* FindRecordClass(const TClassNameKey& name)
{
    if (const TFigureClass* found = findByKey(name))
        return found;
    // Kept readable, so that a file naming it loads and saves it unchanged.
    static const TClassNameKey dimLine = TClassNameKey::Of(TDimLine::Class().Name());
    if (name == dimLine)
        return &TDimLine::Class();
    return nullptr;
}

const TFigureClass* FindRecordClass(std::string_view name)
{
    if (name.size() <= TClassNameKey::MaxLength)
        return FindRecordClass(TClassNameKey::Of(name));
    if (const TFigureClass* found = FindFigureClass(name))
        return found;
    if (name == TDimLine::Class().Name())
        return &TDimLine::Class();
    return nullptr;
}

int FigureClassCount()
{
    return static_cast<int>(registry().size());
}

const TFigureClass* FigureClassAt(int index)
{
    const auto& classes = registry();
    if (index < 0 || index >= static_cast<int>(classes.size()))
        return nullptr;
    return classes[size_t(index)];
}

void RegisterBaseFigureClasses()
{
    // The drawing's order of the built-in classes. The dimension base
    // TDimLine is no tool (it would draw nothing); FindRecordClass still
    // reads records that name it.
    RegisterFigureClass(TLine::Class());
    RegisterFigureClass(THellical::Class());
    RegisterFigureClass(TPolyline::Class());
    InstallPolylinePrimitive();
    RegisterFigureClass(TFreeHand::Class());
    RegisterFigureClass(TEllipse::Class());
    RegisterFigureClass(TArc::Class());
    RegisterFigureClass(TElpArc::Class());
    RegisterFigureClass(TCircle::Class());
    RegisterFigureClass(TRectangle::Class());
    RegisterFigureClass(TVertex::Class());
    RegisterFigureClass(TCircleVertex::Class());
    RegisterFigureClass(TBMPObject::Class());
    RegisterFigureClass(TText::Class());
    RegisterFigureClass(TFigureGrp::Class());
    RegisterFigureClass(TBlock::Class());
    InstallTextCurvesGroup();
    RegisterFigureClass(TRotate::Class());
    RegisterFigureClass(TMove::Class());
    RegisterFigureClass(TDuplicate::Class());
    RegisterFigureClass(TDuplicateAsBezier::Class());
    RegisterFigureClass(TMirror::Class());
    RegisterFigureClass(TArrayPol::Class());
    RegisterFigureClass(TArrayRect::Class());
    RegisterFigureClass(TRichText::Class());
    RegisterFigureClass(TOLEObject::Class());
    RegisterFigureClass(TMathGraph::Class());
    RegisterFigureClass(TWMFObject::Class());
    InstallMetafileFigureMaker();
    RegisterFigureClass(THDimLine::Class());
    RegisterFigureClass(TVDimLine::Class());
    RegisterFigureClass(TADimLine::Class());
    RegisterFigureClass(TCDimLine::Class());
    RegisterFigureClass(TArcDimLine::Class());
    RegisterFigureClass(TUserRectangle::Class());
    RegisterFigureClass(TUserLine::Class());
    RegisterFigureClass(TUserVertex::Class());
    RegisterFigureClass(TUserCircle::Class());
    RegisterFigureClass(TUserArc::Class());
    RegisterFigureClass(TUserEllipse::Class());
    RegisterFigureClass(TUserPolyline::Class());
    RegisterFigureClass(TKnife::Class());
    RegisterFigureClass(TTextPanel::Class());
    RegisterFigureClass(TPointSet::Class());
    RegisterFigureClass(TAngleLine::Class());
    RegisterFigureClass(TCalibrate::Class());
    InstallRoundPrimitives();
    InstallBoxPrimitives();
    InstallPatternFigureReader();
}

} // namespace orvane
