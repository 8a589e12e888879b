#pragma once
/// The calendar that a date edit opens.

#include <QDate>
#include <QFrame>

#include <functional>

class QCalendarWidget;

namespace shell::detail {

/// The weekday names the calendar heads its columns with, Sunday first.
extern const char* const kWeekdayNames[7];

/// A calendar popup over a date edit: the weekday names above the days, months in Portuguese.
/// Choosing a day (click or Enter) calls OnChosen and closes the popup; Esc closes it.
class TDatePopup : public QFrame {
public:
    TDatePopup(QWidget* parent, QDate current);

    QCalendarWidget* Calendar() const { return calendar_; }
    std::function<void(QDate)> OnChosen;

private:
    QCalendarWidget* calendar_;
};

} // namespace shell::detail
