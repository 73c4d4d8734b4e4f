/*
 * Ties a dialog to one drawing at a time: each change drops the old destroyed watch, stores the
 * new pointers and refreshes, and a drawing's end runs the same path with null.
 */
#include "app/Dialogs.h"

namespace orvane {

TDlgBase::TDlgBase(QObject* owner) : QObject(owner) {}

TDlgBase::~TDlgBase()
{
    QObject::disconnect(watch_);
}

QWidget* TDlgBase::OwnerWindow() const
{
    auto* owner = qobject_cast<QWidget*>(parent());
    return owner ? owner->window() : nullptr;
}

void TDlgBase::SetCadControl(TCadControl* value)
{
    QObject::disconnect(watch_);
    cad_ = value;
    cadObject_ = value ? value->CadObject() : nullptr;
    if (QObject* object = cadObject_.data())
        // The drawing going away leaves the dialog with none.
        watch_ = QObject::connect(object, &QObject::destroyed, this, [this] { SetCadControl(nullptr); });
    Refresh();
}

} // namespace orvane
