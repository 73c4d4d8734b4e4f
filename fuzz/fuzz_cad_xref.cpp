// Any bytes as a drawing that another drawing refers to: the host drawing
// (fixed) has an external-reference block naming "ref.dxf" beside it and
// inserts it twice; the input is that file. It may refer back to the host,
// to itself or to files that are not there. The load ends with the tree or
// with the DXF read error, and the host is then walked in both spaces
// without a crash or an endless chain.

#include "fuzz/CadWalk.h"
#include "fuzz/ScratchFile.h"
#include "plugins/cadimport/Converter.h"
#include "plugins/cadimport/Xref.h"

#include <cstdlib>
#include <string>

using namespace orvane::cad;
using namespace orvane::cad::fuzz;

namespace {

std::string Section(const std::string& name, const std::string& body)
{
    return "0\nSECTION\n2\n" + name + "\n" + body + "0\nENDSEC\n";
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    orvane::fuzz::WriteScratchFile("ref.dxf", data, size);
    const std::string host = orvane::fuzz::ScratchFolder() + "/host.dxf";
    const std::string text =
        Section("BLOCKS", "0\nBLOCK\n2\nREF\n70\n4\n1\nref.dxf\n10\n0\n20\n0\n0\nENDBLK\n")
        + Section("ENTITIES", "0\nINSERT\n2\nREF\n10\n5\n20\n6\n0\nINSERT\n2\nREF\n10\n-1\n20\n2\n41\n2\n50\n30\n")
        + "0\nEOF\n";
    orvane::fuzz::WriteScratchFile("host.dxf", reinterpret_cast<const uint8_t*>(text.data()), text.size());
    TConverterRef c(new TConverter);
    c->FileName = host;
    c->Text = text;
    // The nested read's error passes on; what was read stays usable.
    LoadAsFarAsItGoes(*c);
    WalkBothSpaces(*c);
    return 0;
}
