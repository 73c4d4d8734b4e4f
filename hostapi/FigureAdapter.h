#pragma once
// The operations on one figure given by its registry id, for callers that
// know no figure classes: the host interface and the macro bindings bind to
// these and to the command numbers of figures/CommandIds.h.
//
// They work on the drawing document (TDrawingModel), not on a view of it.
// An id counts only when the registry finds a live figure of this drawing
// that is not Deleted (held by an undo step); anything else acts as 0: the
// operation does nothing and a getter gives its field's default (pen style
// 5, brush style 1, else zero or empty). A field of a class the figure is
// not (a line's font) acts the same. None repaints, records undo or raises
// events; every write to a figure is committed through the document
// (CommitUnrecorded), so the click index finds the figure where it lies
// now and the drawing is marked Updated.
//
// The plain fields are one table (FieldRows): each row names the field,
// says what it holds, its default, and how it is read and written. The
// named getters and setters (FigureGetPenColor ...) are thin forms of Get
// and Set with their field.

#include "document/DrawingModel.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <variant>

namespace orvane {

class TFigureAdapter;

// A figure's field as the host sees it.
enum class TFigureField : uint8_t {
    Name,
    ClassName,
    PointCount,
    Radius,
    PenColor,
    BrushColor,
    PenStyle,
    BrushStyle,
    RowStyle,
    PenWidth,
    Info,
    Angle,
    LayerHandle,
    Diagonal,
    LockMove,
    LockModify,
    Selected,
    RgnHandle,
    // Texts.
    FontName,
    FontBold,
    FontItalic,
    FontUnderline,
    FontStrike,
    FontSize,
    FontCharset,
    FontColor,
    Text,
    // Lines and polylines.
    Join1,
    Join2,
    Closed,
    // Ellipses and arcs.
    ElpALen,
    ElpBLen,
    ArcStyle,
    ArcSAngle,
    ArcFAngle,
    // Pictures.
    PictureName,
    Transparent,
    // Groups, blocks, rich text.
    GrpFigureCount,
    GrpCombined,
    BlockName,
    RichText,
};

// Integers (whole numbers, colours, flags, handles), reals, texts.
using TFieldValue = std::variant<int64_t, double, std::string>;

struct TFigureFieldRow {
    TFigureField Field;
    // The field's name, as the host and the macros spell it after "Figure".
    const char* Name;
    // What a figure that does not count (or lacks the field) gives.
    TFieldValue Default;
    // Reads the field; false when the figure has no such field.
    bool (*Get)(const TFigureAdapter& adapter, TFigure& figure, TFieldValue& value);
    // Writes the field (the value already of the field's kind); false when
    // the figure has no such field or the value is refused, and nothing was
    // written. Null for a field that is only read.
    bool (*Set)(TFigureAdapter& adapter, TFigure& figure, const TFieldValue& value);
};

class TFigureAdapter {
public:
    explicit TFigureAdapter(TDrawingModel& model) : model_(model), services_(model.Services())
    {
        if (!services_)
            services_ = &model;
    }

    TDrawingModel& Model() const { return model_; }

    // The figure an id stands for, or null. A figure out of the drawing
    // (deleted, kept only for undo) is none, and so is a member of a group
    // out of the drawing: a change to it could free the group under it.
    // Inline: every figure function makes this look-up on every call.
    TFigure* LiveFigure(THandle figure) const
    {
        TFigure* f = figure ? HandleRegistry::Find<TFigure>(figure) : nullptr;
        if (!f || f->Deleted || f->Drawing != services_)
            return nullptr;
        if (const TFigure* group = f->TopLevelLink(); group && group->Deleted)
            return nullptr;
        return f;
    }
    // The id of the figure at a z-index; 0 outside the list.
    THandle FigureGetHandle(int index) const;

    // ---- the field table --------------------------------------------------------------------------
    static std::span<const TFigureFieldRow> FieldRows();
    static const TFigureFieldRow& FieldRow(TFigureField field);
    // By name ("PenColor"); null for none.
    static const TFigureFieldRow* FindField(std::string_view name);
    TFieldValue Get(THandle f, TFigureField field) const;
    // A value of another kind than the field's is converted (numbers to
    // numbers; a text to a number or a number to a text is refused).
    void Set(THandle f, TFigureField field, const TFieldValue& value);

