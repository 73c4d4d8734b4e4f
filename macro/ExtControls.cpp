// Shapes, paint boxes, images, bevels, panels, radio groups, notebooks,
// headers, page controls and timers.
#include "macro/ControlClasses.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QHeaderView>
#include <QPainter>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimer>

namespace orvane {

namespace {

QString Q(const std::string& s) { return QString::fromStdString(s); }

// Returns the fallback when ColorToRgb refuses the value. QColor::fromRgb ignores any alpha bits,
// so a converted color is opaque.
QColor ColorOf(int32_t color, QColor fallback)
{
    uint32_t rgb = 0;
    return ColorToRgb(color, rgb) ? QColor::fromRgb(rgb) : fallback;
}

// The cast is unchecked: it holds only for a control whose constructor handed a TPaintedWidget to
// its base, as the shape, paint box, image, bevel and panel do.
TPaintedWidget* Painted(QWidget* w) { return static_cast<TPaintedWidget*>(w); }

} // namespace

// The control draws through the Paint callback its constructor sets, so no control needs a widget
// subclass of its own. The painter lives for this one event and must not be kept.
void TPaintedWidget::paintEvent(QPaintEvent*)
{
    if (!Paint)
        return;
    QPainter p(this);
    Paint(p);
}

// ---- shape ---------------------------------------------------------------------------------

TShape::TShape(TComponent* owner) : TGraphicControl(owner, new TPaintedWidget(NewWidgetParent()))
{
    SetBounds(0, 0, 65, 65);
    // Pen and brush report their own changes, so setting a property on either of them reaches
    // StyleChanged without going through the shape.
    pen_.OnChange = [this] { StyleChanged(); };
    brush_.OnChange = [this] { StyleChanged(); };
    Painted(Widget())->Paint = [this](QPainter& p) { Draw(p); };
}

// Any value is taken: Draw gives a number it has no case for the plain rectangle.
void TShape::SetShape(uint8_t s)
{
    shape_ = s;
    StyleChanged();
}

void TShape::Draw(QPainter& p)
{
    p.setRenderHint(QPainter::Antialiasing);
    // A width of 0 stands for no outline here: pen style 5 gives it, and other styles get at least
    // 1, so a pen width of 0 still draws a line.
    const int w = pen_.Style == 5 ? 0 : std::max(pen_.Width, 1);
    p.setPen(w ? QPen(ColorOf(pen_.Color, Qt::black), w) : QPen(Qt::NoPen));
    p.setBrush(brush_.Style == 1 ? QBrush(Qt::NoBrush) : QBrush(ColorOf(brush_.Color, Qt::white)));
    // A stroke is centered on its path, so the rectangle moves in by half the pen width to keep
    // the outline inside the widget. A 65 by 65 shape with a pen of 3 gets a 62 by 62 rectangle
    // starting at 1.5.
    QRectF r = QRectF(Widget()->rect()).adjusted(w / 2.0, w / 2.0, -w / 2.0, -w / 2.0);
    // These kinds use the largest centered square: 100 by 60 becomes 60 by 60, moved 20 to the
    // right.
    if (shape_ == 1 || shape_ == 3 || shape_ == 5) { // square, round square, circle
        const double side = std::min(r.width(), r.height());
        r = QRectF(r.center().x() - side / 2, r.center().y() - side / 2, side, side);
    }
    // Taken after the squaring, so the radius follows the figure drawn: a side of 60 gives 15.
    const double corner = std::min(r.width(), r.height()) / 4;
    switch (shape_) {
    case 2:
    case 3: p.drawRoundedRect(r, corner, corner); break;
    case 4:
    case 5: p.drawEllipse(r); break;
    default: p.drawRect(r); break;
    }
}

// ---- paint box and image -------------------------------------------------------------------

TPaintBox::TPaintBox(TComponent* owner) : TGraphicControl(owner, new TPaintedWidget(NewWidgetParent()))
{
    SetBounds(0, 0, 105, 105);
    Publish("OnPaint", "TNotifyEvent");
    // The box paints nothing itself: its content is whatever the OnPaint handler draws, and it has
    // to be drawn again at each paint event.
    Painted(Widget())->Paint = [this](QPainter&) { Fire("OnPaint", this); };
}

TImage::TImage(TComponent* owner) : TGraphicControl(owner, new TPaintedWidget(NewWidgetParent()))
{
    SetBounds(0, 0, 105, 105);
    // With AutoSize the control takes the picture's size and keeps its top left corner. An empty
    // picture leaves the size alone, so the control does not collapse to nothing.
    picture_.OnChange = [this] {
        if (AutoSize && !picture_.Image().isNull())
            SetBounds(Left(), Top(), picture_.Image().width(), picture_.Image().height());
        Invalidate();
    };
    // The surface is asked for through a function, not stored, so the canvas follows the picture
    // when its image is replaced.
    canvas_.Surface = [this] { return &picture_.Image(); };
    Painted(Widget())->Paint = [this](QPainter& p) {
        const QImage& image = picture_.Image();
        if (image.isNull())
            return;
        const QRect area = Widget()->rect();
        // Stretch wins over Center and fills the whole widget without keeping the proportions.
        if (Stretch) {
            p.drawImage(area, image);
            return;
        }
        // A 33 by 33 image in a 105 by 105 control lands at 52 - 16 = 36 both ways. An image
        // larger than the control gets a negative offset, so its middle part shows.
        const QPoint at = Center ? area.center() - image.rect().center() : QPoint(0, 0);
        p.drawImage(at, image);
    };
}

// Drawing on an empty picture needs an image first, so a white one of the control's present size
// is made. Each side is at least 1, as a QImage with a zero side is null. A picture that has an
// image is left as it is.
TCanvasObject& TImage::Canvas()
{
    if (picture_.Image().isNull()) {
        QImage blank(std::max(Width(), 1), std::max(Height(), 1), QImage::Format_RGB32);
        blank.fill(Qt::white);
        picture_.SetImage(blank);
    }
    return canvas_;
}

// ---- bevel ---------------------------------------------------------------------------------

TBevel::TBevel(TComponent* owner) : TGraphicControl(owner, new TPaintedWidget(NewWidgetParent()))
{
    SetBounds(0, 0, 50, 50);
    Painted(Widget())->Paint = [this](QPainter& p) {
        const QPalette& pal = Widget()->palette();
        // Style 1 swaps the two colors, which turns every sunken edge below into a raised one.
        const QColor dark = Style == 1 ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
        const QColor light = Style == 1 ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
        const QRect r = Widget()->rect().adjusted(0, 0, -1, -1);
        auto line = [&](QPoint a, QPoint b, const QColor& c) {
            p.setPen(c);
            p.drawLine(a, b);
        };
        switch (Shape) {
        // Cases 2 to 5 draw one edge (top, bottom, left, right) as two adjacent lines, so the edge
        // looks engraved or raised.
        case 2: line(r.topLeft(), r.topRight(), dark); line(r.topLeft() + QPoint(0, 1), r.topRight() + QPoint(0, 1), light); break;
        case 3: line(r.bottomLeft() - QPoint(0, 1), r.bottomRight() - QPoint(0, 1), dark); line(r.bottomLeft(), r.bottomRight(), light); break;
        case 4: line(r.topLeft(), r.bottomLeft(), dark); line(r.topLeft() + QPoint(1, 0), r.bottomLeft() + QPoint(1, 0), light); break;
        case 5: line(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0), dark); line(r.topRight(), r.bottomRight(), light); break;
        // drawRect reaches one pixel past the rectangle's width and height. In a 50 by 50 bevel
        // the dark frame covers pixels 0 to 48 and the light one 1 to 49; the light one comes last
        // and wins where they cross.
        case 1:
            p.setPen(dark);
            p.drawRect(r.adjusted(0, 0, -1, -1));
            p.setPen(light);
            p.drawRect(r.adjusted(1, 1, 0, 0));
            break;
        default:
            line(r.topLeft(), r.topRight(), dark);
            line(r.topLeft(), r.bottomLeft(), dark);
            line(r.bottomLeft(), r.bottomRight(), light);
            line(r.topRight(), r.bottomRight(), light);
            break;
        }
    };
}

