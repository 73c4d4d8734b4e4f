// The default interface: 14 categories, 151 commands and nine bar
// definitions (the main menu and eight tool bars).

#include "app/CadInterface.h"

#include <initializer_list>
#include <utility>

namespace orvane {

namespace {

// The values are positions in the Categories list that CreateDefaultCategories fills, so both must
// keep the same order: catFile is 0 and "File" is the first name, catMenus is 13 and "Menus" the
// fourteenth. Inserting or moving a category in one place only would file the commands after it
// under the wrong heading.
enum TCategoryIndex : int32_t {
    catFile,
    catDraw,
    catEdit,
    catArrange,
    catFormat,
    catTransform,
    catView,
    catInsert,
    catOptions,
    catTools,
    catMacros,
    catBlocks,
    catPlugins,
    catMenus
};

// A glyph cell (column, row) of the command sheet; (0, 0) for none.
struct TCell {
    // Only the column is tested for "no glyph", so a cell with column 0 has none whatever its row.
    // The cells named for commands and options below count from 1, with columns up to 10 and rows
    // up to 13.
    int Column = 0;
    int Row = 0;
};

// An option: its caption, its glyph, its number (255: none) and column mark.
struct TOptionSpec {
    // The caption is a bare pointer and is not copied here. The specs below use string literals,
    // which outlive every builder; text from a temporary string would dangle.
    const char* Caption;
    TBitmap Glyph;
    // An entry written as caption and glyph alone keeps 255 and no column mark. The brush styles
    // are the one table below that gives numbers.
    uint8_t Number = 255;
    bool NewColumn = false;
};

// A list member: the command's name, with a separator before it.
struct TMember {
    // The name is the lookup key for FindCommand, not just a label, so it has to be spelled as the
    // command was created. Odd spellings such as "Distrubute X Centers" therefore have to change
    // in the list and in the creating call together.
    const char* Name;
    bool Sep = false;
};

// Wraps command creation so that CreateDefaultCommands reads as a table. Every helper ends in add,
// which registers the command with the GUI component at once. Lists are the exception in one
// respect: their members are only noted, and fillLists must be called after the last command to
// put them in.
class TBuilder {
public:
    explicit TBuilder(TCadInterface& gui) : gui_(gui) {}

    // Makes a separate bitmap for each call, so two commands may name the same cell without
    // sharing an object. "Order" and "Bring To Front" both use (7, 3), for example.
    std::unique_ptr<TBitmap> glyph(TCell c) const
    {
        if (c.Column == 0)
            return nullptr;
        return std::make_unique<TBitmap>(gui_.CommandGlyph(c.Column, c.Row));
    }

    // Creates a command of class T under its name, number and category, handing the glyph over
    // with it. The returned pointer lets options and tool set the fields of the derived class. The
    // event is only stored here; subscribing happens at the end of CreateDefaultCommands.
    template <typename T = TQuarvCommand>
    T* add(const char* name, TCommandId id, int32_t category, TCell c = {}, TNotifierId eventId = evNone)
    {
        T* command = gui_.NewCommandOfClass<T>(name, CommandNumber(id), category, glyph(c));
        command->EventId = eventId;
        return command;
    }

    // Creates an empty command list and remembers which names belong in it. The names may be those
    // of commands that do not exist yet, including other lists, which is how "Arrange" can hold
    // "Order" before that list is made.
    TCommandList* list(const char* name, TCommandId id, std::initializer_list<TMember> members, TCell c = {},
                       int32_t category = catMenus)
    {
        TCommandList* l = add<TCommandList>(name, id, category, c);
        // The members are copied into a vector because the array behind an initializer list dies
        // at the end of the calling statement, long before fillLists reads it.
        lists_.emplace_back(l, std::vector<TMember>(members));
        return l;
    }

    // Creates a command that offers a set of options, added in the order of specs. The command
    // itself gets no glyph, and its event is derived from its id through NotifierOf, so callers do
    // not pass one.
    TQVOptionsCommand* options(const char* name, TCommandId id, int32_t category, bool showCaptions,
                               std::vector<TOptionSpec> specs)
    {
        auto* command = add<TQVOptionsCommand>(name, id, category, {}, NotifierOf(id));
        command->ShowCaptions = showCaptions;
        // An empty bitmap is passed as null. The pointer otherwise leads into specs, a by-value
        // parameter that is destroyed when this method returns, so it is good only for the length
        // of the AddOption call.
        for (const TOptionSpec& spec : specs)
            command->AddOption(spec.Glyph.Empty() ? nullptr : &spec.Glyph, spec.Caption, spec.Number,
                               spec.NewColumn);
        return command;
    }

