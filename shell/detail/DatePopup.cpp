#include "shell/detail/DatePopup.h"

#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace shell::detail {

TDatePopup::TDatePopup(QWidget* parent, QDate current, QStringList dayNames)
    : QFrame(parent, Qt::Popup) {
    setAttribute(Qt::WA_DeleteOnClose);
    setFrameStyle(QFrame::StyledPanel | QFrame::Plain);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(2, 2, 2, 2);
    column->setSpacing(0);

    calendar_ = new QCalendarWidget(this);
    QLocale locale(QLocale::Portuguese, QLocale::Brazil);
    calendar_->setLocale(locale);
    if (dayNames.size() != 7) {
        dayNames.clear();
        for (int day : {7, 1, 2, 3, 4, 5, 6}) // Qt counts from Monday
            dayNames << locale.dayName(day, QLocale::ShortFormat);
    }
    calendar_->setFirstDayOfWeek(Qt::Sunday);
    calendar_->setGridVisible(true);
    calendar_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // Qt's own header can only take the locale's day names; the edit's are a row of labels
    // over the day columns instead.
    calendar_->setHorizontalHeaderFormat(QCalendarWidget::NoHorizontalHeader);
    calendar_->setSelectedDate(current);

    auto* header = new QWidget(this);
    auto* names = new QGridLayout(header);
    names->setContentsMargins(0, 0, 0, 0);
    names->setSpacing(0);
    for (int i = 0; i < 7; ++i) {
        auto* l = new QLabel(dayNames[i], header);
        l->setObjectName(QStringLiteral("weekday%1").arg(i));
        l->setAlignment(Qt::AlignCenter);
        names->addWidget(l, 0, i);
        names->setColumnStretch(i, 1);
    }
    column->addWidget(calendar_);
    // The header goes between the month bar and the days.
    column->insertWidget(0, header);
    setMinimumWidth(7 * 64);

    auto choose = [this](QDate d) {
        auto chosen = OnChosen;
        close();
        if (chosen)
            chosen(d);
    };
    connect(calendar_, &QCalendarWidget::activated, this, choose);
    connect(calendar_, &QCalendarWidget::clicked, this, choose);
    calendar_->setFocus();
}

} // namespace shell::detail