// ---- panel ---------------------------------------------------------------------------------

TCustomPanel::TCustomPanel(TComponent* owner) : TCustomControl(owner, new TPaintedWidget(NewWidgetParent()))
{
    SetBounds(0, 0, 185, 41);
    Publish("OnResize", "TNotifyEvent");
    // Qt fills the background before the paint event, so Draw adds only border, bevels and text.
    Widget()->setAutoFillBackground(true);
    Painted(Widget())->Paint = [this](QPainter& p) { Draw(p); };
}

void TCustomPanel::SetText(const std::string& text)
{
    text_ = text;
    Invalidate();
}

// Works from the outside in: border line, outer bevel, gap, inner bevel. Each step shrinks r, and
// the text gets what is left, so the order of the steps is the layout.
void TCustomPanel::Draw(QPainter& p)
{
    const QPalette& pal = Widget()->palette();
    QRect r = Widget()->rect().adjusted(0, 0, -1, -1);
    // Kind 0 draws nothing and takes no room; 2 is raised, with the light color at the top and
    // left; any other kind is sunken.
    auto bevel = [&](uint8_t kind) {
        if (kind == 0)
            return;
        const QColor top = kind == 2 ? pal.color(QPalette::Light) : pal.color(QPalette::Dark);
        const QColor bottom = kind == 2 ? pal.color(QPalette::Dark) : pal.color(QPalette::Light);
        // Each pass draws a ring one pixel thick and moves r inside it, so a BevelWidth of 2 takes
        // 4 off both width and height. The cap of 64 bounds the work per repaint.
        for (uint32_t i = 0; i < std::min<uint32_t>(BevelWidth, 64); ++i) {
            p.setPen(top);
            p.drawLine(r.topLeft(), r.topRight());
            p.drawLine(r.topLeft(), r.bottomLeft());
            p.setPen(bottom);
            p.drawLine(r.bottomLeft(), r.bottomRight());
            p.drawLine(r.topRight(), r.bottomRight());
            r.adjust(1, 1, -1, -1);
        }
    };
    if (BorderStyle == 1) {
        p.setPen(pal.color(QPalette::WindowText));
        p.drawRect(r);
        r.adjust(1, 1, -1, -1);
    }
    bevel(BevelOuter);
    // Capped while still unsigned, so a huge width cannot turn negative as an int and make r grow.
    const int border = int(std::min<uint32_t>(BorderWidth, 1000));
    r.adjust(border, border, -border, -border);
    bevel(BevelInner);
    p.setPen(pal.color(QPalette::WindowText));
    p.setFont(Widget()->font());
    const Qt::Alignment h = Alignment == 0 ? Qt::AlignLeft : Alignment == 1 ? Qt::AlignRight : Qt::AlignHCenter;
    p.drawText(r, int(h | Qt::AlignVCenter), Q(text_));
}

