#pragma once
// Groups and blocks. A TFigureGrp holds member figures and behaves as one
// figure: one frame with eight handles, moved, turned, mirrored and scaled as
// a whole, stored as one record with the records of its members nested in
// its class section. A combined group draws its members as one compound
// outline (stroked with one pen, filled with the group's fill, hit inside
// its region), so that overlapping members cut holes into each other.
//
// A TBlock is a named group written to and read from block files; it keeps
// the map scale and the axis orientation of the drawing it was saved in.
//
// The frame (points 1 to 4, corners MinX/MinY, MaxX/MinY, MaxX/MaxY,
// MinX/MaxY) caches the union of the members' extents: a group of more than
// four members measures its members once after each AddFigure and then
// answers from the frame; moving keeps the frame in step, every other
// transform re-derives it.

#include "figures/Figure.h"
#include "figures/FigureRegistry.h"

#include <string>

namespace orvane {

class TFigureGrp : public TFigure {
    ORVANE_FIGURE_CLASS(TFigureGrp)
public:
    TFigureGrp(TLayer* layer, bool inDrawing, TDrawingServices* drawing);
    ~TFigureGrp() override;

    // An empty group of the drawing (in-drawing flag set), defaults set.
    static std::unique_ptr<TFigureGrp> Create(TLayer* layer, TDrawingServices* drawing);

    // The members in drawing and record order (owned).
    TOwnedFigureList Members;
    bool CombinedOutline = false;
    // While set, member records read from the class section reload the
    // existing members (undo and redo of a group's state).
    bool Restoring = false;
    // Ungroup handed the members to the drawing: the group is a shell.
    bool Ungrouped = false;
    // While not 0 the drawing's ungroup command leaves the group whole (a
    // host keeps a group of its own together this way); cleared by the defaults.
    uint8_t UngroupLock = 0;
    int32_t RestoreIndex = 0;
    // The frame points hold the members' extent.
    bool FrameValid = false;
    // The members that Ungroup appended to the drawing's figure list (not
    // owned), in their old order; Regroup takes them back.
    TFigureList HandedOver;

    // Takes ownership; the frame is measured again on the next GetExtent.
    void AddFigure(std::unique_ptr<TFigure> figure);
    // Empties Members without freeing the figures: for groups whose members
    // are owned elsewhere as well (a block written from figures that stay in
    // the drawing). The caller vouches for that.
    void ClearMembers();
    // Frees every member (nested groups free theirs).
    void FreeMembers();
    // Appends the members to the drawing's figure list, selected, in their
    // order; the group stays a shell (Ungrouped). Taking the group itself out
    // of the list and recording undo are the caller's business.
    void Ungroup();
    // Undoes Ungroup: the handed-over members leave the drawing's figure list
    // and become members again.
    void Regroup();
    // Restoring := Value, RestoreIndex := 0, and the same for every member
    // (nested groups, a member picture's clip figure).
    void SetRestoring(bool value) override;
    // The public setter of CombinedOutline: the members are told through SetCombined.
    void SetCombinedOutline(bool value);
    // The frame := the members' extent (FrameValid unchanged).
    void RecalcFrame();
    // The union of members' extents, taken in one member at a time: what
    // MembersExtent gives over them, so that a maker of a large group can
    // work it out as each figure is made and still at hand.
    struct TMembersExtent {
        bool Empty = true;
        double MaxX = 0, MaxY = 0, MinX = 0, MinY = 0;
        void Take(const TFigure& member);
    };
    // The frame := Extent (FrameValid unchanged).
    void SetFrame(const TMembersExtent& extent) { setFrame(extent.MaxX, extent.MaxY, extent.MinX, extent.MinY); }
    // The union of the members' extents; all 0 without members.
    void MembersExtent(double& maxX, double& maxY, double& minX, double& minY) const;
    void DrawMembers(TQVDrawEngine& engine);
    void CopyStyleFromFirstMember();
    // The figures that act on their own: a combined group itself, otherwise
    // the members, nested groups walked through.
    void CollectFigures(TFigureList& list);
    // The blocks named exactly Name among the members, plain nested groups
    // searched, blocks not.
    int CountBlocks(const std::string& name) const;
    // ReplaceText on every text and text panel, nested groups included.
    void ReplaceText(const std::string& oldText, const std::string& newText);
    // Points every member (nested ones too) at the outermost group holding it.
    void UpdateTopLevelLinks();

