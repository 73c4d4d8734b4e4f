#pragma once
// Builds R13, R14, R2000 and R2004 DWG files for tests, fuzz seeds and
// benchmarks: the file header with its locators, the header variables, the
// classes, the objects (each behind its size) and the object map, and for
// R2004 the page container around them. Objects are written field by field
// through DwgBitWriter by the helpers below, in the layout each version
// stores.

#include "tests/support/CadTextHatch.h"
#include "tests/support/DwgBitWriter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace orvane::test {

// Versions by index: 0 R13, 1 R14, 2 R2000, 3 R2004.
const char* DwgVersionString(int version);

using DwgFieldWriter = std::function<void(DwgBitWriter&)>;

// The data every entity starts with and the handles it ends with.
struct DwgEntityHead {
    int Mode = 2;          // 0 in a block (with Owner), 1 paper space, 2 model space
    int Reactors = 0;      // soft pointers written before the dictionary
    bool NoLinks = true;   // no previous and next handles
    uint32_t Previous = 0; // with NoLinks false
    uint32_t Next = 0;
    int Color = 256;       // by layer
    double LineTypeScale = 1;
    int LineTypeFlags = 0; // R2000+: 3 names a line type, 2 continuous
    int Invisible = 0;
    int LineWeightIndex = 0;
    uint32_t Owner = 0;
    uint32_t Layer = 0;
    uint32_t LineType = 0; // R13/R14: written when not 0
    int TrueColor = -1;    // R2004: written with colour flag 0x8000 when not -1
};

struct DwgClassDef {
    int Number = 500;
    std::string DxfName;
};

// One application's extended data: its handle and the items' bytes.
struct DwgXData {
    uint32_t AppHandle = 0;
    std::string Bytes;
};

// A spline's data: control data when it has control points, fit data when
// it has fit points (both when it has both).
struct DwgSplineData {
    std::vector<double> Knots;
    std::vector<std::array<double, 3>> ControlPoints;
    std::vector<double> Weights; // one per control point, or none
    std::vector<std::array<double, 3>> FitPoints;
    std::array<double, 3> StartTangent{}, EndTangent{};
};

class DwgFileWriter {
public:
    explicit DwgFileWriter(int version) : Version(version) {}

    int Version;
    // Header variables the reader keeps.
    int TileMode = 1;
    int IsoLines = 0;
    double LtScale = 1;
    double DimScale = 1;
    double DimArrowSize = 0.18;
    bool WriteHeader = true;
    bool WriteClasses = true;
    std::vector<DwgClassDef> Classes;
    // A device-independent bitmap stored as the preview (none when empty).
    std::string PreviewDib;
    // Map entries per run (the object map is cut into runs of this many).
    size_t RunLength = 200;
    // Further map entries: (handle, index of the object whose offset it
    // takes), for handles listed twice.
    std::vector<std::pair<uint32_t, size_t>> ExtraMapEntries;

    // Adds one object whose bytes (behind its size) BuildObject gives.
    void AddObject(uint32_t handle, const std::string& bytes) { Objects.push_back({handle, bytes}); }

    // The bytes of one object: type, (R2000+) its size in bits, its handle,
    // the extended data, then what Body writes.
    std::string BuildObject(int type, uint32_t handle, const DwgFieldWriter& body,
                            const std::vector<DwgXData>& xdata = {}) const;
    // An entity: the common data, Data (the type's fields), the common
    // handles, then OwnHandles.
    std::string BuildEntity(int type, uint32_t handle, const DwgEntityHead& head, const DwgFieldWriter& data,
                            const DwgFieldWriter& ownHandles = {}, const std::vector<DwgXData>& xdata = {}) const;
    // The head of table records (name, referenced, external-reference flags).
    void TableEntryHead(DwgBitWriter& w, const std::string& name, bool referenced = false,
                        bool xrefDependent = false) const;

    // Ready-made objects.
    std::string Layer(uint32_t handle, const std::string& name, int color, int flags = 0,
                      uint32_t lineType = 0) const;
    std::string LineType(uint32_t handle, const std::string& name, const std::vector<double>& dashes) const;
    // A block header owning the handles First..Last (R2004: the list Owned).
    std::string BlockHeader(uint32_t handle, const std::string& name, int flags, double baseX, double baseY,
                            const std::vector<uint32_t>& owned, const std::string& xrefPath = {}) const;
    // A block header Name whose handle list runs past its data: the block
    // control, and no handle after it.
    std::string BlockHeaderCutShort(uint32_t handle, const std::string& name) const;
    std::string Line(uint32_t handle, const DwgEntityHead& head, double x1, double y1, double z1, double x2,
                     double y2, double z2) const;
    std::string Circle(uint32_t handle, const DwgEntityHead& head, double x, double y, double r) const;
    std::string Spline(uint32_t handle, const DwgEntityHead& head, const DwgSplineData& spline) const;
    std::string Layout(uint32_t handle, const std::string& name, uint32_t blockHeader) const;
    // A leader of two points, (0, 0) to (4, 3), with an arrowhead.
    std::string Leader(uint32_t handle, const DwgEntityHead& head, const std::vector<DwgXData>& xdata = {}) const;
    // An image of 64 x 32 pixels at (1, 1) of the class Type, clipped by a
    // rectangle (two vertices) or a polygon, naming the definition Def.
    std::string Image(int type, uint32_t handle, const DwgEntityHead& head,
                      const std::vector<std::pair<double, double>>& clip, uint32_t def) const;
    std::string ImageDef(int type, uint32_t handle, const std::string& path) const;
    // A text (type 1), attribute (2) or attribute definition (3) in the
    // layout of the version; from R2000 on, fields at their defaults are
    // left out through the data flags unless DataFlags gives them.
    std::string Text(int type, uint32_t handle, const DwgEntityHead& head, const CadText& text, uint32_t style = 0,
                     int dataFlags = -1) const;
    std::string MText(uint32_t handle, const DwgEntityHead& head, const CadMText& text) const;
    // A hatch of the class Type; R2004 writes a gradient of GradientColours
    // colours first.
    std::string Hatch(int type, uint32_t handle, const DwgEntityHead& head, const CadHatch& hatch,
                      int gradientColours = 0) const;

    // The whole file.
    std::string Build() const;

private:
    struct Object {
        uint32_t Handle;
        std::string Bytes;
    };
    std::string HeaderSection() const;
    std::string ClassesSection() const;
    // Objects from Base on, and the map whose offsets count from MapBase.
    std::string ObjectsArea(std::vector<uint64_t>& offsets) const;
    std::string MapSection(const std::vector<uint64_t>& offsets, uint64_t mapBase) const;
    std::string PreviewArea(uint64_t at) const;

    std::vector<Object> Objects;
};

// A small BMP-style device-independent bitmap (40-byte header, 24 bits,
// image-size field 0) of W x H pixels of one colour.
std::string SmallDib(int width, int height, uint32_t rgb);

} // namespace orvane::test