// ---- radio group ---------------------------------------------------------------------------

TCustomRadioGroup::TCustomRadioGroup(TComponent* owner) : TCustomGroupBox(owner), group_(std::make_unique<QButtonGroup>())
{
    items_.Push = [this](const std::vector<std::string>&) { Rebuild(); };
    // idClicked comes from clicks, not from setChecked, so Rebuild and SetItemIndex change the
    // choice without firing OnClick. The id is the item index Rebuild gave the button.
    QObject::connect(group_.get(), &QButtonGroup::idClicked, Widget(), [this](int id) {
        itemIndex_ = id;
        Fire("OnClick", this);
    });
    Publish("OnResize", "TNotifyEvent");
}

TCustomRadioGroup::~TCustomRadioGroup() = default;

// Makes all buttons anew from the item list. The choice is kept by index, not by text: with item 3
// chosen, a list cut to three items leaves none chosen.
void TCustomRadioGroup::Rebuild()
{
    for (QRadioButton* b : buttons_) {
        group_->removeButton(b);
        delete b;
    }
    buttons_.clear();
    for (int32_t i = 0; i < items_.Count(); ++i) {
        auto* b = new QRadioButton(Q(items_.Strings(i)), Widget());
        group_->addButton(b, i);
        // A child added to a parent that is already visible stays hidden until shown.
        b->show();
        buttons_.push_back(b);
    }
    if (itemIndex_ >= int32_t(buttons_.size()))
        itemIndex_ = -1;
    if (itemIndex_ >= 0)
        buttons_[size_t(itemIndex_)]->setChecked(true);
    Arrange();
}

