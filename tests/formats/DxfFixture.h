/*
 * Builds small DXF texts out of pairs of group code and value, reads them and converts the result,
 * while scripted dialogs stand in for the user. Section, Join and LinePairs make pair lists, File
 * closes them with EOF and turns them into text, and a DxfTest fixture takes that text through
 * Read and then Convert. The dialogs are in force from the fixture's construction, so Messages can
 * tell afterwards what was shown.
 */
#pragma once
// Reading DXF text written by the tests, with the dialogs answered from a script.

#include "formats/DxfImport.h"
#include "formats/DxfReader.h"
#include "platform/Stream.h"
#include "tests/support/DxfImportFake.h"
#include "tests/support/ScriptedDialogs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace orvane::test {

using TPairs = std::vector<std::pair<int, std::string>>;

// The pairs of one section.
inline TPairs Section(const std::string& name, const TPairs& body)
{
    TPairs pairs{{0, "SECTION"}, {2, name}};
    pairs.insert(pairs.end(), body.begin(), body.end());
    pairs.push_back({0, "ENDSEC"});
    return pairs;
}

inline TPairs Join(std::initializer_list<TPairs> parts)
{
    TPairs all;
    for (const TPairs& part : parts)
        all.insert(all.end(), part.begin(), part.end());
    return all;
}

inline std::string File(std::initializer_list<TPairs> sections)
{
    TPairs all = Join(sections);
    all.push_back({0, "EOF"});
    return DxfText(all);
}

// Colour 256 is DXF's number for "by layer", so the line names no colour of its own unless the
// caller gives one. std::to_string writes six decimals; anything finer is lost.
inline TPairs LinePairs(double x1, double y1, double x2, double y2, const std::string& layer = "0",
                        int colour = 256)
{
    return {{0, "LINE"}, {8, layer},  {62, std::to_string(colour)}, {10, std::to_string(x1)},
            {20, std::to_string(y1)}, {11, std::to_string(x2)},     {21, std::to_string(y2)}};
}

class DxfTest : public ::testing::Test {
protected:
    std::unique_ptr<TDXFObject> Read(const std::string& text)
    {
        TMemoryStream stream(std::vector<uint8_t>(text.begin(), text.end()));
        return std::make_unique<TDXFObject>(stream);
    }
    // The entities of the class on every layer, in order.
    template <typename T>
    static std::vector<const T*> All(const TDXFObject& dxf)
    {
        // The typeid has to match as well as the cast, so entities of a class derived from T are
        // left out.
        std::vector<const T*> found;
        for (const auto& layer : dxf.Layers)
            for (const auto& list : layer->Lists)
                for (const auto& entity : list->Entities)
                    if (auto* e = dynamic_cast<const T*>(entity.get()); e && typeid(*e) == typeid(T))
                        found.push_back(e);
        return found;
    }
    std::vector<std::string> Messages() const
    {
        std::vector<std::string> texts;
        for (const auto& call : dialogs->Calls())
            texts.push_back(call.Text);
        return texts;
    }
    // Converts into a fresh fake drawing.
    TDxfFakeDrawing Convert(TDXFObject& dxf, bool perLayer = false, bool withPoints = true,
                            TVertZero zero = vzBottom)
    {
        TDxfFakeDrawing drawing;
        drawing.VZero = zero;
        DXFObjectToDrawing(dxf, drawing, perLayer, withPoints);
        return drawing;
    }

    TScriptedDialogs* dialogs = nullptr;
    // Has to stay below dialogs: members are initialised in order of declaration, and this
    // initialiser fills the pointer that the line above first sets to null.
    TDialogsOverride inForce{std::unique_ptr<TDialogs>(dialogs = new TScriptedDialogs)};
};

} // namespace orvane::test