    // ---- the named forms ----------------------------------------------------------------------
    std::string FigureGetName(THandle f) const { return text(f, TFigureField::Name); }
    std::string FigureGetClass(THandle f) const { return text(f, TFigureField::ClassName); }
    int FigureGetPointCount(THandle f) const { return int(integer(f, TFigureField::PointCount)); }
    double FigureGetRadius(THandle f) const { return real(f, TFigureField::Radius); }
    TColor FigureGetPenColor(THandle f) const { return TColor(integer(f, TFigureField::PenColor)); }
    TColor FigureGetBrushColor(THandle f) const { return TColor(integer(f, TFigureField::BrushColor)); }
    int FigureGetPenStyle(THandle f) const { return int(integer(f, TFigureField::PenStyle)); }
    int FigureGetBrushStyle(THandle f) const { return int(integer(f, TFigureField::BrushStyle)); }
    int FigureGetRowStyle(THandle f) const { return int(integer(f, TFigureField::RowStyle)); }
    int FigureGetPenWidth(THandle f) const { return int(integer(f, TFigureField::PenWidth)); }
    std::string FigureGetInfo(THandle f) const { return text(f, TFigureField::Info); }
    double FigureGetAngle(THandle f) const { return real(f, TFigureField::Angle); }
    THandle FigureGetLayerHandle(THandle f) const { return THandle(integer(f, TFigureField::LayerHandle)); }
    bool FigureGetDiagonal(THandle f) const { return integer(f, TFigureField::Diagonal) != 0; }
    bool FigureGetLockMove(THandle f) const { return integer(f, TFigureField::LockMove) != 0; }
    bool FigureGetLockModify(THandle f) const { return integer(f, TFigureField::LockModify) != 0; }
    bool FigureGetSelected(THandle f) const { return integer(f, TFigureField::Selected) != 0; }
    HRGN FigureGetRgnHandle(THandle f) const { return HRGN(integer(f, TFigureField::RgnHandle)); }
    std::string FigureGetFontName(THandle f) const { return text(f, TFigureField::FontName); }
    bool FigureGetFontBold(THandle f) const { return integer(f, TFigureField::FontBold) != 0; }
    bool FigureGetFontItalic(THandle f) const { return integer(f, TFigureField::FontItalic) != 0; }
    bool FigureGetFontUnderline(THandle f) const { return integer(f, TFigureField::FontUnderline) != 0; }
    bool FigureGetFontStrike(THandle f) const { return integer(f, TFigureField::FontStrike) != 0; }
    double FigureGetFontSize(THandle f) const { return real(f, TFigureField::FontSize); }
    int FigureGetFontCharset(THandle f) const { return int(integer(f, TFigureField::FontCharset)); }
    TColor FigureGetFontColor(THandle f) const { return TColor(integer(f, TFigureField::FontColor)); }
    std::string FigureGetText(THandle f) const { return text(f, TFigureField::Text); }
    THandle FigureGetJoin1(THandle f) const { return THandle(integer(f, TFigureField::Join1)); }
    THandle FigureGetJoin2(THandle f) const { return THandle(integer(f, TFigureField::Join2)); }
    bool FigureGetClosed(THandle f) const { return integer(f, TFigureField::Closed) != 0; }
    double FigureGetElpALen(THandle f) const { return real(f, TFigureField::ElpALen); }
    double FigureGetElpBLen(THandle f) const { return real(f, TFigureField::ElpBLen); }
    int FigureGetArcStyle(THandle f) const { return int(integer(f, TFigureField::ArcStyle)); }
    double FigureGetArcSAngle(THandle f) const { return real(f, TFigureField::ArcSAngle); }
    double FigureGetArcFAngle(THandle f) const { return real(f, TFigureField::ArcFAngle); }
    std::string FigureGetPictureName(THandle f) const { return text(f, TFigureField::PictureName); }
    bool FigureGetTransparent(THandle f) const { return integer(f, TFigureField::Transparent) != 0; }
    int FigureGrpGetFigureCount(THandle f) const { return int(integer(f, TFigureField::GrpFigureCount)); }
    bool FigureGrpGetCombined(THandle f) const { return integer(f, TFigureField::GrpCombined) != 0; }
    std::string FigureBlockGetBlockname(THandle f) const { return text(f, TFigureField::BlockName); }
    // The text of a rich-text box without formatting, one line per paragraph.
    std::string FigureGetRichText(THandle f) const { return text(f, TFigureField::RichText); }

