/*
 * Runs the dialogs a macro opens through Execute. The open, save, colour, font and print dialogs
 * copy the object's properties into a call on Dialogs() and write the answer back when the user
 * accepts, so a cancelled one returns false and leaves the object as it was. Find and replace work
 * differently: Execute builds a window once, shows it and returns without waiting, and the macro
 * hears of clicks through the events Fire sends. Text typed there flows into findText_ and
 * ReplaceText as it changes.
 */
#include "macro/CommonDialogs.h"

#include "macro/MacroComp.h"
#include "platform/Dialogs.h"

#include <QDialog>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orvane {

void TOpenDialog::Chosen(const std::string& file)
{
    FileName = file;
    files_.Clear();
    files_.Add(file);
}

bool TOpenDialog::Execute()
{
    // A named local, so it lives until Execute returns and spans the whole dialog call; an unnamed
    // temporary would end before the dialog opened.
    TMacroDialogTime dialog;
    const std::string file = Dialogs().OpenFile(Title.empty() ? "Open" : Title, InitialDir, Filter);
    if (file.empty())
        return false;
    Chosen(file);
    return true;
}

bool TSaveDialog::Execute()
{
    TMacroDialogTime dialog;
    std::string start = FileName;
    // A name without a slash is placed in InitialDir: "/work" and "a.txt" start at "/work/a.txt".
    // A name with a slash is used as it is.
    if (!InitialDir.empty() && start.find('/') == std::string::npos)
        start = InitialDir + "/" + start;
    std::string file = Dialogs().SaveFile(Title.empty() ? "Save As" : Title, start, Filter);
    if (file.empty())
        return false;
    // The search for a dot starts after the last slash, so "/v1.2/plan" with DefaultExt "txt"
    // becomes "/v1.2/plan.txt". Without a slash, npos + 1 wraps to 0 and the whole name is
    // searched.
    if (!DefaultExt.empty() && file.find('.', file.find_last_of('/') + 1) == std::string::npos)
        file += "." + DefaultExt;
    Chosen(file);
    return true;
}

bool TColorDialog::Execute()
{
    TMacroDialogTime dialog;
    int32_t color = Color;
    if (!Dialogs().ChooseColor(color))
        return false;
    Color = color;
    return true;
}

bool TFontDialog::Execute()
{
    TMacroDialogTime dialog;
    TDialogs::TFontChoice choice{font_.Name, font_.Size, font_.Color, font_.Style};
    if (!Dialogs().ChooseFont(choice))
        return false;
    // A limit of 0 or less is no limit. With 8 and 72, a size of 6 becomes 8 and 100 becomes 72.
    if (MinFontSize > 0 && choice.Size < MinFontSize)
        choice.Size = MinFontSize;
    if (MaxFontSize > 0 && choice.Size > MaxFontSize)
        choice.Size = MaxFontSize;
    font_.Name = choice.Name, font_.Size = choice.Size, font_.Style = choice.Style;
    font_.SetColor(choice.Color);
    return true;
}

void TPrinterSetupDialog::Execute()
{
    TMacroDialogTime dialog;
    Dialogs().PrinterSetup();
}

bool TPrintDialog::Execute()
{
    TMacroDialogTime dialog;
    TDialogs::TPrintChoice c{Copies, FromPage, ToPage, MinPage, MaxPage, PrintRange, Collate, PrintToFile};
    if (!Dialogs().Print(c))
        return false;
    Copies = c.Copies, FromPage = c.FromPage, ToPage = c.ToPage, PrintRange = c.Range, Collate = c.Collate,
    PrintToFile = c.PrintToFile;
    return true;
}

// ---- find and replace ----------------------------------------------------------------------

TFindDialog::TFindDialog(TComponent* owner) : TCommonDialog(owner)
{
    Publish("OnFind", "TNotifyEvent");
    Publish("OnClose", "TNotifyEvent");
    Publish("OnShow", "TNotifyEvent");
}

TFindDialog::~TFindDialog()
{
    // window_ may already be null, if its parent window deleted the dialog; deleting null does
    // nothing.
    delete window_.data();
}

// Runs on the first Execute and not in the constructor, because Replacing() is virtual and would
// not reach TReplaceDialog's version there.
void TFindDialog::Build()
{
    auto* w = new QDialog(DialogOwner());
    w->setWindowTitle(Replacing() ? "Replace" : "Find");
    w->setModal(false);
    auto* grid = new QGridLayout(w);
    auto* find = new QLineEdit(QString::fromStdString(findText_));
    find->setObjectName("FindText");
    grid->addWidget(new QLabel("Find what:"), 0, 0);
    grid->addWidget(find, 0, 1);
    auto* next = new QPushButton("Find Next");
    next->setObjectName("FindNext");
    next->setDefault(true);
    grid->addWidget(next, 0, 2);
    QLineEdit* replace = nullptr;
    if (Replacing()) {
        replace = new QLineEdit(QString::fromStdString(ReplaceText));
        replace->setObjectName("ReplaceText");
        grid->addWidget(new QLabel("Replace with:"), 1, 0);
        grid->addWidget(replace, 1, 1);
        auto* one = new QPushButton("Replace");
        one->setObjectName("Replace");
        grid->addWidget(one, 1, 2);
        QObject::connect(one, &QPushButton::clicked, w, [this] { Fire("OnReplace", this); });
    }
    auto* cancel = new QPushButton("Cancel");
    grid->addWidget(cancel, 2, 2);
    QObject::connect(find, &QLineEdit::textChanged, w, [this](const QString& t) { findText_ = t.toStdString(); });
    if (replace)
        QObject::connect(replace, &QLineEdit::textChanged, w,
                         [this](const QString& t) { ReplaceText = t.toStdString(); });
    QObject::connect(next, &QPushButton::clicked, w, [this] { Fire("OnFind", this); });
    QObject::connect(cancel, &QPushButton::clicked, w, [this] { CloseDialog(); });
    // finished comes for Cancel, Escape and the title bar's close alike, so OnClose is fired from
    // here and not by CloseDialog.
    QObject::connect(w, &QDialog::finished, w, [this](int) { Fire("OnClose", this); });
    window_ = w;
}

bool TFindDialog::Execute()
{
    if (!window_)
        Build();
    // Both coordinates must be set; with just one of them the window is not moved.
    if (left_ >= 0 && top_ >= 0)
        window_->move(left_, top_);
    window_->show();
    window_->raise();
    Fire("OnShow", this);
    return true;
}

void TFindDialog::CloseDialog()
{
    if (window_ && window_->isVisible())
        window_->done(0);
}

void TFindDialog::SetFindText(const std::string& text)
{
    findText_ = text;
    if (window_)
        if (auto* edit = window_->findChild<QLineEdit*>("FindText"))
            edit->setText(QString::fromStdString(text));
}

void TFindDialog::SetLeft(int32_t v)
{
    left_ = v;
    if (window_)
        window_->move(v, window_->y());
}

void TFindDialog::SetTop(int32_t v)
{
    top_ = v;
    if (window_)
        window_->move(window_->x(), v);
}

} // namespace orvane
