#pragma once
// What the drawing asks of the DXF reader and writer. They live in a higher
// layer, which registers its implementation here (RegisterDXFInterchange);
// until one is registered DXF import and export are unavailable.

#include <memory>
#include <stdexcept>
#include <string>

namespace orvane {

class TCanvas;
class TQVDrawing;

// A DXF interchange that is not there.
class EDXFUnavailable : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
inline constexpr const char* SDXFUnavailable = "DXF interchange is not available";

// A DXF file loaded by the reader. The reader shows its own read-error
// messages; a file that cannot be read gives an object with no layers.
class DXF_Object {
public:
    virtual ~DXF_Object() = default;
    // False when a problem ended the reading (and the reader has said so).
    virtual bool ReadWhole() const { return true; }
};

// The DXF writer: the drawing paints itself on its canvas, which records the
// picture; FinishCanvas turns the recording into DXF entities and SaveToFile
// writes the text.
class TmqDXFExport {
public:
    virtual ~TmqDXFExport() = default;
    // Earlier figures are clipped away under solid fills.
    virtual void SetClipUnderFills(bool value) = 0;
    // Lineweights are written as computed, not snapped to the standard ones.
    virtual void SetRawLineweight(bool value) = 0;
    // An entity's lineweight is round(pen width × 100 × PenWidthScale) when
    // the scale is above 0.
    long double PenWidthScale = 0;
    virtual TCanvas& GetCanvas() = 0;
    virtual void FinishCanvas() = 0;
    // Raises the platform's stream error when the file cannot be created.
    virtual void SaveToFile(const std::string& fileName) = 0;
};

class TDXFInterchange {
public:
    virtual ~TDXFInterchange() = default;
    // DXF_Object.Create: loads the file.
    virtual std::unique_ptr<DXF_Object> CreateDXFObject(const std::string& fileName) = 0;
    // Converts the loaded entities into figures of Drawing through its figure
    // factories. PerLayer off: one new layer "DXFLayer", the new figures then
    // selected and grouped; on: one new layer per DXF layer. WithPoints off:
    // POINT entities are skipped.
    virtual void DXFObjectToDrawing(DXF_Object& object, TQVDrawing& drawing, bool perLayer, bool withPoints) = 0;
    virtual std::unique_ptr<TmqDXFExport> CreateDXFExport() = 0;
    // The interchange this one hands on what it does not do itself (null:
    // none); registrations walk the chain so that each kind is there once.
    virtual TDXFInterchange* Next() const { return nullptr; }
};

// The registered interchange of kind T, wherever it is in the chain, or null.
template <typename T>
T* FindDXFInterchange();

// The interchange registered, or null.
TDXFInterchange* DXFInterchange();
// Registers Interchange (null: none); returns the one it replaces.
std::unique_ptr<TDXFInterchange> RegisterDXFInterchange(std::unique_ptr<TDXFInterchange> interchange);

template <typename T>
T* FindDXFInterchange()
{
    for (TDXFInterchange* link = DXFInterchange(); link; link = link->Next())
        if (auto* found = dynamic_cast<T*>(link))
            return found;
    return nullptr;
}

} // namespace orvane
