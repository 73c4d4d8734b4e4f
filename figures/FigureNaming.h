#pragma once
// A figure is named after its class as it is built, by the base constructor
// (which sees only the base class) and then by its maker (MakeDefaultName,
// after the class). A maker that names the figure right after building it
// says so with a TNamedByMaker while it builds: the base constructor then
// leaves the name to it. Only the first figure built while the guard lives
// takes the word (the figure the maker asked for: its base is built first);
// any figure that one builds is named as usual.

#include "figures/Figure.h"

#include <memory>
#include <utility>

namespace orvane {

class TNamedByMaker {
public:
    TNamedByMaker();
    ~TNamedByMaker();
    TNamedByMaker(const TNamedByMaker&) = delete;
    TNamedByMaker& operator=(const TNamedByMaker&) = delete;
    // Whether the figure now being built is named by its maker; asked by
    // the base constructor, which takes the word.
    static bool Take();
};

// A reader about to fill a figure from its record says so while the
// figure's defaults are set and its record read: InitDefaults then draws no
// id, and the record's reader draws one only when the record gives none.
class TIdFromRecord {
public:
    explicit TIdFromRecord(const TFigure* figure);
    ~TIdFromRecord();
    TIdFromRecord(const TIdFromRecord&) = delete;
    TIdFromRecord& operator=(const TIdFromRecord&) = delete;
    // Whether Figure's id is left to the record now being read.
    static bool Awaits(const TFigure* figure);

private:
    const TFigure* previous_;
};

// TFigure::New, the base constructor leaving the name to it.
template <typename T, typename... Args>
std::unique_ptr<T> NewNamedByMaker(Args&&... args)
{
    const TNamedByMaker named;
    return TFigure::New<T>(std::forward<Args>(args)...);
}

} // namespace orvane
