#pragma once
// Paper-space viewports, through which the model space is drawn at a scale
// and from a view direction, and raster images: the definition (one per
// image file) and the placed image that refers to it by handle.

#include "plugins/cadimport/PenLines.h"

#include <memory>
#include <string>
#include <vector>

namespace orvane::cad {

class TViewport : public TPenEntity {
public:
    void GetBox(TBox& box) override;
    void Iterate(TConverter& converter, TEntityProc proc, void* userData) override;
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "VIEWPORT"; }

    bool IsModelView() const;
    TEntity* FindClipEntity(TConverter& converter) const;
    void SetClipEntity(TEntity* entity) { ClipEntity = entity; }

    float BackClip = 0;
    TBox Box = EmptyBox();
    TEntity* ClipEntity = nullptr;
    int64_t ClipHandle = 0;
    int XDataPointIndex = 0;
    int XDataRealIndex = 0;
    int StatusFlags = 0;
    float FrontClip = 0;
    std::vector<int64_t> FrozenLayers;
    TMatrix Matrix = IdentityMatrix();
    float ViewCenterX = 0;
    float ViewCenterY = 0;
    float ViewHeight = 0;
    int Number = -1;
    TBlock* OwnerBlock = nullptr;
    TPoint Center;
    float Height = 0;
    float Width = 0;
    TBox PaperBox = EmptyBox();
    TPoint Scale{1, 1, 1};
    int Status = 1;
    int ViewportId = 1;
    TPoint ViewDirection{0, 0, 1};
    TPoint ViewTarget;
    float Twist = 0;
    bool Shown = true;
    std::string XDataApp = "Kelvarin";
};

// A decoded raster picture; the loader the converter is given makes them.
class TRasterPicture {
public:
    virtual ~TRasterPicture() = default;
    virtual bool Empty() const = 0;
};

class TImageDef : public TEntity {
public:
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "IMAGEDEF"; }

    std::unique_ptr<TRasterPicture> Picture;
    std::string FileName;
};

class TImageEnt : public TSolid {
public:
    void Loaded(TConverter& converter) override;
    void ReadProperty(TConverter& converter) override;
    const char* ClassRecordName() const override { return "IMAGEENT"; }

    // Borrows the picture of the definition the image names, once.
    void ResolvePicture(TConverter& converter);
    void SetBitmap(std::unique_ptr<TRasterPicture> picture);

    TRasterPicture* Picture = nullptr;
    int64_t ImageDefHandle = 0;
    bool Borrowed = false;

private:
    std::unique_ptr<TRasterPicture> FOwned;
};

// Whether a file name names a raster picture an image may show (a drawing
// file would load a drawing inside the drawing).
bool IsRasterFileName(std::string_view name);

} // namespace orvane::cad
