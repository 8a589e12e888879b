#include "platform/forms/FieldDataLink.h"

#include "platform/forms/Control.h"
#include "platform/forms/detail/Utf8.h"

#include <algorithm>

namespace plat {

namespace {
std::vector<IFieldFocusTarget*>& Targets() {
    static std::vector<IFieldFocusTarget*> targets;
    return targets;
}

// Restores a flag on every path out of a scope.
struct FlagScope {
    bool& flag;
    explicit FlagScope(bool& f) : flag(f) { flag = true; }
    ~FlagScope() { flag = false; }
};
} // namespace

IFieldFocusTarget::IFieldFocusTarget() {
    Targets().push_back(this);
}
IFieldFocusTarget::~IFieldFocusTarget() {
    std::erase(Targets(), this);
}

void FocusFieldControl(TField& field) {
    auto targets = Targets();
    for (IFieldFocusTarget* t : targets)
        if (t->FocusField(field))
            return;
}

TFieldDataLink::TFieldDataLink(IFieldControl& control) : control_(control) {}

// The base destructor detaches without notifying: the control is going away too.
TFieldDataLink::~TFieldDataLink() = default;

void TFieldDataLink::Bind(TDataSource* source, std::string fieldName) {
    if (source == DataSource() && detail::SameName(fieldName, fieldName_))
        return; // same field: a pending text stays
    fieldName_ = std::move(fieldName);
    if (source != DataSource())
        SetDataSource(source);
    modified_ = false;
    control_.LoadFromField();
}

TField* TFieldDataLink::Field() const {
    TDataSet* ds = DataSet();
    if (!ds || !ds->Active() || fieldName_.empty())
        return nullptr;
    return ds->FindField(fieldName_);
}

bool TFieldDataLink::Editing() const {
    TDataSet* ds = DataSet();
    return ds && (ds->State() == TDataSetState::Edit || ds->State() == TDataSetState::Insert);
}

bool TFieldDataLink::Edit() {
    if (!Field())
        return false;
    if (Editing())
        return true;
    FlagScope scope(inEdit_);
    DataSet()->Edit();
    return Editing();
}

void TFieldDataLink::UpdateRecord() {
    TField* f = Field();
    if (!modified_ || !f || !Editing() || writing_)
        return;
    FlagScope scope(writing_);
    modified_ = false;
    try {
        control_.WriteToField(*f);
    } catch (...) {
        modified_ = true; // the text stays pending, so the operator can correct it
        throw;
    }
}

void TFieldDataLink::ActiveChanged() {
    modified_ = false;
    control_.LoadFromField();
}

void TFieldDataLink::DataChanged(TField* field) {
    if (field == nullptr && inEdit_)
        return; // our own Edit() re-reading the record must not drop the key being typed
    if (field != nullptr && field != Field())
        return;
    modified_ = false;
    control_.LoadFromField();
}

void TFieldDataLink::UpdateData() {
    UpdateRecord();
}

bool TFieldDataLink::FocusField(TField& field) {
    if (&field != Field())
        return false;
    TWinControl& c = control_.FieldControl();
    if (!c.CanFocus())
        return false;
    c.SetFocus();
    return true;
}

} // namespace plat
