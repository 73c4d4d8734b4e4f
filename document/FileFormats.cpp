/*
 * Keeps one process-wide list of file formats, searched from front to back by extension.
 * Registering stores the extension in lower case and each look-up lowers its own key, so ".DXF"
 * finds the entry kept as ".dxf". Look-ups hand out a pointer or reference into the list itself,
 * which a later registration or removal can invalidate.
 */
#include "document/FileFormats.h"

#include <algorithm>
#include <cctype>

namespace orvane {

namespace {

std::vector<TFileFormat>& table()
{
    static std::vector<TFileFormat> formats;
    return formats;
}

std::string lowerCase(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return text;
}

std::vector<TFileFormat>::iterator find(const std::string& extension)
{
    const std::string key = lowerCase(extension);
    return std::find_if(table().begin(), table().end(),
                        [&](const TFileFormat& format) { return format.Extension == key; });
}

} // namespace

std::optional<TFileFormat> RegisterFileFormat(TFileFormat format)
{
    format.Extension = lowerCase(format.Extension);
    auto at = find(format.Extension);
    if (at == table().end()) {
        table().push_back(std::move(format));
        return std::nullopt;
    }
    // Replacing the entry where it stands keeps its position, so the order FileFormats gives does
    // not change.
    std::optional<TFileFormat> previous = std::move(*at);
    *at = std::move(format);
    return previous;
}

std::optional<TFileFormat> UnregisterFileFormat(const std::string& extension)
{
    auto at = find(extension);
    if (at == table().end())
        return std::nullopt;
    std::optional<TFileFormat> previous = std::move(*at);
    table().erase(at);
    return previous;
}

const TFileFormat* FindFileFormat(const std::string& extension)
{
    auto at = find(extension);
    return at == table().end() ? nullptr : &*at;
}

const std::vector<TFileFormat>& FileFormats()
{
    return table();
}

} // namespace orvane
