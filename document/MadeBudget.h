#pragma once
// What one command that makes figures (InterBreak, the knife, the arrays,
// offset copies) has made so far, against what a command may make
// (TDrawingModel::MaxMadeFigures and MaxMadeNodes), and the message of a
// command that stops there.

#include "document/DrawingModel.h"

#include <cstdint>
#include <string>

namespace orvane {

class TMadeBudget {
public:
    // Command is the name the user knows the command by.
    explicit TMadeBudget(std::string command) : command_(std::move(command)) {}

    // Counts Count figures like Figure, each with the figures it owns (a
    // group's members, dimension children) and all their points. True while
    // what was counted stays within the budget.
    bool Take(TFigure& figure, uint64_t count = 1);
    bool Holds() const;
    // Tells the user, through the drawing's message box, that the command
    // stopped and changed nothing.
    void Refuse() const;

private:
    std::string command_;
    uint64_t figures_ = 0;
    uint64_t nodes_ = 0;
};

} // namespace orvane
