// The default interface: 14 categories, 151 commands and nine bar
// definitions (the main menu and eight tool bars).

#include "app/CadInterface.h"

#include <initializer_list>
#include <utility>

namespace orvane {

namespace {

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
    int Column = 0;
    int Row = 0;
};

// An option: its caption, its glyph, its number (255: none) and column mark.
struct TOptionSpec {
    const char* Caption;
    TBitmap Glyph;
    uint8_t Number = 255;
    bool NewColumn = false;
};

// A list member: the command's name, with a separator before it.
struct TMember {
    const char* Name;
    bool Sep = false;
};

class TBuilder {
public:
    explicit TBuilder(TCadInterface& gui) : gui_(gui) {}

    std::unique_ptr<TBitmap> glyph(TCell c) const
    {
        if (c.Column == 0)
            return nullptr;
        return std::make_unique<TBitmap>(gui_.CommandGlyph(c.Column, c.Row));
    }

    template <typename T = TQuarvCommand>
    T* add(const char* name, int32_t id, int32_t category, TCell c = {}, int32_t eventId = 0)
    {
        T* command = gui_.NewCommandOfClass<T>(name, id, category, glyph(c));
        command->EventId = eventId;
        return command;
    }

    TCommandList* list(const char* name, int32_t id, std::initializer_list<TMember> members, TCell c = {},
                       int32_t category = catMenus)
    {
        TCommandList* l = add<TCommandList>(name, id, category, c);
        lists_.emplace_back(l, std::vector<TMember>(members));
        return l;
    }

    TQVOptionsCommand* options(const char* name, int32_t id, int32_t category, bool showCaptions,
                               std::vector<TOptionSpec> specs)
    {
        auto* command = add<TQVOptionsCommand>(name, id, category, {}, id);
        command->ShowCaptions = showCaptions;
        for (const TOptionSpec& spec : specs)
            command->AddOption(spec.Glyph.Empty() ? nullptr : &spec.Glyph, spec.Caption, spec.Number,
                               spec.NewColumn);
        return command;
    }

    TToolCommand* tool(const char* name, int32_t category, TCell c, uint8_t kind, const char* toolClass)
    {
        auto* command = add<TToolCommand>(name, 128, category, c);
        command->ToolKind = kind;
        command->ToolClass = toolClass;
        return command;
    }

    // Members are added once every command exists.
    void fillLists()
    {
        for (auto& [l, members] : lists_)
            for (const TMember& m : members)
                l->AddCommand(gui_.FindCommand(m.Name), m.Sep);
        lists_.clear();
    }

    TCadInterface& gui_;

private:
    std::vector<std::pair<TCommandList*, std::vector<TMember>>> lists_;
};

} // namespace

void TCadInterface::CreateDefaultGUI()
{
    ClearToolbars();
    ClearCommands();
    Categories.clear();
    CreateDefaultCategories();
    CreateDefaultCommands();
    CreateDefaultLayout();
}

void TCadInterface::CreateDefaultCategories()
{
    for (const char* name : {"File", "Draw", "Edit", "Arrange", "Format", "Transform", "View", "Insert",
                             "Options", "Tools", "Macros", "Blocks", "Plugins", "Menus"})
        Categories.emplace_back(name);
}

