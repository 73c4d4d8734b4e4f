// Feeds arbitrary bytes to the tagged property readers. Only ETaggedStreamError
// may come out; every record that reads back is written again and must read
// back the same. Blocks are read as nested records, a few levels deep.

#include "geometry/TaggedStream.h"
#include "tests/support/WrappedStream.h"

#include <cstdlib>
#include <cstring>
#include <vector>

using namespace orvane;
using orvane::test::WrappedStream;

namespace {

void check(bool ok)
{
    if (!ok)
        std::abort();
}

void writeBack(TStream& out, const TTaggedProperty& p)
{
    switch (p.Kind) {
    case TTagKind::tkBlock: WriteTaggedBlock(p.Tag, out, p.Block.data(), static_cast<int64_t>(p.Block.size())); break;
    case TTagKind::tkString: WriteTaggedString(p.Tag, out, p.Text); break;
    default: WriteTaggedData(p.Tag, out, p.Data(), p.Size()); break;
    }
}

// Reads a whole record; returns whether it read cleanly.
bool readRecord(TStream& in, int depth, std::vector<TTaggedProperty>* props)
{
    try {
        ReadTaggedProperties(in, [&](const TTaggedProperty& p) {
            check(in.Position() <= in.Size());
            if (props)
                props->push_back(p);
            if (p.Kind == TTagKind::tkBlock && depth < 4) {
                TMemoryStream nested(p.Block);
                readRecord(nested, depth + 1, nullptr);
            }
        });
        check(in.AtEnd());
        return true;
    } catch (const ETaggedStreamError&) {
        return false;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::span<const uint8_t> bytes(data, size);

    TMemoryStream memory(bytes);
    std::vector<TTaggedProperty> props;
    const bool clean = readRecord(memory, 0, &props);

    // The general stream path reads the same.
    WrappedStream wrapped(bytes);
    std::vector<TTaggedProperty> again;
    check(readRecord(wrapped, 0, &again) == clean);
    check(again.size() == props.size());

    if (clean) {
        // What read back writes back byte for byte (strings have no zero inside).
        TMemoryStream out;
        for (const auto& p : props)
            writeBack(out, p);
        check(out.Size() == static_cast<int64_t>(size));
        check(size == 0 || std::memcmp(out.Memory(), data, size) == 0);
    }

    // Section readers: a marker-bounded section and the checked counts.
    TMemoryStream section(bytes);
    try {
        ReadTaggedPropertiesToMarker(section, "BaseEnd", [](const TTaggedProperty&) {});
        check(section.Position() <= section.Size());
    } catch (const ETaggedStreamError&) {
    }
    TMemoryStream counts(bytes);
    try {
        int32_t n = ReadItemCount(counts, 16);
        check(n >= 0 && static_cast<int64_t>(n) * 16 <= counts.Remaining());
        int32_t len = ReadBlockLength(counts);
        check(len >= 0 && len <= counts.Remaining());
    } catch (const ETaggedStreamError&) {
    }
    return 0;
}