    // All tools share the id cmTool, so the id cannot tell one from another; the kind and class
    // set here do, along with the name. Code that needs a particular tool has to look at those
    // fields.
    TToolCommand* tool(const char* name, int32_t category, TCell c, TToolKind kind, const char* toolClass)
    {
        auto* command = add<TToolCommand>(name, TCommandId::cmTool, category, c);
        command->ToolKind = kind;
        command->ToolClass = toolClass;
        return command;
    }

    // Members are added once every command exists.
    void fillLists()
    {
        // Resolves the noted names in the order they were listed, which becomes the order of the
        // menu. By now nested lists exist too, so "Zoom" can be found for the "View" list like an
        // ordinary command.
        for (auto& [l, members] : lists_)
            for (const TMember& m : members)
                l->AddCommand(gui_.FindCommand(m.Name), m.Sep);
        // Forgetting the pairs keeps a second call from adding the same members again.
        lists_.clear();
    }

    TCadInterface& gui_;

private:
    // Lists still waiting for their members. The pointers do not own the lists, and they hold only
    // as long as the component's commands are not cleared between list and fillLists.
    std::vector<std::pair<TCommandList*, std::vector<TMember>>> lists_;
};

} // namespace

// Throws away the present bars, commands and categories, with whatever was customized in them, and
// builds the defaults in order of dependence: commands refer to categories by index, and the
// layout finds commands by name.
void TCadInterface::CreateDefaultGUI()
{
    // Bars go before commands because their items are instances made from commands; the other way
    // round, the bars would for a moment refer to commands already cleared.
    ClearToolbars();
    ClearCommands();
    // CreateDefaultCategories only appends, so without this a second run would leave 28 names
    // instead of 14.
    Categories.clear();
    CreateDefaultCategories();
    CreateDefaultCommands();
    CreateDefaultLayout();
}

// The position of a name is its category number, which holds only when Categories is empty on
// entry. The names must stay in step with TCategoryIndex.
void TCadInterface::CreateDefaultCategories()
{
    for (const char* name : {"File", "Draw", "Edit", "Arrange", "Format", "Transform", "View", "Insert",
                             "Options", "Tools", "Macros", "Blocks", "Plugins", "Menus"})
        Categories.emplace_back(name);
}

// Creates all commands, then fills the lists, then subscribes the commands that have an event. The
// three stages cannot be swapped: lists look their members up by name, and the subscribing loop
// sees only commands that already exist. Without a drawing control the commands and lists are
// still made, but nothing is subscribed.
void TCadInterface::CreateDefaultCommands()
{
    using enum TCommandId;
    TBuilder b(*this);
    // May be null when no drawing is attached; the two subscribing places below test for that.
    TCadControl* cad = CadControl();
    TGroupList* tools = NewGroup("Tools", cad);

    // File.
    b.list("File", cmFileMenu,
           {{"New"},
            {"Open"},
            {"Save"},
            {"Save As..."},
            {"Print", true},
            {"Printer Setup"},
            {"Print Preview"},
            {"Import...", true},
            {"Export..."},
            {"Exit", true}});
    b.add("New", cmNewDrawing, catFile, {1, 1});
    b.add("Open", cmOpenDrawing, catFile, {2, 1});
    b.add("Save", cmSaveDrawing, catFile, {3, 1});
    b.add("Save As...", cmSaveDrawingAs, catFile);
    b.add("Print", cmPrint, catFile, {4, 1});
    b.add("Printer Setup", cmPrinterSetup, catFile, {5, 1});
    b.add("Print Preview", cmPrintPreview, catFile, {6, 1});
    b.add("Import...", cmImport, catFile);
    b.add("Export...", cmExport, catFile);
    b.add("Exit", cmExit, catFile);

    // Drawing tools.
    b.tool("Selection Tool", catDraw, {8, 1}, toolSelect, "");
    // Each row pairs a command name with its glyph cell and the figure class the tool draws. The
    // "Draw" bar in CreateDefaultLayout looks these names up, so renaming one means changing it
    // there as well.
    const std::pair<const char*, std::pair<TCell, const char*>> drawTools[] = {
        {"Draw Line", {{9, 1}, "TLine"}},
        {"Draw Rectangle", {{10, 1}, "TRectangle"}},
        {"Draw Ellipse", {{1, 2}, "TEllipse"}},
        {"Draw Circle", {{2, 2}, "TCircle"}},
        {"Draw Arc", {{3, 2}, "TArc"}},
        {"Draw ElipticArc", {{6, 13}, "TElpArc"}},
        {"Draw Polyline", {{4, 2}, "TPolyline"}},
        {"FreeHand Polyline", {{8, 12}, "TFreehand"}},
        {"Draw Point", {{5, 2}, "TVertex"}},
        {"Insert Text", {{6, 2}, "TText"}},
        {"Text Panel", {{7, 2}, "TTextPanel"}},
        {"Knife Tool", {{8, 13}, "TKnife"}},
        {"Horizontal DimLine", {{2, 9}, "THDimline"}},
        {"Vertical DimLine", {{1, 9}, "TVDimline"}},
        {"Aligned DimLine", {{3, 9}, "TADimline"}},
        {"Radius Dimline", {{4, 13}, "TCDimline"}},
        {"Angle DimLine", {{5, 13}, "TArcDimline"}},
    };
    // "Draw Line", for instance, becomes a tool in the Draw category with the glyph at (9, 1),
    // kind toolFigure and class "TLine". A new figure needs only a new row, plus an entry in a
    // list or bar to be placed there.
    for (const auto& [name, spec] : drawTools)
        b.tool(name, catDraw, spec.first, toolFigure, spec.second);

    // The GUI component follows the tool through the "Tools" group.
    if (cad) {
        // The event is set before Subscribe so that the group already carries it when it registers
        // with the drawing.
        tools->EventId = evTool;
        tools->Subscribe(cad, this);
    }

    // Edit.
    b.list("Edit", cmEditMenu,
           {{"Undo Action"},
            {"Redo Action"},
            {"Cut Selection", true},
            {"Copy Selection"},
            {"Paste"},
            {"Delete", true},
            {"Clear All"},
            {"Select All", true},
            {"DeSelect All"},
            {"Invert Selection"}});
    b.add("Undo Action", cmUndo, catEdit, {9, 2});
    b.add("Redo Action", cmRedo, catEdit, {10, 2});
    b.add("Cut Selection", cmCut, catEdit, {1, 3});
    b.add("Copy Selection", cmCopy, catEdit, {2, 3});
    b.add("Paste", cmPaste, catEdit, {3, 3});
    b.add("Delete", cmDelete, catEdit, {4, 3});
    b.add("Clear All", cmClearAll, catEdit);
    b.add("Select All", cmSelectAll, catEdit);
    b.add("DeSelect All", cmDeselectAll, catEdit);
    b.add("Invert Selection", cmInvertSelection, catEdit);

    // Arrange.
    b.list("Arrange", cmArrangeMenu,
           {{"Group Selection"},
            {"UnGroup Selection"},
            {"Convert To Bezier"},
            {"InterBreak"},
            {"Offset Selection..."},
            {"Order", true},
            {"Align"},
            {"Invert Arc", true},
            {"Arc Style"},
            {"Image Transparent", true},
            {"Flip Image Horizontal"},
            {"Flip Image Vertical"},
            {"Line/Polyline Bounded", true},
            {"Weld Into Polyline"},
            {"Make All Segments Linear"},
            {"Make All segments Curve"},
            {"Polyline Closed"}});
    // The last argument is the event the command is subscribed to at the end of this method.
    // Commands that leave it out, such as "Bring To Front", keep evNone.
    b.add("Group Selection", cmGroup, catArrange, {5, 3}, evSelection);
    b.add("UnGroup Selection", cmUngroup, catArrange, {6, 3}, evGroupsSelected);
    b.add("Convert To Bezier", cmConvertToBezier, catArrange, {10, 13}, evSelection);
    b.add("InterBreak", cmInterBreak, catArrange, {9, 13}, evSelection);
    b.add("Offset Selection...", cmOffsetSelection, catArrange, {7, 13}, evSelection);
    // This list is itself a member of "Arrange" and so becomes a submenu there. It is also placed
    // on the "Arrange" tool bar, through the same name.
    b.list("Order", cmOrderMenu,
           {{"Bring To Front"}, {"Send To Back"}, {"Bring Forward"}, {"Send Backwards"}}, {7, 3});
    b.add("Bring To Front", cmBringToFront, catArrange, {7, 3});
    b.add("Send To Back", cmSendToBack, catArrange, {8, 3});
    b.add("Bring Forward", cmBringForward, catArrange, {9, 3});
    b.add("Send Backwards", cmSendBackwards, catArrange, {10, 3});
    b.list("Align", cmAlignMenu,
           {{"Align Tops"},
            {"Align Bottoms"},
            {"Align X centers"},
            {"Distrubute X Centers"},
            {"Align Lefts", true},
            {"Align Rights"},
            {"Align Y Centers"},
            {"Distrubute Y Centers"}},
           {1, 6});
    b.add("Align Tops", cmAlignTops, catArrange, {1, 6});
    b.add("Align Bottoms", cmAlignBottoms, catArrange, {2, 6});
    b.add("Align X centers", cmAlignXCenters, catArrange, {3, 6});
    b.add("Distrubute X Centers", cmDistributeXCenters, catArrange, {4, 6});
    b.add("Align Lefts", cmAlignLefts, catArrange, {5, 6});
    b.add("Align Rights", cmAlignRights, catArrange, {6, 6});
    b.add("Align Y Centers", cmAlignYCenters, catArrange, {7, 6});
    b.add("Distrubute Y Centers", cmDistributeYCenters, catArrange, {8, 6});
    b.add("Invert Arc", cmInvertArc, catArrange, {1, 4}, evArcsSelected);
    // The options carry the same captions and cells as the three plain commands that follow, but
    // they are entries of this one command, while those are commands of their own with their own
    // ids.
    b.options("Arc Style", cmArcStyle, catArrange, false,
              {{"Arc Style Open", CommandGlyph(2, 4)},
               {"Arc Style Pie", CommandGlyph(3, 4)},
               {"Arc Style Chord", CommandGlyph(4, 4)}});
    b.add("Arc Style Open", cmArcStyleOpen, catArrange, {2, 4});
    b.add("Arc Style Pie", cmArcStylePie, catArrange, {3, 4});
    b.add("Arc Style Chord", cmArcStyleChord, catArrange, {4, 4});
    b.add<TQVToggleCommand>("Image Transparent", cmImageTransparent, catArrange, {3, 8}, evImageTransparent);
    b.add("Flip Image Horizontal", cmFlipImageHorizontal, catArrange, {5, 4}, evBitmapsSelected);
    b.add("Flip Image Vertical", cmFlipImageVertical, catArrange, {6, 4}, evBitmapsSelected);
    b.add<TQVToggleCommand>("Line/Polyline Bounded", cmBindLine, catArrange, {5, 8}, evLineBound);
    // Stored and subscribed as evSelection (anything selected), as it reads back.
    b.add("Weld Into Polyline", cmWeldIntoPolyline, catArrange, {6, 8}, evSelection);
    b.add("Make All Segments Linear", cmSegmentsLinear, catArrange, {7, 8}, evPolylinesSelected);
    b.add("Make All segments Curve", cmSegmentsCurve, catArrange, {8, 8}, evPolylinesSelected);
    b.add<TQVToggleCommand>("Polyline Closed", cmPolylineClosed, catArrange, {9, 8}, evPolylineClosed);

    // Format.
    b.list("Format", cmFormatMenu,
           {{"Pen Style"},
            {"Pen Color"},
            {"Pen Width"},
            {"Row Style"},
            {"Brush Color", true},
            {"Brush Style"},
            {"Fill Editor"},
            {"Text Color", true},
            {"Text Charset"},
            {"Font Style"}});
    {
        std::vector<TOptionSpec> specs;
        const char* pens[] = {"Solid Pen",   "Dash Pen",       "Dot Pen",
                              "DashDot Pen", "DashDotDot Pen", "Clear Pen"};
        // The bound must equal the number of captions; a larger one would read past the array.
        // Glyph rows count from 1, so i = 0 gives "Solid Pen" row 1 and i = 5 gives "Clear Pen"
        // row 6. The order of the captions therefore decides which picture each one gets.
        for (int i = 0; i < 6; ++i)
            specs.push_back({pens[i], OptionGlyph(1, i + 1)});
        b.options("Pen Style", cmPenStyle, catFormat, false, std::move(specs));
    }
    b.add<TQVColorCommand>("Pen Color", cmPenColor, catFormat, {7, 4}, evPenColor);
    {
        std::vector<TOptionSpec> specs;
        const char* widths[] = {"1 Pixel", "2 Pixel", "3 Pixel", "4 Pixel",
                                "5 Pixel", "6 Pixel", "7 Pixel", "8 Pixel"};
        // Works like the pen styles with another first argument: "1 Pixel" takes OptionGlyph(4, 1)
        // and "8 Pixel" takes OptionGlyph(4, 8).
        for (int i = 0; i < 8; ++i)
            specs.push_back({widths[i], OptionGlyph(4, i + 1)});
        b.options("Pen Width", cmPenWidth, catFormat, false, std::move(specs));
    }
    {
        std::vector<TOptionSpec> specs;
        const char* rows[] = {"No Row",      "Right Solid", "Left Solid", "Both Solid",
                              "Right Light", "Left Light",  "Both Light"};
        // Seven captions here, so the last, "Both Light", takes OptionGlyph(2, 7).
        for (int i = 0; i < 7; ++i)
            specs.push_back({rows[i], OptionGlyph(2, i + 1)});
        b.options("Row Style", cmRowStyle, catFormat, false, std::move(specs));
    }
    b.add<TQVColorCommand>("Brush Color", cmBrushColor, catFormat, {8, 4}, evBrushColor);
    {
        // Numbers are written out because the order shown is not the order of the numbers: "Fill
        // Editor" stands between 1 and 2 with a number of its own. Its glyph is likewise out of
        // sequence, row 9 between rows 2 and 3. The plain brushes cover 0 to 7, and "Horizontal
        // Brush" starts the second column.
        std::vector<TOptionSpec> specs = {
            {"Solid Brush", OptionGlyph(3, 1), 0},
            {"Clear Brush", OptionGlyph(3, 2), 1},
            {"Fill Editor", OptionGlyph(3, 9), TQVOptionsCommand::FillEditorOption},
            {"Horizontal Brush", OptionGlyph(3, 3), 2, true},
            {"Vertical Brush", OptionGlyph(3, 4), 3},
            {"FDiagonal Brush", OptionGlyph(3, 5), 4},
            {"BDiagonal Brush", OptionGlyph(3, 6), 5},
            {"Cross Brush", OptionGlyph(3, 7), 6},
            {"DiagCross Brush", OptionGlyph(3, 8), 7},
        };
        const char* gradients[] = {"Horizontal Gradient",       "Vertical Gradient",
                                   "RadialCenter Gradient",     "DiagonalForward Gradient",
                                   "DiagonalBackward Gradient", "Mirrored Gradient"};
        // Gradients get the numbers 9 to 14, and the first of them opens a new column. The cast is
        // required: 9 + i is an int, and braces do not allow it to narrow to uint8_t by itself.
        for (int i = 0; i < 6; ++i)
            specs.push_back({gradients[i], GradientGlyph(i + 1), uint8_t(9 + i), i == 0});
        const char* textures[] = {"NewsPrint Texture", "Stationery Texture", "WhiteMarble Texture",
                                  "WovenMat Texture",  "PaperBag Texture",   "MediumWood Texture"};
        // Textures carry on where the gradients end, from 15 to 20, again with a new column at the
        // first. Adding a seventh gradient would make its number 15 and collide with "NewsPrint
        // Texture" unless this base moves too.
        for (int i = 0; i < 6; ++i)
            specs.push_back({textures[i], TextureGlyph(i + 1), uint8_t(15 + i), i == 0});
        b.options("Brush Style", cmBrushStyle, catFormat, false, std::move(specs));
    }
    // This is a command in its own right, used by the "Format" list and bar; the entry of the same
    // caption inside "Brush Style" is only an option of that command.
    b.add("Fill Editor", cmFillEditor, catFormat, {8, 4});
    b.add<TQVColorCommand>("Text Color", cmTextColor, catFormat, {3, 5}, evFontColor);
    // The empty braces fill the glyph's place so that the event can follow; the command has no
    // glyph.
    b.add<TQVFontNameCommand>("Font Name", cmFontName, catFormat, {}, evFontName);
    b.add<TQVTextSizeCommand>("Text Size", cmTextSize, catFormat, {}, evTextSize);
    {
        std::vector<TOptionSpec> specs;
        const char* charsets[] = {"ANSI",        "DEFAULT", "SYMBOL",     "SHIFTJIS", "GB2312", "HANGEUL",
                                  "CHINESEBIG5", "OEM",     "JOHAB",      "HEBREW",   "ARABIC", "GREEK",
                                  "TURKISH",     "THAI",    "EASTEUROPE", "RUSSIAN",  "MAC",    "BALTIC"};
        // All 18 charsets share one glyph, so only the caption tells them apart, which is why this
        // command is created with captions shown.
        for (const char* name : charsets)
            specs.push_back({name, CommandGlyph(5, 12)});
        b.options("Text Charset", cmTextCharset, catFormat, true, std::move(specs));
    }
    b.list("Font Style", cmFontStyleMenu,
           {{"Text Bold"}, {"Text Italic"}, {"Text Underline"}, {"Text Strike Through"}});
    b.add<TQVToggleCommand>("Text Bold", cmTextBold, catFormat, {9, 4}, evBold);
    b.add<TQVToggleCommand>("Text Italic", cmTextItalic, catFormat, {10, 4}, evItalic);
    b.add<TQVToggleCommand>("Text Underline", cmTextUnderline, catFormat, {1, 5}, evUnderline);
    b.add<TQVToggleCommand>("Text Strike Through", cmTextStrikeOut, catFormat, {2, 5}, evStrikeOut);

    // Transform tools.
    const std::pair<const char*, std::pair<TCell, const char*>> transformTools[] = {
        {"Move Selection", {{5, 5}, "TMove"}},
        {"Duplicate Selection", {{6, 5}, "TDuplicate"}},
        {"Duplicate As Bezier", {{10, 13}, "TDuplicateAsBezier"}},
        {"Rotate Selection", {{7, 5}, "TRotate"}},
        {"Mirror Selection", {{8, 5}, "TMirror"}},
        {"Rectangular Array", {{9, 5}, "TArrayRect"}},
        {"Polar Array", {{10, 5}, "TArrayPol"}},
    };
    // The same row layout as the drawing tools, but the kind is toolModifier: the class names
    // something done to the selection instead of a figure to draw.
    for (const auto& [name, spec] : transformTools)
        b.tool(name, catTransform, spec.first, toolModifier, spec.second);
    b.add("Transform Dialog", cmTransformDialog, catTransform, {7, 5});

    // Insert.
    b.list("Insert", cmInsertMenu,
           {{"Insert Picture"},
            {"Insert Block"},
            {"Insert RichText"},
            {"Insert Ole Object"},
            {"Insert Math Graph"}});
    b.tool("Insert Picture", catInsert, {10, 6}, toolFigure, "TBmpObject");
    // The one insert tool that is not a toolFigure: its kind is toolBlockDialog.
    b.tool("Insert Block", catInsert, {1, 7}, toolBlockDialog, "");
    b.tool("Insert RichText", catInsert, {7, 2}, toolFigure, "TRichText");
    b.tool("Insert Ole Object", catInsert, {8, 2}, toolFigure, "TOleObject");
    b.tool("Insert Math Graph", catInsert, {9, 6}, toolFigure, "TMathGraph");

    // View.
    b.list("View", cmViewMenu,
           {{"Show Layers Dialog"},
            {"Actual Size"},
            {"Fit To Page"},
            {"Zoom In"},
            {"Zoom Out"},
            {"Zoom Area"},
            {"Zoom"}});
    b.add("Show Layers Dialog", cmLayersDialog, catView, {4, 7});
    b.add("Actual Size", cmActualSize, catView, {8, 7});
    b.add("Fit To Page", cmFitToPage, catView, {9, 7});
    b.add("Zoom In", cmZoomIn, catView, {10, 7});
    b.add("Zoom Out", cmZoomOut, catView, {1, 8});
    b.tool("Zoom Area", catView, {2, 8}, toolZoomArea, "");
    // The category is given here because list would otherwise file it under catMenus; the empty
    // braces before it mean no glyph. The list thus stands among the View commands, next to the
    // zoom steps it holds.
    b.list("Zoom", cmZoomMenu,
           {{"Zoom 50%"},
            {"Zoom 75%"},
            {"Zoom 25%"},
            {"Zoom 150%"},
            {"Zoom 200%"},
            {"Zoom 125%"},
            {"Zoom 175%"}},
           {}, catView);
    b.add("Zoom 50%", cmZoom50, catView);
    b.add("Zoom 75%", cmZoom75, catView);
    b.add("Zoom 25%", cmZoom25, catView);
    b.add("Zoom 150%", cmZoom150, catView);
    b.add("Zoom 200%", cmZoom200, catView);
    b.add("Zoom 125%", cmZoom125, catView);
    b.add("Zoom 175%", cmZoom175, catView);

    // Tools.
    b.list("Tools", cmToolsMenu,
           {{"Block Manager"}, {"Macro Manager"}, {"Plugin Manager"}, {"Customize"}, {"Make Block"}});
    b.add("Block Manager", cmBlockManager, catTools, {6, 7});
    b.add("Macro Manager", cmMacroManager, catTools, {7, 7});
    b.add("Plugin Manager", cmPluginManager, catTools, {6, 12});
    b.add("Customize", cmCustomize, catTools);
    b.add("Make Block", cmMakeBlock, catTools, {8, 10});

    // Options.
    b.list("Options", cmOptionsMenu,
           {{"Show Rulers"},      {"Show Grids"},         {"Grid Type"},        {"Show Center Guides"},
            {"Show Guide Lines"}, {"Snap To Grid"},       {"Snap To Guides"},   {"Snap To Near Object"},
            {"Grid Color"},       {"Guide Color"},        {"Background Color"}, {"Page Color"},
            {"Angular Guides"},   {"Ruler System"},       {"Ruler Mode"},       {"Page Layout"},
            {"Page Orientation"}, {"Grid Step...", true}, {"Map Scale..."},     {"Page Width..."},
            {"Page Height..."}});
    b.add<TQVToggleCommand>("Show Rulers", cmShowRulers, catOptions, {4, 9}, evRulerVisible);
    b.add<TQVToggleCommand>("Show Grids", cmShowGrids, catOptions, {5, 9}, evGrids);
    b.options("Grid Type", cmGridType, catOptions, true,
              {{"Line Grid", CommandGlyph(9, 12)},
               {"Point Grid", CommandGlyph(10, 12)},
               {"Cross Grid", CommandGlyph(3, 13)}});
    b.add<TQVToggleCommand>("Show Center Guides", cmShowCenterGuides, catOptions, {7, 12}, evCenterGuide);
    b.add<TQVToggleCommand>("Show Guide Lines", cmShowGuideLines, catOptions, {6, 9}, evGuidesVisible);
    b.add<TQVToggleCommand>("Snap To Grid", cmSnapToGrid, catOptions, {7, 9}, evSnapToGrids);
    b.add<TQVToggleCommand>("Snap To Guides", cmSnapToGuides, catOptions, {8, 9}, evSnapToGuides);
    b.add<TQVToggleCommand>("Snap To Near Object", cmSnapToNearObject, catOptions, {9, 9}, evSnapToNearPoint);
    // Colour commands may reuse the cell of a related switch: this one shares (5, 9) with "Show
    // Grids", and "Guide Color" shares (6, 9) with "Show Guide Lines".
    b.add<TQVColorCommand>("Grid Color", cmGridColor, catOptions, {5, 9}, evGridColor);
    b.add<TQVColorCommand>("Guide Color", cmGuideColor, catOptions, {6, 9}, evGuideColor);
    b.add<TQVColorCommand>("Background Color", cmBackgroundColor, catOptions, {10, 10}, evBackGround);
    b.add<TQVColorCommand>("Page Color", cmPageColor, catOptions, {9, 10}, evPageColor);
    b.options("Angular Guides", cmAngularGuides, catOptions, true,
              {{"None", CommandGlyph(4, 10)},
               {"90 Degrees", CommandGlyph(10, 9)},
               {"30 Degrees", CommandGlyph(2, 10)},
               {"45 Degrees", CommandGlyph(1, 10)},
               {"60 Degrees", CommandGlyph(3, 10)}});
    b.options("Ruler System", cmRulerSystem, catOptions, true,
              {{"Metric (mm)", CommandGlyph(6, 10)}, {"Witworth (Inch)", CommandGlyph(7, 10)}});
    b.options("Ruler Mode", cmRulerMode, catOptions, true,
              {{"Page", CommandGlyph(2, 13)}, {"World", CommandGlyph(1, 13)}});
    // The cells are spelled out because they do not follow the order of the sizes: A0 to A3 run
    // from column 6 to 9, while A4 to A6 go back from column 5 to 3. A loop like the one for the
    // pens would pick wrong pictures.
    b.options("Page Layout", cmPageLayout, catOptions, false,
              {{"A0", CommandGlyph(6, 11)},
               {"A1", CommandGlyph(7, 11)},
               {"A2", CommandGlyph(8, 11)},
               {"A3", CommandGlyph(9, 11)},
               {"A4", CommandGlyph(5, 11)},
               {"A5", CommandGlyph(4, 11)},
               {"A6", CommandGlyph(3, 11)},
               {"B4", CommandGlyph(10, 11)},
               {"B5", CommandGlyph(1, 12)},
               {"Tabloid", CommandGlyph(2, 12)},
               {"Letter", CommandGlyph(3, 12)},
               {"Custom", CommandGlyph(4, 12)}});
    b.options("Page Orientation", cmPageOrientation, catOptions, true,
              {{"Landscape", CommandGlyph(2, 11)}, {"Portrait", CommandGlyph(1, 11)}});
    b.add("Grid Step...", cmGridStep, catOptions);
    // Has the same id, cmMapScale, as the info command "Map Scale" below. The name with the dots
    // goes into the "Options" list, the one without onto the "Status Bar", so the dots matter in
    // both lookups.
    b.add("Map Scale...", cmMapScale, catOptions);
    b.add("Page Width...", cmPageWidth, catOptions);
    b.add("Page Height...", cmPageHeight, catOptions);
    b.add<TInfoCommand>("Cursor Position", cmCursorPosition, catOptions, {}, evCursorPosition);
    b.add<TInfoCommand>("Object Dimensions", cmObjectDimensions, catOptions, {}, evObjectDimensions);
    b.add<TInfoCommand>("System Messages", cmSystemMessages, catOptions, {}, evSystemMessages);
    // The scale dimensions are labelled at (a 10 cm line is "5 m" at 1:50).
    b.add<TInfoCommand>("Map Scale", cmMapScale, catOptions);
    b.add<TEditCommand>("Command Text", cmCommandText, catOptions);

    // Has to stay after the last command is created, since it finds members by name. The builder
    // is local, so lists not filled here would stay empty.
    b.fillLists();

    // Subscriptions, once every command is made: only with a drawing.
    if (cad)
        for (const auto& command : Commands())
            if (command->EventId != 0)
                command->Subscribe();
}

// Builds the bar definitions from a table, looking each item up by name, so it relies on
// CreateDefaultCommands having run. It leaves commands and categories alone.
void TCadInterface::CreateDefaultLayout()
{
    // CreateDefaultGUI has already cleared the bars, but this also lets the method start from none
    // when it is called by itself.
    ClearToolbars();
    struct TBarSpec {
        const char* Name;
        bool IsMenu;
        int Dock;
        int32_t Row, Pos;
        // An initializer list only refers to an array kept elsewhere. Because bars is initialized
        // in place with braces, these arrays live as long as bars does; assigning a braced list to
        // this field later would leave it dangling.
        std::initializer_list<TMember> Items;
    };
    // The order here is the order in which the definitions are created. Every item of "Main Menu"
    // is a command list and so opens as a menu, while the other bars mix plain commands, tools,
    // options and, with "Order", a list.
    const TBarSpec bars[] = {
        {"Main Menu",
         true,
         dsTop,
         0,
         0,
         {{"File"}, {"Edit"}, {"Arrange"}, {"Format"}, {"View"}, {"Insert"}, {"Options"}, {"Tools"}}},
        {"Draw",
         false,
         dsLeft,
         0,
         0,
         {{"Selection Tool"},
          {"Draw Line", true},
          {"Draw Rectangle"},
          {"Draw Ellipse"},
          {"Draw Circle"},
          {"Draw Arc"},
          {"Draw ElipticArc"},
          {"Draw Polyline"},
          {"FreeHand Polyline"},
          {"Draw Point"},
          {"Insert Text"},
          {"Text Panel"},
          {"Knife Tool"},
          {"Horizontal DimLine", true},
          {"Vertical DimLine"},
          {"Aligned DimLine"},
          {"Radius Dimline"},
          {"Angle DimLine"}}},
        {"File", false, dsTop, 0, 0, {{"New"}, {"Open"}, {"Save"}, {"Print", true}, {"Print Preview"}}},
        {"Edit",
         false,
         dsTop,
         0,
         40,
         {{"Undo Action"}, {"Copy Selection", true}, {"Cut Selection"}, {"Paste"}, {"Delete"}}},
        {"Format",
         false,
         dsTop,
         1,
         0,
         {{"Pen Color"},
          {"Pen Style", true},
          {"Pen Width", true},
          {"Row Style", true},
          {"Brush Color", true},
          {"Brush Style", true},
          {"Fill Editor", true},
          {"Text Color", true},
          {"Font Name"},
          {"Text Size"},
          {"Text Bold", true},
          {"Text Italic"},
          {"Text Underline"}}},
        {"Transform",
         false,
         dsLeft,
         0,
         100,
         {{"Move Selection"},
          {"Duplicate Selection"},
          {"Duplicate As Bezier"},
          {"Rotate Selection"},
          {"Mirror Selection"},
          {"Rectangular Array"},
          {"Polar Array"}}},
        {"Arrange",
         false,
         dsTop,
         0,
         0,
         {{"Group Selection"},
          {"UnGroup Selection"},
          {"Convert To Bezier"},
          {"Offset Selection..."},
          {"InterBreak"},
          {"Order", true},
          {"Invert Arc", true},
          {"Arc Style"},
          {"Flip Image Horizontal", true},
          {"Flip Image Vertical"},
          {"Image Transparent"},
          {"Weld Into Polyline", true},
          {"Make All Segments Linear"},
          {"Make All segments Curve"},
          {"Polyline Closed"}}},
        {"Command Bar", false, dsBottom, 0, 0, {{"Command Text"}}},
        {"Status Bar",
         false,
         dsBottom,
         1,
         0,
         {{"Show Rulers"},
          {"Show Grids"},
          {"Show Guide Lines"},
          {"Snap To Grid"},
          {"Snap To Guides"},
          {"Snap To Near Object"},
          {"Cursor Position"},
          {"Object Dimensions"},
          {"System Messages"},
          {"Map Scale"},
          {"Zoom In"},
          {"Zoom Out"},
          {"Zoom Area"},
          {"Actual Size"},
          {"Fit To Page"}}},
    };
    for (const TBarSpec& spec : bars) {
        TToolbarDef* definition = NewToolbarDef(spec.Name);
        definition->IsMenu = spec.IsMenu;
        definition->Dock = spec.Dock;
        definition->DockRow = spec.Row;
        definition->DockPos = spec.Pos;
        // AddInstance wants the bar's index, not its pointer, and a new definition is taken to be
        // the last one. For "Draw", the second entry, the size is 2 and the index 1.
        const int index = int(Toolbars().size()) - 1;
        // Items are added in table order, which is their order on the bar, and Sep puts a
        // separator before an item. On the "File" bar this sets "Print" apart from "Save".
        for (const TMember& item : spec.Items)
            AddInstance(index, FindCommand(item.Name), item.Sep);
    }
}

} // namespace orvane
