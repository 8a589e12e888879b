#pragma once
/// Data sources: the link between a dataset and the controls and handlers that follow it.

#include "platform/data/DataSet.h"

#include <functional>
#include <vector>

namespace plat {

class TDataSource;

/// A control's (or a grid's) connection to a data source. Subclasses override what they need.
class TDataLink {
public:
    virtual ~TDataLink();
    TDataSource* DataSource() const { return source_; }
    /// Attaches to a source (or detaches with nullptr).
    void SetDataSource(TDataSource* s);
    TDataSet* DataSet() const;
    bool Active() const;

    /// The dataset opened, closed or was replaced.
    virtual void ActiveChanged() {}
    /// The dataset's state changed.
    virtual void StateChanged() {}
    /// A field changed (field != nullptr) or the whole record did (scroll, reload, post, cancel).
    virtual void DataChanged(TField* /*field*/) {}
    /// A view row came, went or shows other values (told before the DataChanged that follows).
    virtual void RowsChanged(const TRowChange& /*change*/) {}
    /// The dataset is about to post: write pending control texts into their fields now.
    virtual void UpdateData() {}

private:
    friend class TDataSource;
    TDataSource* source_ = nullptr;
};

/// Links one dataset to any number of data links and to the screen's state and data handlers.
class TDataSource {
public:
    explicit TDataSource(std::string name = {});
    ~TDataSource();
    TDataSource(const TDataSource&) = delete;
    TDataSource& operator=(const TDataSource&) = delete;

    const std::string& Name() const { return name_; }
    TDataSet* DataSet() const { return dataset_; }
    void SetDataSet(TDataSet* ds);
    /// The dataset's state, Inactive when there is none.
    TDataSetState State() const;

    /// Runs after the dataset's state changed (after the links were told).
    std::function<void(TDataSource& sender)> OnStateChange;
    /// Runs after a field or the record changed (field is nullptr for the whole record).
    std::function<void(TDataSource& sender, TField* field)> OnDataChange;
    /// Runs while the dataset gathers its controls' pending texts before a post.
    std::function<void(TDataSource& sender)> OnUpdateData;

    // Called by the dataset.
    void NotifyActiveChanged();
    void NotifyStateChanged();
    void NotifyDataChanged(TField* field);
    void NotifyUpdateData();
    void NotifyRowsChanged(const TRowChange& change);

private:
    friend class TDataLink;
    // Handlers may unlink controls while a notification runs: iterate over a copy and skip
    // links that left meanwhile.
    std::vector<TDataLink*> Snapshot() const { return links_; }
    bool Linked(const TDataLink* l) const;

    std::string name_;
    TDataSet* dataset_ = nullptr;
    std::vector<TDataLink*> links_;
};

} // namespace plat