// Fills column by column. The early return for no buttons also keeps rows from being 0, which the
// placing below divides by.
void TCustomRadioGroup::Arrange()
{
    if (buttons_.empty() || !Widget())
        return;
    const int columns = std::clamp(columns_, 1, 16);
    // Rounds up: 7 buttons in 3 columns need (7 + 2) / 3 = 3 rows, and button 4 goes to column 1,
    // row 1.
    const int rows = (int(buttons_.size()) + columns - 1) / columns;
    const QRect area = Widget()->contentsRect().adjusted(8, 18, -8, -4);
    const int w = std::max(area.width() / columns, 1);
    const int h = std::max(area.height() / std::max(rows, 1), 1);
    for (size_t i = 0; i < buttons_.size(); ++i)
        buttons_[i]->setGeometry(area.left() + int(i) / rows * w, area.top() + int(i) % rows * h, w, h);
}

// An index outside the list means no choice and is stored as -1.
void TCustomRadioGroup::SetItemIndex(int32_t index)
{
    if (index < 0 || index >= int32_t(buttons_.size())) {
        itemIndex_ = -1;
        // An exclusive group does not let its checked button be unchecked, so exclusiveness is off
        // while all are cleared.
        group_->setExclusive(false);
        for (QRadioButton* b : buttons_)
            b->setChecked(false);
        group_->setExclusive(true);
        return;
    }
    itemIndex_ = index;
    buttons_[size_t(index)]->setChecked(true);
}

void TCustomRadioGroup::SetColumns(int32_t n)
{
    columns_ = std::clamp(n, 1, 16);
    Arrange();
}

// ---- notebook, pages, header, page control -------------------------------------------------

TPage::TPage(TComponent* owner) : TCustomControl(owner, new QWidget(NewWidgetParent()))
{
    SetBounds(0, 0, 185, 105);
}

TNotebook::TNotebook(TComponent* owner) : TCustomControl(owner, new QStackedWidget(NewWidgetParent()))
{
    SetBounds(0, 0, 150, 150);
    // Set before the first Add, so that Rebuild is in place when the list gets its first page.
    pages_.Push = [this](const std::vector<std::string>&) { Rebuild(); };
    pages_.Add("Default");
    Publish("OnPageChanged", "TNotifyEvent");
}

QStackedWidget* TNotebook::Stack() const { return static_cast<QStackedWidget*>(Widget()); }

// The answer changes with the page shown, so it must not be kept across a page change.
QWidget* TNotebook::Container() const
{
    return Stack() ? Stack()->currentWidget() : nullptr;
}

// Matches only the number of page widgets to the list, adding and removing at the end; the
// remaining widgets keep their contents. With page 3 of four shown, a list cut to two shows min(3,
// 1) = 1.
void TNotebook::Rebuild()
{
    QStackedWidget* stack = Stack();
    if (!stack)
        return;
    // Read before the removals, which can change the current index; an empty stack gives -1,
    // raised to 0.
    const int keep = std::max(stack->currentIndex(), 0);
    while (stack->count() > pages_.Count()) {
        QWidget* last = stack->widget(stack->count() - 1);
        // removeWidget only takes the page out of the stack and does not free it, hence the
        // delete.
        stack->removeWidget(last);
        delete last;
    }
    while (stack->count() < pages_.Count())
        stack->addWidget(new QWidget);
    if (stack->count() > 0)
        stack->setCurrentIndex(std::min(keep, stack->count() - 1));
}

std::string TNotebook::ActivePage() const
{
    const int32_t i = PageIndex();
    return i >= 0 && i < pages_.Count() ? pages_.Strings(i) : std::string();
}

// An unknown name changes nothing and fires nothing.
void TNotebook::SetActivePage(const std::string& name)
{
    const int32_t i = pages_.IndexOf(name);
    if (i >= 0)
        SetPageIndex(i);
}

int32_t TNotebook::PageIndex() const { return Stack() ? Stack()->currentIndex() : -1; }

// Fires also when the index is the page already shown; an index out of range is ignored. Rebuild
// sets the stack directly and so stays silent.
void TNotebook::SetPageIndex(int32_t index)
{
    if (Stack() && index >= 0 && index < Stack()->count()) {
        Stack()->setCurrentIndex(index);
        Fire("OnPageChanged", this);
    }
}

