#pragma once
/// The data navigator: buttons that move a dataset, and a caption read from a field.

#include "platform/data/DataSource.h"
#include "platform/forms/Control.h"

#include <memory>
#include <string>

namespace plat {

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast };
using enum TNavigateBtn;

/// Moves its dataset; its buttons take no focus. The caption shows the display text of
/// CaptionField in the current record.
class TDBNavigator : public TControl {
public:
    TDBNavigator();
    ~TDBNavigator() override;

    TDataSource* DataSource() const;
    void SetDataSource(TDataSource* s);
    const std::string& CaptionField() const { return captionField_; }
    void SetCaptionField(std::string f);
    /// The display text of CaptionField (empty when closed or unbound).
    std::string FieldCaption() const;

    /// True when the button would move the dataset (open, and not already at that end).
    bool ButtonEnabled(TNavigateBtn b) const;
    /// Moves the dataset; a disabled button does nothing.
    void BtnClick(TNavigateBtn b);

private:
    class TNavLink;
    std::unique_ptr<TNavLink> link_;
    std::string captionField_;
};

} // namespace plat
