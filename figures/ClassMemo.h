#pragma once
// An answer that depends on a figure's class alone, found once per class:
// a large drawing or selection holds a few classes many times over, and
// asking again (a dynamic_cast, or type_info's ==, which may compare the
// names) for every figure costs more than the work the answer serves.

#include "figures/Figure.h"

#include <initializer_list>
#include <typeinfo>
#include <utility>
#include <vector>

namespace orvane {

template <typename T>
class TClassMemo {
public:
    // The answer for the figure's class: Ask(figure) the first time.
    template <typename Ask>
    T Of(const TFigure& figure, Ask ask)
    {
        const std::type_info& type = typeid(figure);
        // The class's own type object first; a copy of it from another
        // library is matched by ==, once.
        for (const auto& [known, answer] : known_)
            if (known == &type)
                return answer;
        for (const auto& [known, answer] : known_)
            if (*known == type) {
                const T same = answer;
                known_.emplace_back(&type, same);
                return same;
            }
        const T answer = ask(figure);
        known_.emplace_back(&type, answer);
        return answer;
    }

private:
    std::vector<std::pair<const std::type_info*, T>> known_;
};

// Which of the classes is the figure's own (1 for the first), 0 for none
// (a class derived from one of them is none of them). Type names are
// compared as addresses first (one string in the process), whole only after.
inline int ExactClassNumber(const TFigure& figure, std::initializer_list<const std::type_info*> classes)
{
    const std::type_info& type = typeid(figure);
    const char* name = type.name();
    int number = 1;
    for (const std::type_info* one : classes) {
        if (name == one->name())
            return number;
        ++number;
    }
    number = 1;
    for (const std::type_info* one : classes) {
        if (type == *one)
            return number;
        ++number;
    }
    return 0;
}

} // namespace orvane