    void FigureSetPenColor(THandle f, TColor color) { Set(f, TFigureField::PenColor, int64_t(color)); }
    void FigureSetBrushColor(THandle f, TColor color) { Set(f, TFigureField::BrushColor, int64_t(color)); }
    void FigureSetPenStyle(THandle f, int style) { Set(f, TFigureField::PenStyle, int64_t(style)); }
    void FigureSetBrushStyle(THandle f, int style) { Set(f, TFigureField::BrushStyle, int64_t(style)); }
    void FigureSetRowStyle(THandle f, int style) { Set(f, TFigureField::RowStyle, int64_t(style)); }
    void FigureSetPenWidth(THandle f, int width) { Set(f, TFigureField::PenWidth, int64_t(width)); }
    void FigureSetInfo(THandle f, const std::string& text) { Set(f, TFigureField::Info, text); }
    void FigureSetAngle(THandle f, double angle) { Set(f, TFigureField::Angle, angle); }
    // Only a layer of this drawing.
    void FigureSetLayerHandle(THandle f, THandle layer) { Set(f, TFigureField::LayerHandle, int64_t(layer)); }
    void FigureSetDiagonal(THandle f, bool value) { Set(f, TFigureField::Diagonal, int64_t(value)); }
    void FigureSetLockMove(THandle f, bool value) { Set(f, TFigureField::LockMove, int64_t(value)); }
    void FigureSetLockModify(THandle f, bool value) { Set(f, TFigureField::LockModify, int64_t(value)); }
    // Only a live region that no figure of the drawing owns yet.
    void FigureSetRgnHandle(THandle f, HRGN region) { Set(f, TFigureField::RgnHandle, int64_t(region)); }
    void FigureSetFontName(THandle f, const std::string& name) { Set(f, TFigureField::FontName, name); }
    void FigureSetFontBold(THandle f, bool value) { Set(f, TFigureField::FontBold, int64_t(value)); }
    void FigureSetFontItalic(THandle f, bool value) { Set(f, TFigureField::FontItalic, int64_t(value)); }
    void FigureSetFontUnderline(THandle f, bool value)
    {
        Set(f, TFigureField::FontUnderline, int64_t(value));
    }
    void FigureSetFontStrike(THandle f, bool value) { Set(f, TFigureField::FontStrike, int64_t(value)); }
    void FigureSetFontSize(THandle f, double size) { Set(f, TFigureField::FontSize, size); }
    void FigureSetFontCharset(THandle f, int charset) { Set(f, TFigureField::FontCharset, int64_t(charset)); }
    void FigureSetFontColor(THandle f, TColor color) { Set(f, TFigureField::FontColor, int64_t(color)); }
    void FigureSetText(THandle f, const std::string& text) { Set(f, TFigureField::Text, text); }
    void FigureSetJoin1(THandle f, THandle target) { Set(f, TFigureField::Join1, int64_t(target)); }
    void FigureSetJoin2(THandle f, THandle target) { Set(f, TFigureField::Join2, int64_t(target)); }
    void FigureSetClosed(THandle f, bool value) { Set(f, TFigureField::Closed, int64_t(value)); }
    void FigureSetArcStyle(THandle f, int style) { Set(f, TFigureField::ArcStyle, int64_t(style)); }
    void FigureSetTransparent(THandle f, bool value) { Set(f, TFigureField::Transparent, int64_t(value)); }
    void FigureGrpSetCombined(THandle f, bool value) { Set(f, TFigureField::GrpCombined, int64_t(value)); }
    // Replaces the document by plain text.
    void FigureSetRichText(THandle f, const std::string& text) { Set(f, TFigureField::RichText, text); }

