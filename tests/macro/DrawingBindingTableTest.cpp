// Every host function outside the unbound groups has its macro entry: the
// exact name, the parameters in the same order (a record's fields apart,
// out-values as var), procedure or function. The C side is read from the
// parameter text of the host function table itself, not from the code
// that makes the bindings.

#include "macro/DrawingBindings.h"
#include "macro/NameTables.h"

#include "hostapi/qv.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace orvane::test {
namespace {

struct TExportText {
    std::string Result, Name, Params;
};

#define QV_FUNC(result, name, params) {#result, #name, #params},
const TExportText exportTexts[] = {
#include "hostapi/qvlists.h"
};
#undef QV_FUNC

// The types of a parameter text "(int32_t a, const char* b)", names dropped.
std::vector<std::string> ParamTypes(std::string text)
{
    text = text.substr(1, text.size() - 2);
    std::vector<std::string> types;
    if (text == "void" || text.empty())
        return types;
    std::stringstream in(text);
    std::string one;
    while (std::getline(in, one, ',')) {
        const size_t end = one.find_last_not_of(" \n");
        one = one.substr(0, end + 1);
        const size_t name = one.find_last_of(" *");
        std::string type = one.substr(0, name + 1);
        while (!type.empty() && type.back() == ' ')
            type.pop_back();
        while (!type.empty() && (type.front() == ' ' || type.front() == '\n'))
            type.erase(type.begin());
        types.push_back(type);
    }
    return types;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// The kinds the macro routine has for these C parameter types.
std::vector<uint8_t> KindsOf(const std::vector<std::string>& types)
{
    std::vector<uint8_t> kinds;
    for (const std::string& t : types) {
        if (t == "const qvDoublePoint*" || t == "const qvPoint*")
            kinds.insert(kinds.end(), 2, pkValue);
        else if (t == "const qvDoubleRect*")
            kinds.insert(kinds.end(), 4, pkValue);
        else if (t == "double*" || t == "int32_t*" || t == "const void*")
            kinds.push_back(pkVar);
        else
            kinds.push_back(pkValue);
    }
    if (kinds.empty())
        kinds.push_back(pkNone);
    return kinds;
}

void ExpectEntry(const std::string& name, bool procedure, const std::vector<uint8_t>& kinds)
{
    const int32_t at = FindBound(name);
    ASSERT_GE(at, 0) << name;
    const TFunListItem* item = BoundAt(at);
    EXPECT_EQ(item->ShortName, name); // spelled exactly as the export
    EXPECT_EQ(item->IsProcedure, procedure) << name;
    EXPECT_FALSE(item->IsProperty) << name;
    const bool none = kinds.size() == 1 && kinds[0] == pkNone;
    ASSERT_EQ(item->ArgCount, int32_t(none ? 0 : kinds.size())) << name;
    for (size_t k = 0; !none && k < kinds.size(); ++k)
        EXPECT_EQ(item->Kinds[k], kinds[k]) << name << " parameter " << k;
}

TEST(DrawingBindingTable, EveryExportHasItsMacroEntry)
{
    RegisterHostBindings();
    int checked = 0;
    for (const TExportText& e : exportTexts) {
        if (StartsWith(e.Name, "qvSetEvent") || e.Name == "qvSetControlForPlugins" || StartsWith(e.Name, "qvGetProp") ||
            StartsWith(e.Name, "qvSetProp"))
            continue;
        ++checked;
        const std::string macro = e.Name.substr(2);
        std::vector<std::string> types = ParamTypes(e.Params);
        const bool procedure = e.Result == "void";
        if (!types.empty() && (types[0] == "qvDoublePoint*" || types[0] == "qvDoubleRect*" || types[0] == "qvPoint*")) {
            const std::vector<std::string> rest(types.begin() + 1, types.end());
            const std::vector<std::string> fields = types[0] == "qvDoubleRect*"
                                                        ? std::vector<std::string>{"_Left", "_Right", "_Top", "_Bottom"}
                                                        : std::vector<std::string>{"_X", "_Y"};
            for (const std::string& f : fields)
                ExpectEntry(macro + f, false, KindsOf(rest));
            continue;
        }
        std::vector<uint8_t> kinds = KindsOf(types);
        if (e.Name == "qvPolyLine") // the points come from the script point array
            kinds.assign(9, pkValue);
        if (e.Name == "qvConvertXY" || e.Name == "qvDeConvertXY") // Z passes through as a var
            kinds = {pkVar, pkVar, pkVar};
        ExpectEntry(macro, procedure, kinds);
    }
    EXPECT_EQ(checked, 359 + 11); // one routine each, and the 11 split into fields
}

TEST(DrawingBindingTable, EveryPropertyPairIsOneProperty)
{
    RegisterHostBindings();
    int properties = 0, writable = 0;
    for (const TExportText& e : exportTexts) {
        if (!StartsWith(e.Name, "qvGetProp"))
            continue;
        const std::string name = e.Name.substr(9);
        ++properties;
        const int32_t at = FindBound(name);
        ASSERT_GE(at, 0) << name;
        EXPECT_TRUE(BoundAt(at)->IsProperty) << name;
        bool hasSetter = false;
        for (const TExportText& s : exportTexts)
            hasSetter = hasSetter || s.Name == "qvSetProp" + name;
        const int32_t set = FindBound(name + "_SET");
        EXPECT_EQ(set >= 0, hasSetter) << name;
        if (set >= 0) {
            ++writable;
            EXPECT_TRUE(BoundAt(set)->IsSetter) << name;
        }
    }
    EXPECT_EQ(properties, 88);
    EXPECT_EQ(writable, 81);
}

TEST(DrawingBindingTable, CountsOfEachKind)
{
    RegisterHostBindings();
    int counts[4] = {};
    for (const TDrawingBinding& b : DrawingBindings())
        ++counts[int(b.Kind)];
    EXPECT_EQ(counts[int(TDrawingBindingKind::Constant)], 75);
    EXPECT_EQ(counts[int(TDrawingBindingKind::Property)], 88);
    EXPECT_EQ(counts[int(TDrawingBindingKind::Procedure)], 233);
    EXPECT_EQ(counts[int(TDrawingBindingKind::Function)], 158);
    // The event setters and the binding of plug-ins have no macro entry.
    EXPECT_LT(FindBound("SetEventZoomIn"), 0);
    EXPECT_LT(FindBound("SetControlForPlugins"), 0);
}

} // namespace
} // namespace orvane::test
