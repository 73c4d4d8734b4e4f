// DXF import and export through the registered file formats, and importing
// the figures of another drawing file as one group.

#include "drawing/QVDrawing.h"

#include "document/FileFormats.h"
#include "document/NestingLimit.h"
#include "figures/BMPObject.h"
#include "figures/FigureGrp.h"
#include "platform/Dialogs.h"
#include "platform/Files.h"

namespace orvane {

namespace {

constexpr const char* SDXFImportFailed = "The DXF file could not be imported";

// Figures whose record named no layer of this drawing go on Target.
void placeOnLayer(TFigure& figure, TLayer* target)
{
    if (!figure.Layer)
        figure.Layer = target;
    for (auto& child : figure.Children)
        placeOnLayer(*child, target);
    if (auto* group = dynamic_cast<TFigureGrp*>(&figure))
        for (auto& member : group->Members)
            placeOnLayer(*member, target);
    if (auto* picture = dynamic_cast<TBMPObject*>(&figure); picture && picture->ClipFigure)
        placeOnLayer(*picture->ClipFigure, target);
}

const TFileFormat& dxfFormat(bool importing)
{
    const TFileFormat* dxf = FindFileFormat(".dxf");
    if (!dxf || !(importing ? bool(dxf->Import) : bool(dxf->Export)))
        throw EDXFUnavailable(SDXFUnavailable);
    return *dxf;
}

} // namespace

bool TQVDrawing::ImportDXF(const std::string& fileName, bool perLayer, bool withPoints, bool tellUser)
{
    // Repainting is back on whatever happens; a failure is reported, not
    // passed on. An import that brings nothing in (or fails part way) takes
    // out what it added: the drawing stays as it was. What comes in is one
    // change, undone in one step.
    const int figuresBefore = FigureCount();
    const int layersBefore = LayerCount();
    const bool updatedBefore = Updated;
    auto takeBack = [&] {
        for (int i = FigureCount() - 1; i >= figuresBefore; --i)
            model_->FreeFigure(FigureAt(i));
        for (int n = LayerCount() - 1; n >= layersBefore && n > 0; --n)
            DeleteLayerWithNbr(n);
        Updated = updatedBefore;
    };
    std::string failure;
    bool imported = false;
    bool read = false; // the reader took the file (it reports its own faults)
    try {
        const TFileFormat& dxf = dxfFormat(true);
        SetAutoRefresh(false);
        TImportRequest request;
        request.PerLayer = perLayer;
        request.WithPoints = withPoints;
        read = dxf.Import(*model_, fileName, request).Read;
        imported = FigureCount() > figuresBefore;
        if (!imported)
            takeBack();
        if (OnObjectInserted)
            OnObjectInserted(this, irCreate);
        ManualRefresh();
    } catch (const std::exception& e) {
        failure = e.what();
        if (failure.empty())
            failure = SDXFImportFailed;
    } catch (...) {
        failure = SDXFImportFailed;
    }
    if (!failure.empty()) {
        imported = false;
        takeBack();
    }
    SetAutoRefresh(true);
    if (!failure.empty())
        ManualRefresh();
    if (!tellUser)
        return imported;
    if (!failure.empty()) {
        Dialogs().MessageBox(failure, "Error", MB_OK | MB_ICONERROR);
    } else if (read && !imported) {
        // A readable file of kinds the import passes over (a drawing of
        // LWPOLYLINE or SPLINE only, say) would otherwise leave the user
        // wondering whether anything happened.
        Dialogs().MessageBox(SDXFNothingImported, "Import", MB_OK | MB_ICONINFORMATION);
    }
    return imported;
}

void TQVDrawing::ExportAsDxf(const std::string& fileName)
{
    dxfFormat(false).Export(*model_, fileName, [this](TCanvas& canvas) { DrawToCanvas(canvas, 0, 0, 25); });
}

TFigure* TQVDrawing::ImportDrawing(int layer, const std::string& fileName)
{
    std::vector<uint8_t> data;
    try {
        data = ReadWholeFile(fileName);
    } catch (const EFOpenError&) {
        return nullptr;
    }

    TLayer* target = LayerAt(layer >= 0 && layer < LayerCount() ? layer : 0);
    std::optional<TOwnedFigureList> members;
    try {
        members = model_->ReadFigureSection(data);
    } catch (const EReadError& e) {
        // Not a drawing, or a damaged one: nothing of it comes in.
        Dialogs().MessageBox(e.what(), "Error", MB_OK | MB_ICONERROR);
        return nullptr;
    }

    // The figures come in as the members of one group, a level down: a
    // figure of the file that is as deep as a drawing holds would pass the
    // limit there.
    if (members) {
        TFigureList parts;
        for (auto& member : *members)
            parts.push_back(member.get());
        if (!NestingAllowed(NestingOver(parts), "Import"))
            return nullptr;
    }

    TFigure* result = nullptr;
    if (members) {
        auto group = TFigureGrp::Create(target, model_.get());
        for (auto& member : *members) {
            placeOnLayer(*member, target);
            group->AddFigure(std::move(member));
        }
        group->RecalcFrame();
        result = group.get();
        model_->AppendFigure(std::move(group));
        if (OnObjectInserted)
            OnObjectInserted(this, irLoad);
        Updated = true;
    }
    Refresh();
    return result;
}

} // namespace orvane
