#pragma once
// The entries of the symbol tables (line types, layers, text styles, block
// records, the active view), the pen base of drawable entities, vertices
// and blocks.

#include "plugins/cadimport/ColorIndex.h"
#include "plugins/cadimport/Entity.h"
#include "plugins/cadimport/Lines.h"

#include <memory>
#include <string>

namespace orvane::cad {

struct TPen {
    int32_t Color = clByLayer;
};

class TPenEntity : public TEntity {
public:
    void ReadProperty(TConverter& converter) override;
    void SetColor(int32_t color) override { Pen.Color = color; }
    bool OwnColor(int32_t& color) const override
    {
        color = Pen.Color;
        return true;
    }
    TPen Pen;
};

class TPenTableItem : public TPenEntity {
public:
    void ReadProperty(TConverter& converter) override;
    std::string GetEntityName(const TConverter& converter) const override;
    std::string Name; // as written
};

class TLineType : public TPenTableItem {
public:
    TLineType();
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "LINETYPE"; }
    std::unique_ptr<TLines> Lines;
};

class TLayer : public TPenTableItem {
public:
    bool GetVisible() const override { return Shown; }
    void SetVisible(bool value) override { Shown = value; }
    void ReadProperty(TConverter& converter) override;
    void Loaded(TConverter& converter) override;
    const char* ClassRecordName() const override { return "LAYER"; }
    // Frozen (DXF flag 1), or switched off in the file.
    bool Hidden() const { return (Flags & 1) != 0; }

    uint8_t Flags = 0;
    bool FrozenInView = false;
    TLines* Lines = nullptr; // may be none
    bool Used = false;
    bool Shown = true;
};

class TBlockRecord : public TPenTableItem {
public:
    const char* ClassRecordName() const override { return "BLOCKRECORD"; }
};

class TStyle : public TPenTableItem {
public:
    TStyle() { Name = "STANDARD"; }
    void ReadProperty(TConverter& converter) override;
    void Loaded(TConverter& converter) override;
    const char* ClassRecordName() const override { return "STYLE"; }

    std::string BigFontFile;
    int StyleFlags = 0;
    float FixedHeight = 0;
    std::string FaceName;
    float LastHeight = 2.5f;
    float ObliqueAngle = 0;
    std::string FontFile = "txt";
    int GenerationFlags = 0;
    float WidthFactor = 1.0f;
};

// A VPORT table entry: only the first one of the file, when it is the
// active view, sets the converter's view direction and twist.
class TVport : public TEntity {
public:
    void ReadProperty(TConverter& converter) override;
    void Loaded(TConverter& converter) override;
    const char* ClassRecordName() const override { return "VPORT"; }
    std::string VPortName;

private:
    bool FSetsView = false;
    TPoint FViewDir;
    float FViewTwist = 0;
};

class TCustomVertex : public TEntity {
public:
    void GetBox(TBox& box) override;
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "CUSTOMVERTEX"; }
    TPoint Point;
};

class TXref;

class TBlock : public TGroup {
public:
    TBlock() { HasChildren = true; }
    void ReadProperty(TConverter& converter) override;
    void Loaded(TConverter& converter) override;
    bool AddEntity(TEntity* entity) override;
    std::string GetEntityName(const TConverter& converter) const override;
    const char* ClassRecordName() const override { return "BLOCK"; }
    // Computes the box of a block whose references were pending.
    void FinishBlock();
    // Loads the external drawing the block stands for, or shows its path.
    void LoadXref(TConverter& converter);

    uint8_t BlockFlags = 0;
    int PendingCount = -1;
    int AddedCount = 0;
    bool Complete = false;
    std::string BlockName;
    TPoint BasePoint;
    std::string OwnerName;
    bool IsPaperBlock = false;
    TXref* Xref = nullptr; // one of the children
    std::string XrefPath;
};

} // namespace orvane::cad
