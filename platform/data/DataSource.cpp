/*
 * Carries a dataset's notifications to its data links and keeps the pointers between link, source
 * and dataset matched at both ends. Each Notify method walks a copy of the link list; those for
 * state, data and update then run the source's own handler. Changing a link's source or a source's
 * dataset ends in ActiveChanged.
 */
#include "platform/data/DataSource.h"

#include <algorithm>

namespace plat {

TDataLink::~TDataLink() {
    // The derived part is already gone here, so the ActiveChanged this triggers is the base's
    // empty one.
    SetDataSource(nullptr);
}

void TDataLink::SetDataSource(TDataSource* s) {
    if (source_ == s)
        return;
    if (source_) {
        auto& links = source_->links_;
        links.erase(std::remove(links.begin(), links.end(), this), links.end());
    }
    source_ = s;
    if (source_)
        source_->links_.push_back(this);
    // Runs last, also on detaching, so an override already sees the new source.
    ActiveChanged();
}

TDataSet* TDataLink::DataSet() const {
    return source_ ? source_->DataSet() : nullptr;
}

bool TDataLink::Active() const {
    TDataSet* ds = DataSet();
    return ds && ds->Active();
}

TDataSource::TDataSource(std::string name) : name_(std::move(name)) {}

TDataSource::~TDataSource() {
    // If a dataset was set, links hear ActiveChanged while still attached; their pointers are then
    // cleared without a call, so their destructors don't reach for this source.
    SetDataSet(nullptr);
    for (TDataLink* l : Snapshot())
        l->source_ = nullptr;
}

void TDataSource::SetDataSet(TDataSet* ds) {
    if (dataset_ == ds)
        return;
    if (dataset_)
        dataset_->DetachDataSource(this);
    dataset_ = ds;
    if (dataset_)
        dataset_->AttachDataSource(this);
    NotifyActiveChanged();
}

TDataSetState TDataSource::State() const {
    return dataset_ ? dataset_->State() : TDataSetState::Inactive;
}

bool TDataSource::Linked(const TDataLink* l) const {
    // Compares addresses only, so a link destroyed by an earlier callback is not dereferenced.
    return std::find(links_.begin(), links_.end(), l) != links_.end();
}

void TDataSource::NotifyActiveChanged() {
    for (TDataLink* l : Snapshot())
        if (Linked(l))
            l->ActiveChanged();
}

void TDataSource::NotifyStateChanged() {
    for (TDataLink* l : Snapshot())
        if (Linked(l))
            l->StateChanged();
    if (OnStateChange)
        OnStateChange(*this);
}

void TDataSource::NotifyDataChanged(TField* field) {
    for (TDataLink* l : Snapshot())
        if (Linked(l))
            l->DataChanged(field);
    if (OnDataChange)
        OnDataChange(*this, field);
}

void TDataSource::NotifyRowsChanged(const TRowChange& change) {
    for (TDataLink* l : Snapshot())
        if (Linked(l))
            l->RowsChanged(change);
}

void TDataSource::NotifyUpdateData() {
    for (TDataLink* l : Snapshot())
        if (Linked(l))
            l->UpdateData();
    if (OnUpdateData)
        OnUpdateData(*this);
}

} // namespace plat
