/*
 * Connects a row of four move buttons and a caption to a dataset. A private data link reports each
 * change of the dataset as a change of the control, and the caption and button states are then
 * worked out from the dataset on request, with nothing cached.
 */
#include "platform/forms/Navigator.h"

namespace plat {

/// Follows the dataset so the buttons and the caption are redrawn when it moves.
class TDBNavigator::TNavLink : public TDataLink {
public:
    explicit TNavLink(TDBNavigator& n) : nav_(n) {}
    void ActiveChanged() override { nav_.Changed(TProperty::Data); }
    void StateChanged() override { nav_.Changed(TProperty::Data); }
    void DataChanged(TField*) override { nav_.Changed(TProperty::Data); }

private:
    // A plain reference is enough because the navigator owns the link through link_.
    TDBNavigator& nav_;
};

TDBNavigator::TDBNavigator() : link_(std::make_unique<TNavLink>(*this)) {
    SetColor(clBtnFace);
}

// Defined here because unique_ptr needs the complete TNavLink to delete it, and the header only
// declares that class.
TDBNavigator::~TDBNavigator() = default;

TDataSource* TDBNavigator::DataSource() const {
    return link_->DataSource();
}

void TDBNavigator::SetDataSource(TDataSource* s) {
    link_->SetDataSource(s);
    Changed(TProperty::DataSource);
}

void TDBNavigator::SetCaptionField(std::string f) {
    captionField_ = std::move(f);
    Changed(TProperty::CaptionField);
}

std::string TDBNavigator::FieldCaption() const {
    TDataSet* ds = link_->DataSet();
    if (!ds || !ds->Active() || captionField_.empty())
        return {};
    // An unknown field name gives an empty caption rather than an error.
    TField* f = ds->FindField(captionField_);
    return f ? f->DisplayText() : std::string();
}

bool TDBNavigator::ButtonEnabled(TNavigateBtn b) const {
    TDataSet* ds = link_->DataSet();
    if (!Reachable() || !ds || !ds->Active() || ds->IsEmpty())
        return false;
    // In any state other than Browse the position is ignored, so all four buttons are enabled even
    // at Bof or Eof.
    bool editing = ds->State() != TDataSetState::Browse;
    switch (b) {
    case nbFirst:
    case nbPrior:
        return editing || !ds->Bof();
    case nbNext:
    case nbLast:
        return editing || !ds->Eof();
    }
    return false;
}

void TDBNavigator::BtnClick(TNavigateBtn b) {
    // Also guarantees that the dataset dereferenced below is not null.
    if (!ButtonEnabled(b))
        return;
    TDataSet& ds = *link_->DataSet();
    switch (b) {
    case nbFirst:
        ds.First();
        break;
    case nbPrior:
        ds.Prior();
        break;
    case nbNext:
        ds.Next();
        break;
    case nbLast:
        ds.Last();
        break;
    }
}

} // namespace plat
