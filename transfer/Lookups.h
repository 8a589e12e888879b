#pragma once
/// The lookups of the desktop database that both the transfer screen and the batch screen offer
/// (a pick: every row, shown to the operator) and check (one code): the motive of an operation
/// type, the responsible operator, the depreciation type and the new group. Each screen owns its
/// queries; these give them their statements and fields, so both screens read the same.

#include "library/ADOIBQuery.h"

#include "platform/data/DataSet.h"

#include <initializer_list>

namespace zep::lookups {

/// One field a screen declares on a dataset: name, type, size, label, display width, shown,
/// display format.
struct TDeclaredField {
    const char* Name;
    plat::TFieldType Type;
    int Size = 0;
    const char* Label = "";
    int Width = 0;
    bool Visible = true;
    const char* Format = "";
};

/// Adds the fields, in order, to the dataset.
void Declare(plat::TDataSet& ds, std::initializer_list<TDeclaredField> fields);

void MotivePick(TADOIBQuery& q);
void MotiveCheck(TADOIBQuery& q);
void ResponsiblePick(TADOIBQuery& q);
void ResponsibleCheck(TADOIBQuery& q);
void DeprecTypePick(TADOIBQuery& q);
void DeprecTypeCheck(TADOIBQuery& q);
/// Only a depreciating group is accepted as a new group.
void NewGroupCheck(TADOIBQuery& q);

} // namespace zep::lookups
