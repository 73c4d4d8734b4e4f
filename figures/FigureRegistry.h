#pragma once
// The figure class registry: the one global list of figure classes, through
// which a record's class name becomes a figure object. The drawing component
// fills it with the built-in classes (RegisterFigureClass adds no duplicates);
// a class is found by its name, the one registered last winning.
//
// A TFigureClass stands for a figure class: it makes figures of the class
// (Create: the constructor and the default name, without InitDefaults) and
// answers the class operations (ShapeKind, FinishOnFirstClick,
// RefreshOnReselect, CreateTracer, CreateFromTracer) through a bare figure.

#include "figures/Figure.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

namespace orvane {

class TFigureClass {
public:
    using TFactory = std::unique_ptr<TFigure> (*)(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    TFigureClass(std::string name, TFactory factory);
    ~TFigureClass();
    TFigureClass(const TFigureClass&) = delete;
    TFigureClass& operator=(const TFigureClass&) = delete;

    const std::string& Name() const { return name_; }

    // A figure of the class with the defaults of its constructor and its
    // default name; the caller calls InitDefaults.
    std::unique_ptr<TFigure> Create(TLayer* layer, bool inDrawing, TDrawingServices* drawing) const;
    // A figure whose name a record is about to give it: the constructor and
    // the class's name text, without a default name made for it.
    std::unique_ptr<TFigure> CreateForRecord(TLayer* layer, bool inDrawing, TDrawingServices* drawing) const;
    // Create followed by InitDefaults.
    std::unique_ptr<TFigure> CreateDefault(TLayer* layer, bool inDrawing, TDrawingServices* drawing) const;

    // Class operations.
    uint8_t ShapeKind() const;
    bool FinishOnFirstClick() const;
    bool RefreshOnReselect() const;
    std::unique_ptr<TFigure> CreateTracer(double x, double y) const;
    std::unique_ptr<TFigure> CreateFromTracer(const TFigureMaking& making, TFigure& tracer) const;
    // The same with the drawing's own defaults (MakingFor).
    std::unique_ptr<TFigure> CreateFromTracer(TDrawingServices* drawing, TLayer* layer,
                                              TFigure& tracer) const;

private:
    std::unique_ptr<TFigure> prototype() const;

    std::string name_;
    TFactory factory_;
};

// A class name of up to MaxLength bytes as the look-ups compare it: its
// bytes in two words, zero past its end, and its length. Two such names are
// equal exactly when their keys are, so a name is found among the recent
// classes by comparing three words, not strings.
struct TClassNameKey {
    static constexpr size_t MaxLength = 16;
    uint64_t Words[2] = {0, 0};
    uint64_t Length = 0;

    // The key of Name, which has at most MaxLength bytes.
    static TClassNameKey Of(std::string_view name)
    {
        TClassNameKey key;
        std::memcpy(key.Words, name.data(), name.size());
        key.Length = name.size();
        return key;
    }
    // The key of the Length bytes at Bytes, where 16 bytes lie (Length < 16).
    static TClassNameKey At(const uint8_t* bytes, size_t length)
    {
        TClassNameKey key;
        std::memcpy(key.Words, bytes, 16);
        const auto keep = [](size_t n) { return n >= 8 ? ~uint64_t(0) : (uint64_t(1) << (8 * n)) - 1; };
        key.Words[0] &= keep(length);
        key.Words[1] &= length > 8 ? keep(length - 8) : 0;
        key.Length = length;
        return key;
    }
    bool operator==(const TClassNameKey&) const = default;
};

// Appends Class unless it is already listed.
void RegisterFigureClass(const TFigureClass& figureClass);
// Takes Class out of the list (plug-ins that unload, tests).
void UnregisterFigureClass(const TFigureClass& figureClass);
// The class registered last under Name, or null.
const TFigureClass* FindFigureClass(std::string_view name);
// The class a figure record of Name is read as: the registered one, else a
// built-in class that records may name though it is no class of the
// registry (the dimension base, TDimLine); null for any other name.
const TFigureClass* FindRecordClass(std::string_view name);
// FindRecordClass of the name a key stands for.
const TFigureClass* FindRecordClass(const TClassNameKey& name);
int FigureClassCount();
const TFigureClass* FigureClassAt(int index);

// Registers the classes of this library in the drawing's order: the lines,
// shapes, pictures and texts, groups and blocks, the edit tools, the object
// figures, the dimension lines, the user-drawn figures and the text panel;
// installs the primitive makers of the shapes and the group that texts
// convert to curves into.
void RegisterBaseFigureClasses();

} // namespace orvane

// In a figure class's declaration: its class name and class object.
#define ORVANE_FIGURE_CLASS(ClassT)                                                                          \
public:                                                                                                      \
    static const ::orvane::TFigureClass& Class();                                                            \
    const char* ClassName() const override                                                                   \
    {                                                                                                        \
        return #ClassT;                                                                                      \
    }                                                                                                        \
    const ::orvane::TFigureClass* FigureClass() const override                                               \
    {                                                                                                        \
        return &Class();                                                                                     \
    }                                                                                                        \
                                                                                                             \
private:

// In the class's source file (namespace orvane).
#define ORVANE_DEFINE_FIGURE_CLASS(ClassT)                                                                   \
    const ::orvane::TFigureClass& ClassT::Class()                                                            \
    {                                                                                                        \
        static const ::orvane::TFigureClass figureClass(                                                     \
            #ClassT,                                                                                         \
            [](::orvane::TLayer* layer, bool inDrawing,                                                      \
               ::orvane::TDrawingServices* drawing) -> std::unique_ptr<::orvane::TFigure> {                  \
                return std::make_unique<ClassT>(layer, inDrawing, drawing);                                  \
            });                                                                                              \
        return figureClass;                                                                                  \
    }
