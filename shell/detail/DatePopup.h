#pragma once
/// The calendar that a date edit opens.

#include <QDate>
#include <QFrame>

#include <functional>

class QCalendarWidget;

namespace shell::detail {

/// A calendar popup over a date edit: the edit's weekday names above the days (Sunday first),
/// months in Portuguese. Choosing a day (click or Enter) calls OnChosen and closes the popup;
/// Esc closes it.
class TDatePopup : public QFrame {
public:
    /// dayNames: seven names from Sunday; others give the locale's short names.
    TDatePopup(QWidget* parent, QDate current, QStringList dayNames);

    QCalendarWidget* Calendar() const { return calendar_; }
    std::function<void(QDate)> OnChosen;

private:
    QCalendarWidget* calendar_;
};

} // namespace shell::detail
