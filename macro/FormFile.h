#pragma once
// Form files: the class library's binary component stream ("TPF0": one
// root component, its properties and its children) behind a resource
// header (byte FF, 16-bit type 10, a zero-terminated name, 16-bit flags,
// 32-bit size). The reader takes outside bytes: every length and count is
// checked against what is left, nesting and the number of components are
// bounded, and damage is an EFormFileError naming what is wrong; nothing is
// built from a file until all of it has been read.

#include "macro/Components.h"

#include <cstdint>
#include <string>
#include <vector>

namespace orvane {

class EFormFileError : public EClassError {
public:
    using EClassError::EClassError;
};

// Value types of the stream.
enum TFormValueType : uint8_t {
    vaNull, vaList, vaInt8, vaInt16, vaInt32, vaExtended, vaString, vaIdent, vaFalse, vaTrue, vaBinary, vaSet,
    vaLString, vaNil, vaCollection, vaSingle, vaCurrency, vaDate, vaWString, vaInt64, vaUTF8String, vaDouble,
};

struct TFormValue {
    TFormValueType Type = vaNull;
    int64_t Int = 0;   // the integer types, true/false, and a collection's order value
    double Real = 0;   // the real types (currency in units), dates
    std::string Text;  // strings (UTF-8), identifiers, binary bytes
    std::vector<TFormValue> List;           // list items, set members (as identifiers)
    struct TItem;
    std::vector<TItem> Items;               // collection items
};

struct TFormProperty {
    std::string Name; // dotted for sub-objects: "Font.Size"
    TFormValue Value;
};

struct TFormValue::TItem {
    std::vector<TFormProperty> Properties;
};

struct TFormNode {
    std::string ClassName;
    std::string Name;
    uint8_t Flags = 0; // inherited 1, child position 2, inline 4
    std::vector<TFormProperty> Properties;
    std::vector<TFormNode> Children;
};

// Bounds the reader keeps.
constexpr int32_t MaxFormNesting = 32;      // components inside components
constexpr int32_t MaxFormValueNesting = 32; // lists and collections inside each other
constexpr int32_t MaxFormComponents = 10000;
constexpr int64_t MaxFormFileSize = 16 << 20;

// The component stream, starting at its "TPF0" signature.
TFormNode ReadComponentStream(const uint8_t* data, size_t size);
// A form file: the resource header, then the component stream.
TFormNode ReadFormResource(const uint8_t* data, size_t size);
TFormNode ReadFormFile(const std::string& fileName);

// The value as an integer: integer types, booleans, and identifiers that
// name a registered constant or a system colour. False when it is none.
bool FormValueToInt(const TFormValue& value, int64_t& result);

// Writes a component stream and its resource header, for tests and
// benchmarks that need form files.
class TFormWriter {
public:
    TFormWriter();
    void BeginComponent(const std::string& className, const std::string& name);
    void EndProperties(); // the empty name that ends a property list
    void EndComponent();  // the empty name that ends the children
    void Property(const std::string& name) { ShortString(name); }
    void Int(int64_t v);
    void String(const std::string& v);
    void Ident(const std::string& v);
    void Bool(bool v);
    void Double(double v);   // written as extended
    void Set(const std::vector<std::string>& members);
    void Strings(const std::vector<std::string>& lines); // a list of strings
    void WString(const std::u16string& v);
    void Binary(const std::string& bytes);
    void Raw(const std::string& bytes) { out_ += bytes; }
    void Byte(uint8_t b) { out_.push_back(char(b)); }
    void ShortString(const std::string& s);
    // The stream alone, or behind a resource header.
    const std::string& Stream() const { return out_; }
    std::string Resource(const std::string& name = "TFORM1") const;

private:
    void Le(uint64_t v, int bytes);
    std::string out_;
};

} // namespace orvane
