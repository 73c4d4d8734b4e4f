#pragma once
// External references: a block whose flags mark it as another drawing's
// holds that drawing, loaded into a converter of its own and walked in model
// space where the block is inserted. The drawings on the chain from the
// outermost one are remembered, so a drawing that refers back to one of
// them is shown like a missing file instead of loading without end.

#include "plugins/cadimport/Converter.h"

#include <string>
#include <string_view>

namespace orvane::cad {

// External drawings nested in one another at most.
inline constexpr size_t MaxXrefDepth = 16;

class TXref : public TEntity {
public:
    void GetBox(TBox& box) override { box = Box; }
    void Iterate(TConverter& converter, TEntityProc proc, void* userData) override;
    void Loaded(TConverter& converter) override;
    const char* ClassRecordName() const override { return "XREF"; }

    // Loads the drawing at Path (or one of its name beside the host's
    // drawing); False when there is none to load, it cannot be opened or it
    // is on the chain already. Errors of the nested read pass on.
    bool LoadXref(TConverter& host, const std::string& path);

    TConverterRef Image;
    std::string XrefName;
    std::string XrefPath;
    TBox Box = EmptyBox();
};

// The file a drawing names: Path itself when it exists, else a file of
// its name (after the last '/' or '\') in the folder of DrawingFile; empty
// when neither exists.
std::string FindBesideDrawing(const std::string& path, const std::string& drawingFile);

// Gives a converter made for a drawing nested in Host what it inherits:
// the loaders, the text measure and the chain of drawings it is part of.
void PrepareNestedConverter(const TConverter& host, TConverter& nested, const std::string& path);

// The loader used when the converter is given none: DXF files through this
// reader; other files load nothing. Null when the file cannot be opened.
TConverterRef LoadDxfXref(const std::string& path, TConverter& host);

} // namespace orvane::cad
