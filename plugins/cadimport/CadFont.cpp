/*
 * Turns a font's stored settings into the values a canvas draws with. The setters keep angles
 * below a whole turn and at most one of the upward and downward styles. GetLogFont derives width,
 * angles and weight from the style bits, then lets nonzero explicit values replace them.
 * CanvasFont maps that description onto the canvas type, and both work afresh on each call, with
 * nothing cached.
 */
#include "plugins/cadimport/CadFont.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>

#include <cstdlib>

namespace orvane::cad {

namespace {

// The remainder lies within -3599..3599, so narrowing to 16 bits loses nothing: -3700 becomes
// -100.
int16_t NormalizeAngle(int value)
{
    // Whole turns go; the sign stays.
    return int16_t(value % 3600);
}

} // namespace

int CondensedWidth(const std::string& face, int height)
{
    // Qt needs its GUI application object before font metrics can be used.
    if (!QGuiApplication::instance())
        return 0;
    QFont font(QString::fromStdString(face));
    // Only the ratio of width to height counts; a large size keeps the integer metrics from
    // coarsening it.
    font.setPixelSize(100);
    const QFontMetrics metrics(font);
    const int w = metrics.averageCharWidth();
    const int h = metrics.height();
    if (h <= 0 || w <= 0)
        return 0;
    // Widening first lets even the lowest int be negated. Adding half the divisor rounds to
    // nearest: height 100, w 50 and h 115 give 10172 / 345 = 29.
    const long long absHeight = std::llabs((long long)height);
    return int((absHeight * w * 2 + (3LL * h) / 2) / (3LL * h));
}

void TExtFont::SetStyle(TFontStyles value)
{
    const TFontStyles up = FontStyle(fmUpward), down = FontStyle(fmDownward);
    // The stored style never holds both bits, so the one already there is the old one and gives
    // way.
    if ((value & up) && (value & down)) {
        if (style_ & up)
            value &= TFontStyles(~up);
        else if (style_ & down)
            value &= TFontStyles(~down);
        else
            value &= TFontStyles(~(up | down));
    }
    style_ = value;
}

void TExtFont::SetEscapement(int value)
{
    const int16_t v = NormalizeAngle(value);
    // Compare before escapement_ changes, or a linked orientation would no longer be recognised.
    if (escapement_ == orientation_)
        orientation_ = v;
    escapement_ = v;
}

void TExtFont::SetOrientation(int value)
{
    orientation_ = NormalizeAngle(value);
}

TLogFont TExtFont::GetLogFont() const
{
    TLogFont lf;
    lf.Height = Height;
    // An explicit width takes the place of the condensed one.
    if (width_ == 0 && HasFontStyle(style_, fmCondensed))
        lf.Width = CondensedWidth(name_, Height);
    if (HasFontStyle(style_, fmUpward))
        lf.Escapement = lf.Orientation = 900;
    else if (HasFontStyle(style_, fmDownward))
        lf.Escapement = lf.Orientation = 2700;
    lf.Weight = HasFontStyle(style_, fmBold) ? 700 : 400;
    lf.Italic = HasFontStyle(style_, fmItalic);
    lf.Underline = HasFontStyle(style_, fmUnderline);
    lf.StrikeOut = HasFontStyle(style_, fmStrikeOut);
    lf.CharSet = Charset;
    lf.PitchAndFamily = Pitch == fpVariable ? 2 : Pitch == fpFixed ? 1 : 0;
    lf.FaceName = name_;
    if (width_ != 0)
        lf.Width = width_;
    if (weight_ != 0)
        lf.Weight = weight_;
    // Stored angles may be negative, while the description wants 0..3599: -100 becomes 3500.
    if (escapement_ != 0)
        lf.Escapement = escapement_ < 0 ? escapement_ + 3600 : escapement_;
    if (orientation_ != 0)
        lf.Orientation = orientation_ < 0 ? orientation_ + 3600 : orientation_;
    return lf;
}

TFont TExtFont::CanvasFont() const
{
    const TLogFont lf = GetLogFont();
    TFont f;
    f.Name = lf.FaceName;
    f.Height = lf.Height;
    f.Width = lf.Width;
    f.Escapement = lf.Escapement;
    f.Orientation = lf.Orientation;
    f.Charset = lf.CharSet;
    f.Color = Color;
    uint8_t style = 0;
    // The canvas knows bold or not: semibold and heavier draw bold.
    if (lf.Weight >= 600)
        style |= fsBold;
    if (lf.Italic)
        style |= fsItalic;
    if (lf.Underline)
        style |= fsUnderline;
    if (lf.StrikeOut)
        style |= fsStrikeOut;
    f.Style = style;
    return f;
}

} // namespace orvane::cad
