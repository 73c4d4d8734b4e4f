#pragma once
// Loading small DXF texts and fixture files into a converter for the tests.

#include "platform/Stream.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Picture.h"
#include "tests/support/Fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace orvane::cad {

inline std::string Section(const std::string& name, const std::string& body)
{
    return "0\nSECTION\n2\n" + name + "\n" + body + "0\nENDSEC\n";
}

inline std::string Table(const std::string& name, const std::string& body)
{
    return "0\nTABLE\n2\n" + name + "\n" + body + "0\nENDTAB\n";
}

// Loads Text (with an EOF record after it) into a new converter.
inline TConverterRef LoadDxf(const std::string& text, bool addEof = true)
{
    TConverterRef c(new TConverter);
    c->Text = addEof ? text + "0\nEOF\n" : text;
    c->Load();
    return c;
}

inline std::string ReadFixture(const std::string& name)
{
    std::ifstream in(test::Fixture("cad/") + name, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline TConverterRef LoadFixture(const std::string& name)
{
    const std::string text = ReadFixture(name);
    if (text.empty())
        throw std::runtime_error("missing fixture " + name);
    return LoadDxf(text, false);
}

// Entity Index of the ENTITIES section as a T (a test failure when it is none).
template <typename T>
T* EntityAs(TConverter& c, int index)
{
    auto* e = dynamic_cast<T*>(c.Entity(index));
    EXPECT_NE(e, nullptr) << "entity " << index;
    return e;
}

// Loads the bytes of a drawing file into Picture.
inline void LoadPictureBytes(TImage& picture, const std::string& bytes)
{
    TMemoryStream stream(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
    picture.LoadFromStream(stream);
}

} // namespace orvane::cad
