// The typed command line: "LINE 10 10 50 40", "CIRCLE 5 5 >2", "ROT 45" ...
// One keyword, then parameters separated by single blanks or commas. Odd
// parameters are X coordinates, even ones Y, whatever the command does with
// them; each moves the current point (LastX, LastY). A parameter starting
// with ">" or "<" switches the rest of the text to values added to or taken
// from the current point. Lengths are centimetres (MetricMode not 0) or
// millimetres, divided by the map scale while RealScale is on; angles are
// degrees (AngularMode 1) or radians. "IMPORT name" imports a DXF file or
// another drawing, by the name's extension.
//
// The text comes from the user, from hosts and from macros: anything that
// is not a number reads as 0, and nothing in it may crash or hang.

#include "drawing/Quarvel.h"

#include "drawing/Guard.h"
#include "platform/Dialogs.h"
#include "platform/Strings.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <vector>

namespace orvane {

namespace {

constexpr const char* SUnknownCommand = "Unknown Command";
constexpr const char* SWrongParamCount = "Wrong Parameter count for the command";
constexpr const char* SInvalidParameter = "Invalid parameter";

void showMessage(const char* text)
{
    Dialogs().MessageBox(text, "Error", MB_OK | MB_ICONERROR);
}

std::string upper(std::string text)
{
    for (char& c : text)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A number in the user's notation; failing that, with every "." turned into
// ","; false when neither reads. Only finite numbers count.
bool readNumber(const std::string& text, double& value)
{
    if (text.empty())
        return false;
    const double nan = std::numeric_limits<double>::quiet_NaN();
    double v = StrToFloatDefault(text, nan);
    if (std::isnan(v)) {
        std::string retry = text;
        std::replace(retry.begin(), retry.end(), '.', ',');
        v = StrToFloatDefault(retry, nan);
    }
    if (!std::isfinite(v))
        return false;
    value = v;
    return true;
}

// A whole decimal number that fits an int (optional sign); false otherwise.
bool readInteger(const std::string& text, int& value)
{
    if (text.empty())
        return false;
    const char* first = text.data();
    const char* last = text.data() + text.size();
    if (*first == '+')
        ++first;
    int v = 0;
    const auto [ptr, ec] = std::from_chars(first, last, v);
    if (ec != std::errc() || ptr != last)
        return false;
    value = v;
    return true;
}

} // namespace

void TQuarvel::ExecuteVerbalCommand(const std::string& command)
{
    if (command.empty())
        return;
    Guarded([&] { runVerbalCommand(command); });
    Guarded([&] { Refresh(); });
}

void TQuarvel::runVerbalCommand(const std::string& text)
{
    // "IMPORT name": the rest of the text is one file name, blanks and
    // commas included (in double quotes or not), imported as File > Import
    // does; it is no coordinate and leaves the current point alone.
    const size_t blank = text.find(' ');
    if (upper(text.substr(0, blank)) == "IMPORT") {
        std::string name = blank == std::string::npos ? std::string() : text.substr(blank + 1);
        const size_t first = name.find_first_not_of(' ');
        const size_t last = name.find_last_not_of(' ');
        name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
        if (name.size() >= 2 && name.front() == '"' && name.back() == '"')
            name = name.substr(1, name.size() - 2);
        if (name.empty())
            return showMessage(SWrongParamCount);
        ImportFile(name);
        return;
    }
    TStringArray items;
    const int count = SplitCommand(text, items);
    if (count < 0 || items.empty())
        return;
    const std::string keyword = upper(items[0]);
    // The parameters without their sign characters, and what each gave.
    std::vector<std::string> params(items.begin() + 1, items.end());
    std::vector<double> values(params.size(), 0.0);

    const double previousX = LastX, previousY = LastY;
    int mode = 0; // 0 absolute, 1 added, -1 taken away
    for (size_t i = 0; i < params.size(); ++i) {
        std::string& p = params[i];
        if (!p.empty() && (p[0] == '>' || p[0] == '<')) {
            mode = p[0] == '>' ? 1 : -1;
            p.erase(0, 1);
        }
        double v = 0;
        if (!readNumber(p, v))
            v = 0;
        // Parameter 1, 3, 5 ... is an X, 2, 4, 6 ... a Y.
        double& last = (i % 2 == 0) ? LastX : LastY;
        if (mode == 0)
            last = v;
        else
            last += mode * v;
        values[i] = last;
    }

    const auto length = [this](double v) {
        if (RealScale)
            v /= std::max(1, MapScale());
        if (MetricMode != 0)
            v *= 10;
        return v;
    };
    const auto angle = [this](double v) {
        return AngularMode == 1 ? v * 0.017453292519943295769 : v;
    };
    // An angle parameter read again from its own text: not relative.
    const auto angleParam = [&](size_t i, double fallback) {
        double v = 0;
        if (readNumber(params[i], v))
            return v;
        showMessage(SInvalidParameter);
        return fallback;
    };
    const auto is = [&](const char* a, const char* b = nullptr) { return keyword == a || (b && keyword == b); };
    const int layer = ActiveLayer();
    // New figures take the drawing's style.
    TFigureMaking making = Model().MakingOn(layer);

    if (is("LINE")) {
        if (count == 4) {
            Model().Line(making, DoublePoint(length(values[0]), length(values[1])),
                         DoublePoint(length(values[2]), length(values[3])), true);
        } else if (count == 2) {
            Model().Line(making, DoublePoint(length(previousX), length(previousY)),
                         DoublePoint(length(values[0]), length(values[1])), true);
        } else {
            showMessage(SWrongParamCount);
        }
    } else if (is("RECTANGLE", "RECT")) {
        if (count != 4)
            return showMessage(SWrongParamCount);
        Model().Rectangle(making, DoublePoint(length(values[0]), length(values[1])),
                          DoublePoint(length(values[2]), length(values[3])), true);
    } else if (is("POLYLINE", "POLYGON")) {
        if (count == 1)
            return showMessage(SWrongParamCount);
        // Pairs; an unpaired last value is left out.
        TDoublePointArr points(size_t(count / 2));
        for (size_t i = 0; i < points.size(); ++i)
            points[i] = DoublePoint(length(values[2 * i]), length(values[2 * i + 1]));
        making.Options.PLineClosed = is("POLYGON");
        Model().AddPolylineFigure(making, points, true);
    } else if (is("CIRCLE", "CIRC")) {
        if (count != 3)
            return showMessage(SWrongParamCount);
        Model().AddCircleFigure(making, DoublePoint(length(values[0]), length(values[1])), length(values[2]),
                                true);
    } else if (is("ELLIPSE", "ELP")) {
        if (count != 4)
            return showMessage(SWrongParamCount);
        Model().Ellipse(making, DoublePoint(length(values[0]), length(values[1])), length(values[2]),
                        length(values[3]), 0, true);
    } else if (is("ARC")) {
        if (count != 4 && count != 5)
            return showMessage(SWrongParamCount);
        double start = 0, finish = 0;
        if (count == 4) {
            finish = angleParam(3, 0);
        } else {
            start = angleParam(3, 0);
            finish = angleParam(4, 0);
        }
        making.Style.ArcStyle = asOpen;
        Model().Arc(making, DoublePoint(length(values[0]), length(values[1])), length(values[2]),
                    angle(start), angle(finish), true);
    } else if (is("ROTATE", "ROT")) {
        if (count != 1)
            return showMessage(SWrongParamCount);
        double a = angleParam(0, values[0]);
        // Whole degrees; radians are taken as typed.
        if (AngularMode == 1)
            a = std::nearbyint(a);
        TDoubleRect r;
        GetSelectionRect(r);
        RotateSelection(DoublePoint((r.Left + r.Right) / 2, (r.Top + r.Bottom) / 2), angle(a));
    } else if (is("MOVE")) {
        if (count != 2)
            return showMessage(SWrongParamCount);
        MoveSelection(length(values[0]), length(values[1]));
    } else if (is("SELECTALL", "SALL")) {
        if (count != 0)
            return showMessage(SWrongParamCount);
        SelectAll(layer);
    } else if (is("SETMM", "MM")) {
        MetricMode = 0;
    } else if (is("SETCM", "CM")) {
        MetricMode = 1;
    } else if (is("SETDEG", "DEG")) {
        AngularMode = 1;
    } else if (is("SETRAD", "RAD")) {
        AngularMode = 0;
    } else if (is("PAGESCALE", "PSC")) {
        RealScale = false;
    } else if (is("REALSCALE", "RSC")) {
        if (count == 0) {
            RealScale = true;
        } else if (count == 1) {
            int scale = 0;
            if (!readInteger(params[0], scale))
                return showMessage(SInvalidParameter);
            RealScale = true;
            SetMapScale(scale);
        } else {
            showMessage(SWrongParamCount);
        }
    } else {
        showMessage(SUnknownCommand);
    }
}

} // namespace orvane