THeader::THeader(TComponent* owner)
    : TCustomControl(owner, new QWidget(NewWidgetParent())), model_(std::make_unique<QStandardItemModel>())
{
    SetBounds(0, 0, 250, 25);
    header_ = new QHeaderView(Qt::Horizontal, Widget());
    header_->setModel(model_.get());
    header_->setGeometry(Widget()->rect());
    header_->show();
    WatchAlso(header_);
    sections_.Push = [this](const std::vector<std::string>&) { Rebuild(); };
    Publish("OnSized", "TNotifyEvent");
    Publish("OnSizing", "TNotifyEvent");
}

// model_ is freed right after this body, before the base class is torn down, so the view lets go
// of it first.
THeader::~THeader()
{
    if (header_)
        header_->setModel(nullptr);
}

void THeader::Rebuild()
{
    model_->clear();
    model_->setColumnCount(sections_.Count());
    // The model takes ownership of each item, and clear above deletes the earlier ones.
    for (int32_t i = 0; i < sections_.Count(); ++i)
        model_->setHorizontalHeaderItem(i, new QStandardItem(Q(sections_.Strings(i))));
    header_->setGeometry(Widget()->rect());
}

// The first section answers for all, as SetAllowResize gives every section the same mode.
bool THeader::AllowResize() const
{
    return header_->sectionResizeMode(0) == QHeaderView::Interactive;
}

void THeader::SetAllowResize(bool on)
{
    header_->setSectionResizeMode(on ? QHeaderView::Interactive : QHeaderView::Fixed);
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new QTabWidget(NewWidgetParent()))
{
    SetBounds(0, 0, 289, 193);
    Publish("OnChange", "TNotifyEvent");
    // Unlike a radio group's click, currentChanged also comes when code changes the tab, such as
    // when the first tab is added to an empty control.
    QObject::connect(Tabs(), &QTabWidget::currentChanged, Tabs(), [this](int) { Fire("OnChange", this); });
}

QTabWidget* TPageControl::Tabs() const { return static_cast<QTabWidget*>(Widget()); }

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner, new QWidget(NewWidgetParent())) {}

// The tab leaves the old page control while Parent still names it. addTab comes last because it
// moves the widget into the tab widget's own stack.
void TTabSheet::SetParent(TWinControl* parent)
{
    if (auto* old = dynamic_cast<TPageControl*>(Parent()); old && old->Tabs())
        old->Tabs()->removeTab(old->Tabs()->indexOf(Widget()));
    TWinControl::SetParent(parent);
    if (auto* pages = dynamic_cast<TPageControl*>(parent); pages && pages->Tabs() && Widget())
        pages->Tabs()->addTab(Widget(), Q(text_));
}

// Without a page control the text just waits in text_, and SetParent uses it as the tab's label.
void TTabSheet::SetText(const std::string& text)
{
    text_ = text;
    if (auto* pages = dynamic_cast<TPageControl*>(Parent()); pages && pages->Tabs())
        pages->Tabs()->setTabText(pages->Tabs()->indexOf(Widget()), Q(text));
}

// ---- timer ---------------------------------------------------------------------------------

TTimer::TTimer(TComponent* owner) : TComponent(owner), timer_(std::make_unique<QTimer>())
{
    Publish("OnTimer", "TNotifyEvent");
    QObject::connect(timer_.get(), &QTimer::timeout, timer_.get(), [this] { Fire("OnTimer", this); });
    Restart();
}

TTimer::~TTimer() = default;

void TTimer::SetEnabled(bool on)
{
    enabled_ = on;
    Restart();
}

void TTimer::SetInterval(uint32_t ms)
{
    interval_ = ms;
    Restart();
}

// Each call begins a full interval again: setting 500 when 400 of 1000 ms have passed waits
// another 500. An interval of 0 stops the timer.
void TTimer::Restart()
{
    // A timer runs only with a handler, as the class library's does.
    const TEventSlot* slot = Event("OnTimer");
    // QTimer takes a signed int, so 3,000,000,000 ms is cut to 2,147,483,647 and does not turn
    // negative.
    if (enabled_ && interval_ > 0 && slot && slot->Handler)
        timer_->start(int(std::min<uint32_t>(interval_, 0x7FFFFFFF)));
    else
        timer_->stop();
}

} // namespace orvane
