// DXF import and export through the registered interchange, and importing
// the figures of another drawing file as one group.

#include "drawing/QVDrawing.h"

#include "drawing/DxfInterchange.h"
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

TDXFInterchange& interchange()
{
    TDXFInterchange* dxf = DXFInterchange();
    if (!dxf)
        throw EDXFUnavailable(SDXFUnavailable);
    return *dxf;
}

} // namespace

bool TQVDrawing::ImportDXF(const std::string& fileName, bool perLayer, bool withPoints, bool tellUser)
{
    // The DXF object is freed and repainting is back on whatever happens; a
    // failure is reported, not passed on. An import that brings nothing in
    // (or fails part way) takes out what it added: the drawing stays as it
    // was. What comes in is undone in one step.
    const int figuresBefore = FigureCount();
    const int layersBefore = LayerCount();
    const bool updatedBefore = Updated;
    // Recording is off while the figures come in, and on again after.
    const bool recording = RecordUndo();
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
        TDXFInterchange& dxf = interchange();
        std::unique_ptr<DXF_Object> object = dxf.CreateDXFObject(fileName);
        SetAutoRefresh(false);
        if (recording)
            SetRecordUndo(false);
        read = object && object->ReadWhole();
        if (object)
            dxf.DXFObjectToDrawing(*object, *this, perLayer, withPoints);
        if (recording)
            SetRecordUndo(true);
        imported = FigureCount() > figuresBefore;
        if (!imported) {
            takeBack();
        } else if (recording) {
            model_->CommitListedFrom(figuresBefore);
        }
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
    if (recording)
        SetRecordUndo(true);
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
    std::unique_ptr<TmqDXFExport> writer = interchange().CreateDXFExport();
    writer->SetClipUnderFills(true);
    writer->SetRawLineweight(true);
    writer->PenWidthScale = 0.3L;
    DrawToCanvas(writer->GetCanvas(), 0, 0, 25);
    writer->FinishCanvas();
    writer->SaveToFile(fileName);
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