    void ForEachOwnedFigure(const std::function<void(TFigure&)>& visit) override;
    void SetCombined(bool value) override;
    void ClearFill() override;
    void BuildHandles(std::vector<TModPoint*>& list) override;
    void GetTypeName(std::string& text) const override;
    void FlipAxes(uint8_t vertZero, uint8_t horzZero) override;
    void InitDefaults() override;
    std::string MakeDefaultName() override;
    int Edit() override;
    // Caches the frame (see the header comment).
    void GetExtent(double& maxX, double& maxY, double& minX, double& minY) const override;
    void Move(double dx, double dy) override;
    void Rotate(const TDoublePoint& centre, double angle) override;
    void Mirror(const TDoublePoint& p1, const TDoublePoint& p2) override;
    // A circle member scaled unevenly becomes an ellipse in its place; the
    // drawing's undo list is cleared first and the circle handed to the
    // drawing's DiscardFigure.
    void Scale(const TDoublePoint& centre, double sx, double sy) override;
    void SetStyleValue(uint8_t index, int value) override;
    bool SetTextAttribute(uint8_t code, const std::string& text, double x, int value, bool flag) override;
    bool HitTest(double x, double y) override;
    std::unique_ptr<TFigure> Clone() override;
    void Draw(TQVDrawEngine& engine, bool grayed) override;
    void DrawChildren(TQVDrawEngine& engine, bool grayed) override;
    void InvalidateRegion() override;
    void MarkChanged() override;
    void SetHatchFill(uint8_t hatchStyle, TColor color, TColor backColor, double spacing) override;
    void SetGradientFill(uint8_t gradientStyle, TColor color1, TColor color2) override;
    void SetPatternFill(uint8_t textureStyle, int scale) override;
    void DrawDecorations(TQVDrawEngine& engine) override;
    std::unique_ptr<TFigure> CreateDragCopy() override;
    void HandleDragMove(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                        uint8_t flags) override;
    void ApplyHandleDrag(TDrawingServices* drawing, TModPoint* handle, TFigure* copy, double x, double y,
                         uint8_t flags) override;
    void AddPopupItems(TPopupItems& menu, int& id) override;
    // "Ungroup" takes the group out of the drawing's figure list and hands it
    // to the drawing's DiscardFigure: the group must not be used after.
    void PopupItemClick(int id) override;
    void SaveToStream(TStream& stream) override;
    void LoadProperties(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
    void AddToVector(std::vector<TVectorObject>& list, const TDoublePoint& origin) const override;
    std::unique_ptr<TFigure> ConvertToCurves() override;

protected:
    // The group's own record: base section, member count, combined flag and
    // the members' records.
    void SaveGroupStream(TStream& stream);
    // Copies of the members (Clone or ConvertToCurves) into Dest, then Angle,
    // CombinedOutline and the frame.
    void FillCopy(TFigureGrp& dest, bool curves);

private:
    // Sets the frame points from an extent.
    void setFrame(double maxX, double maxY, double minX, double minY);
};

class TBlock : public TFigureGrp {
    ORVANE_FIGURE_CLASS(TBlock)
public:
    TBlock(TLayer* layer, bool inDrawing, TDrawingServices* drawing);

    // An empty block of the drawing; MapScale is the drawing's (1 without one).
    static std::unique_ptr<TBlock> Create(TLayer* layer, TDrawingServices* drawing);

    std::string BlockName;
    uint8_t SavedVerticalZero = 0;
    uint8_t SavedHorizontalZero = 0;
    int32_t MapScale = 1;

    void GetTypeName(std::string& text) const override;
    void InitDefaults() override;
    std::string MakeDefaultName() override;
    std::unique_ptr<TFigure> Clone() override;
    void SaveToStream(TStream& stream) override;
    void SetStreamProperty(uint8_t tag, const void* data, int64_t size) override;
};

// Lets texts convert to curves: the outline polylines become a group on the
// text's layer and drawing (done by RegisterBaseFigureClasses).
void InstallTextCurvesGroup();

} // namespace orvane
