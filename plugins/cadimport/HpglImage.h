#pragma once
// The picture of a plot file (HP-GL/2 with PJL and PCL): read by the plot
// reader into its own converter, drawn, saved and exchanged like any CAD
// picture.

#include "plugins/cadimport/Picture.h"

namespace orvane::cad {

inline constexpr const char* SHpglClipboardName = "Veltrane HPGL Image";

class THPGLImage : public TImage {
public:
    THPGLImage();

protected:
    bool ReadBytes(std::string bytes) override;
};

// The picture-format row of plot files: its thirteen extensions, in the
// order they are offered.
TPictureFormat HPGLPictureFormat();

} // namespace orvane::cad