void TCadInterface::CreateDefaultCommands()
{
    TBuilder b(*this);
    TCadControl* cad = CadControl();
    TGroupList* tools = NewGroup("Tools", cad);

    // File.
    b.list("File", 99,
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
    b.add("New", 1, catFile, {1, 1});
    b.add("Open", 2, catFile, {2, 1});
    b.add("Save", 3, catFile, {3, 1});
    b.add("Save As...", 4, catFile);
    b.add("Print", 6, catFile, {4, 1});
    b.add("Printer Setup", 8, catFile, {5, 1});
    b.add("Print Preview", 7, catFile, {6, 1});
    b.add("Import...", 10, catFile);
    b.add("Export...", 9, catFile);
    b.add("Exit", 5, catFile);

    // Drawing tools.
    b.tool("Selection Tool", catDraw, {8, 1}, 0, "");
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
    for (const auto& [name, spec] : drawTools)
        b.tool(name, catDraw, spec.first, 4, spec.second);

    // The GUI component follows the tool through the "Tools" group.
    if (cad) {
        tools->EventId = 128;
        tools->Subscribe(cad, this);
    }

    // Edit.
    b.list("Edit", 100,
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
    b.add("Undo Action", 21, catEdit, {9, 2});
    b.add("Redo Action", 22, catEdit, {10, 2});
    b.add("Cut Selection", 23, catEdit, {1, 3});
    b.add("Copy Selection", 24, catEdit, {2, 3});
    b.add("Paste", 25, catEdit, {3, 3});
    b.add("Delete", 26, catEdit, {4, 3});
    b.add("Clear All", 27, catEdit);
    b.add("Select All", 112, catEdit);
    b.add("DeSelect All", 113, catEdit);
    b.add("Invert Selection", 114, catEdit);

    // Arrange.
    b.list("Arrange", 101,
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
    b.add("Group Selection", 38, catArrange, {5, 3}, 179);
    b.add("UnGroup Selection", 39, catArrange, {6, 3}, 178);
    b.add("Convert To Bezier", 190, catArrange, {10, 13}, 179);
    b.add("InterBreak", 193, catArrange, {9, 13}, 179);
    b.add("Offset Selection...", 189, catArrange, {7, 13}, 179);
    b.list("Order", 102, {{"Bring To Front"}, {"Send To Back"}, {"Bring Forward"}, {"Send Backwards"}},
           {7, 3});
    b.add("Bring To Front", 40, catArrange, {7, 3});
    b.add("Send To Back", 41, catArrange, {8, 3});
    b.add("Bring Forward", 42, catArrange, {9, 3});
    b.add("Send Backwards", 43, catArrange, {10, 3});
    b.list("Align", 103,
           {{"Align Tops"},
            {"Align Bottoms"},
            {"Align X centers"},
            {"Distrubute X Centers"},
            {"Align Lefts", true},
            {"Align Rights"},
            {"Align Y Centers"},
            {"Distrubute Y Centers"}},
           {1, 6});
    b.add("Align Tops", 60, catArrange, {1, 6});
    b.add("Align Bottoms", 61, catArrange, {2, 6});
    b.add("Align X centers", 65, catArrange, {3, 6});
    b.add("Distrubute X Centers", 66, catArrange, {4, 6});
    b.add("Align Lefts", 63, catArrange, {5, 6});
    b.add("Align Rights", 64, catArrange, {6, 6});
    b.add("Align Y Centers", 62, catArrange, {7, 6});
    b.add("Distrubute Y Centers", 67, catArrange, {8, 6});
    b.add("Invert Arc", 44, catArrange, {1, 4}, 174);
    b.options("Arc Style", 104, catArrange, false,
              {{"Arc Style Open", CommandGlyph(2, 4)},
               {"Arc Style Pie", CommandGlyph(3, 4)},
               {"Arc Style Chord", CommandGlyph(4, 4)}});
    b.add("Arc Style Open", 45, catArrange, {2, 4});
    b.add("Arc Style Pie", 46, catArrange, {3, 4});
    b.add("Arc Style Chord", 47, catArrange, {4, 4});
    b.add<TQVToggleCommand>("Image Transparent", 50, catArrange, {3, 8}, 50);
    b.add("Flip Image Horizontal", 48, catArrange, {5, 4}, 175);
    b.add("Flip Image Vertical", 49, catArrange, {6, 4}, 175);
    b.add<TQVToggleCommand>("Line/Polyline Bounded", 52, catArrange, {5, 8}, 52);
    // Stored and subscribed as 179 (anything selected), as it reads back.
    b.add("Weld Into Polyline", 53, catArrange, {6, 8}, 179);
    b.add("Make All Segments Linear", 54, catArrange, {7, 8}, 177);
    b.add("Make All segments Curve", 55, catArrange, {8, 8}, 177);
    b.add<TQVToggleCommand>("Polyline Closed", 56, catArrange, {9, 8}, 56);

    // Format.
    b.list("Format", 129,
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
        for (int i = 0; i < 6; ++i)
            specs.push_back({pens[i], OptionGlyph(1, i + 1)});
        b.options("Pen Style", 94, catFormat, false, std::move(specs));
    }
    b.add<TQVColorCommand>("Pen Color", 92, catFormat, {7, 4}, 92);
    {
        std::vector<TOptionSpec> specs;
        const char* widths[] = {"1 Pixel", "2 Pixel", "3 Pixel", "4 Pixel",
                                "5 Pixel", "6 Pixel", "7 Pixel", "8 Pixel"};
        for (int i = 0; i < 8; ++i)
            specs.push_back({widths[i], OptionGlyph(4, i + 1)});
        b.options("Pen Width", 97, catFormat, false, std::move(specs));
    }
    {
        std::vector<TOptionSpec> specs;
        const char* rows[] = {"No Row",      "Right Solid", "Left Solid", "Both Solid",
                              "Right Light", "Left Light",  "Both Light"};
        for (int i = 0; i < 7; ++i)
            specs.push_back({rows[i], OptionGlyph(2, i + 1)});
        b.options("Row Style", 96, catFormat, false, std::move(specs));
    }
    b.add<TQVColorCommand>("Brush Color", 93, catFormat, {8, 4}, 93);
    {
        std::vector<TOptionSpec> specs = {
            {"Solid Brush", OptionGlyph(3, 1), 0},     {"Clear Brush", OptionGlyph(3, 2), 1},
            {"Fill Editor", OptionGlyph(3, 9), 8},     {"Horizontal Brush", OptionGlyph(3, 3), 2, true},
            {"Vertical Brush", OptionGlyph(3, 4), 3},  {"FDiagonal Brush", OptionGlyph(3, 5), 4},
            {"BDiagonal Brush", OptionGlyph(3, 6), 5}, {"Cross Brush", OptionGlyph(3, 7), 6},
            {"DiagCross Brush", OptionGlyph(3, 8), 7},
        };
        const char* gradients[] = {"Horizontal Gradient",       "Vertical Gradient",
                                   "RadialCenter Gradient",     "DiagonalForward Gradient",
                                   "DiagonalBackward Gradient", "Mirrored Gradient"};
        for (int i = 0; i < 6; ++i)
            specs.push_back({gradients[i], GradientGlyph(i + 1), uint8_t(9 + i), i == 0});
        const char* textures[] = {"NewsPrint Texture", "Stationery Texture", "WhiteMarble Texture",
                                  "WovenMat Texture",  "PaperBag Texture",   "MediumWood Texture"};
        for (int i = 0; i < 6; ++i)
            specs.push_back({textures[i], TextureGlyph(i + 1), uint8_t(15 + i), i == 0});
        b.options("Brush Style", 95, catFormat, false, std::move(specs));
    }
    b.add("Fill Editor", 196, catFormat, {8, 4});
    b.add<TQVColorCommand>("Text Color", 91, catFormat, {3, 5}, 91);
    b.add<TQVFontNameCommand>("Font Name", 98, catFormat, {}, 98);
    b.add<TQVTextSizeCommand>("Text Size", 126, catFormat, {}, 126);
    {
        std::vector<TOptionSpec> specs;
        const char* charsets[] = {"ANSI",        "DEFAULT", "SYMBOL",     "SHIFTJIS", "GB2312", "HANGEUL",
                                  "CHINESEBIG5", "OEM",     "JOHAB",      "HEBREW",   "ARABIC", "GREEK",
                                  "TURKISH",     "THAI",    "EASTEUROPE", "RUSSIAN",  "MAC",    "BALTIC"};
        for (const char* name : charsets)
            specs.push_back({name, CommandGlyph(5, 12)});
        b.options("Text Charset", 125, catFormat, true, std::move(specs));
    }
    b.list("Font Style", 130, {{"Text Bold"}, {"Text Italic"}, {"Text Underline"}, {"Text Strike Through"}});
    b.add<TQVToggleCommand>("Text Bold", 28, catFormat, {9, 4}, 28);
    b.add<TQVToggleCommand>("Text Italic", 29, catFormat, {10, 4}, 29);
    b.add<TQVToggleCommand>("Text Underline", 30, catFormat, {1, 5}, 30);
    b.add<TQVToggleCommand>("Text Strike Through", 31, catFormat, {2, 5}, 31);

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
    for (const auto& [name, spec] : transformTools)
        b.tool(name, catTransform, spec.first, 5, spec.second);
    b.add("Transform Dialog", 132, catTransform, {7, 5});

    // Insert.
    b.list("Insert", 105,
           {{"Insert Picture"},
            {"Insert Block"},
            {"Insert RichText"},
            {"Insert Ole Object"},
            {"Insert Math Graph"}});
    b.tool("Insert Picture", catInsert, {10, 6}, 4, "TBmpObject");
    b.tool("Insert Block", catInsert, {1, 7}, 2, "");
    b.tool("Insert RichText", catInsert, {7, 2}, 4, "TRichText");
    b.tool("Insert Ole Object", catInsert, {8, 2}, 4, "TOleObject");
    b.tool("Insert Math Graph", catInsert, {9, 6}, 4, "TMathGraph");

    // View.
    b.list("View", 106,
           {{"Show Layers Dialog"},
            {"Actual Size"},
            {"Fit To Page"},
            {"Zoom In"},
            {"Zoom Out"},
            {"Zoom Area"},
            {"Zoom"}});
    b.add("Show Layers Dialog", 69, catView, {4, 7});
    b.add("Actual Size", 73, catView, {8, 7});
    b.add("Fit To Page", 74, catView, {9, 7});
    b.add("Zoom In", 82, catView, {10, 7});
    b.add("Zoom Out", 83, catView, {1, 8});
    b.tool("Zoom Area", catView, {2, 8}, 1, "");
    b.list("Zoom", 108,
           {{"Zoom 50%"},
            {"Zoom 75%"},
            {"Zoom 25%"},
            {"Zoom 150%"},
            {"Zoom 200%"},
            {"Zoom 125%"},
            {"Zoom 175%"}},
           {}, catView);
    b.add("Zoom 50%", 75, catView);
    b.add("Zoom 75%", 76, catView);
    b.add("Zoom 25%", 77, catView);
    b.add("Zoom 150%", 78, catView);
    b.add("Zoom 200%", 79, catView);
    b.add("Zoom 125%", 80, catView);
    b.add("Zoom 175%", 81, catView);

    // Tools.
    b.list("Tools", 107,
           {{"Block Manager"}, {"Macro Manager"}, {"Plugin Manager"}, {"Customize"}, {"Make Block"}});
    b.add("Block Manager", 71, catTools, {6, 7});
    b.add("Macro Manager", 72, catTools, {7, 7});
    b.add("Plugin Manager", 182, catTools, {6, 12});
    b.add("Customize", 84, catTools);
    b.add("Make Block", 59, catTools, {8, 10});

    // Options.
    b.list("Options", 133,
           {{"Show Rulers"},      {"Show Grids"},         {"Grid Type"},        {"Show Center Guides"},
            {"Show Guide Lines"}, {"Snap To Grid"},       {"Snap To Guides"},   {"Snap To Near Object"},
            {"Grid Color"},       {"Guide Color"},        {"Background Color"}, {"Page Color"},
            {"Angular Guides"},   {"Ruler System"},       {"Ruler Mode"},       {"Page Layout"},
            {"Page Orientation"}, {"Grid Step...", true}, {"Map Scale..."},     {"Page Width..."},
            {"Page Height..."}});
    b.add<TQVToggleCommand>("Show Rulers", 135, catOptions, {4, 9}, 135);
    b.add<TQVToggleCommand>("Show Grids", 134, catOptions, {5, 9}, 134);
    b.options("Grid Type", 186, catOptions, true,
              {{"Line Grid", CommandGlyph(9, 12)},
               {"Point Grid", CommandGlyph(10, 12)},
               {"Cross Grid", CommandGlyph(3, 13)}});
    b.add<TQVToggleCommand>("Show Center Guides", 181, catOptions, {7, 12}, 181);
    b.add<TQVToggleCommand>("Show Guide Lines", 136, catOptions, {6, 9}, 136);
    b.add<TQVToggleCommand>("Snap To Grid", 137, catOptions, {7, 9}, 137);
    b.add<TQVToggleCommand>("Snap To Guides", 138, catOptions, {8, 9}, 138);
    b.add<TQVToggleCommand>("Snap To Near Object", 139, catOptions, {9, 9}, 139);
    b.add<TQVColorCommand>("Grid Color", 140, catOptions, {5, 9}, 140);
    b.add<TQVColorCommand>("Guide Color", 141, catOptions, {6, 9}, 141);
    b.add<TQVColorCommand>("Background Color", 149, catOptions, {10, 10}, 149);
    b.add<TQVColorCommand>("Page Color", 170, catOptions, {9, 10}, 170);
    b.options("Angular Guides", 142, catOptions, true,
              {{"None", CommandGlyph(4, 10)},
               {"90 Degrees", CommandGlyph(10, 9)},
               {"30 Degrees", CommandGlyph(2, 10)},
               {"45 Degrees", CommandGlyph(1, 10)},
               {"60 Degrees", CommandGlyph(3, 10)}});
    b.options("Ruler System", 143, catOptions, true,
              {{"Metric (mm)", CommandGlyph(6, 10)}, {"Witworth (Inch)", CommandGlyph(7, 10)}});
    b.options("Ruler Mode", 185, catOptions, true,
              {{"Page", CommandGlyph(2, 13)}, {"World", CommandGlyph(1, 13)}});
    b.options("Page Layout", 147, catOptions, false,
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
    b.options("Page Orientation", 148, catOptions, true,
              {{"Landscape", CommandGlyph(2, 11)}, {"Portrait", CommandGlyph(1, 11)}});
    b.add("Grid Step...", 172, catOptions);
    b.add("Map Scale...", 173, catOptions);
    b.add("Page Width...", 183, catOptions);
    b.add("Page Height...", 184, catOptions);
    b.add<TInfoCommand>("Cursor Position", 166, catOptions, {}, 166);
    b.add<TInfoCommand>("Object Dimensions", 167, catOptions, {}, 167);
    b.add<TInfoCommand>("System Messages", 168, catOptions, {}, 168);
    b.add<TEditCommand>("Command Text", 169, catOptions);

    b.fillLists();

    // Subscriptions, once every command is made: only with a drawing.
    if (cad)
        for (const auto& command : Commands())
            if (command->EventId != 0)
                command->Subscribe();
}

void TCadInterface::CreateDefaultLayout()
{
    ClearToolbars();
    struct TBarSpec {
        const char* Name;
        bool IsMenu;
        int Dock;
        int32_t Row, Pos;
        std::initializer_list<TMember> Items;
    };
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
        const int index = int(Toolbars().size()) - 1;
        for (const TMember& item : spec.Items)
            AddInstance(index, FindCommand(item.Name), item.Sep);
    }
}

} // namespace orvane