    // ---- points, hit tests and the view ---------------------------------------------------------
    TDoublePoint FigureGetPoint(THandle f, int n) const
    {
        const TFigure* figure = LiveFigure(f);
        return figure ? figure->GetPointAt(n) : TDoublePoint{};
    }
    // A number past the last point grows the figure to it with (0, 0)
    // points, its point count included; N beyond MaxFigurePoints is
    // refused: the array would grow to it.
    void FigureSetPoint(THandle f, int n, const TDoublePoint& p);
    static constexpr int MaxFigurePoints = 1 << 20;
    TDoublePoint FigureGetCenter(THandle f) const;
    TDoubleRect FigureGetRect(THandle f) const;
    // A point of the figure, or any world point, in the view's device pixels.
    TDoublePoint FigureGetDCPoint(THandle f, int n) const;
    TDoublePoint GetDCPoint(const TDoublePoint& p) const;
    int GetDCLen(double length) const;
    bool FigureTestPoint(THandle f, const TDoublePoint& p) const;
    bool FigureTestRect(THandle f, const TDoubleRect& r) const;

    // ---- operations on any figure -----------------------------------------------------------------
    void FigureSelect(THandle f);
    void FigureSelectAsRotate(THandle f);
    void FigureDeSelect(THandle f);
    void FigureEdit(THandle f);
    void FigureMove(THandle f, double dx, double dy);
    void FigureRotate(THandle f, double angle);
    void FigureRotateByPoint(THandle f, const TDoublePoint& centre, double angle);
    void FigureMirror(THandle f, const TDoublePoint& p1, const TDoublePoint& p2);
    void FigureScale(THandle f, double sx, double sy);
    void FigureScaleByPoint(THandle f, const TDoublePoint& centre, double sx, double sy);

    // ---- polylines: segments count from 1 --------------------------------------------------------
    TDoublePoint FigureGetControlPoint(THandle f, int segment, bool second) const;
    void FigureSetControlPoints(THandle f, int segment, const TDoublePoint& p1, const TDoublePoint& p2);
    int FigureGetSegmentType(THandle f, int segment) const;
    void FigureSetSegmentType(THandle f, int segment, uint8_t kind);
    void FigureInvertArcSegment(THandle f, int segment);
    void FigureConvertPLBezier(THandle f);
    void FigureConvertPLPolyline(THandle f);

    // ---- arcs and pictures ---------------------------------------------------------------------
    void FigureInvertArc(THandle f);
    void FigureSetArcAngles(THandle f, double start, double finish);
    void FigureFlipHorz(THandle f);
    void FigureFlipVert(THandle f);
    void FigureSkewBitmap(THandle f);
    void FigureSaveBitmapToFile(THandle f, const std::string& fileName);
    void FigureLoadBitmapFromFile(THandle f, const std::string& fileName);

    // ---- groups (a block is a group too) ----------------------------------------------------------
    // The handle of a member is live like any figure's of the drawing.
    THandle FigureGrpGetFigureHandle(THandle f, int index) const;
    // A group of the figure list: its members join the list, selected, and
    // the emptied group leaves the drawing (its handle is stale after). A
    // group inside another group is left alone.
    void FigureGrpUngroup(THandle f);

    // Whether a figure the drawing owns (listed, or held by undo steps)
    // already owns the region.
    bool RegionOwned(HRGN region) const;

private:
    int64_t integer(THandle f, TFigureField field) const;
    double real(THandle f, TFigureField field) const;
    std::string text(THandle f, TFigureField field) const;
    // Change runs on the live figure of an id, committed through the
    // document; nothing happens for an id that does not count.
    template <typename Change>
    void write(THandle f, Change&& change);

    TDrawingModel& model_;
    // The drawing interface the document's figures hold.
    const TDrawingServices* services_;
};

} // namespace orvane
